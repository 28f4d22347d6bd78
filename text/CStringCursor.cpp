#include "text/CStringCursor.h"

#include <cstring>
#include <cwchar>

#include "text/encodings/CharEncodings.h"
#include "text/unicode/CUnicodeTables.h"

namespace ovra {

CStringCursor::CStringCursor(const IString& text, int count, Position start)
    : CStringCursor(static_cast<const unsigned char*>(text.data()), text.byteLength(),
                    text.getEncoding().get(), count == -1 ? text.length() : count, true, start) {}

CStringCursor CStringCursor::backwards(const IString& text, Position start) {
  return CStringCursor(static_cast<const unsigned char*>(text.data()), text.byteLength(),
                       text.getEncoding().get(), text.length(), false, start);
}

namespace {

// One byte per character: the byte length is the character count.
CStringCursor overLatin1(const unsigned char* data, int length) {
  return CStringCursor(data, length, getLatin1Encoding().get(), length, true, IString::Position());
}

}  // namespace

CStringCursor::CStringCursor(const char* text)
    : CStringCursor(overLatin1(reinterpret_cast<const unsigned char*>(text),
                               static_cast<int>(std::strlen(text)))) {}

CStringCursor::CStringCursor(const wchar_t* text)
    : CStringCursor(reinterpret_cast<const unsigned char*>(text),
                    static_cast<int>(std::wcslen(text) * sizeof(wchar_t)), getUTF16Encoding().get(),
                    -1, true, Position()) {}

CStringCursor::CStringCursor(const TCountedArray<char>& items)
    : CStringCursor(
          overLatin1(reinterpret_cast<const unsigned char*>(items.items), items.getCount())) {}

CStringCursor::CStringCursor(const TCountedArray<wchar_t>& items)
    : CStringCursor(reinterpret_cast<const unsigned char*>(items.items),
                    items.getCount() * static_cast<int>(sizeof(wchar_t)), getUTF16Encoding().get(),
                    -1, true, Position()) {}

CStringCursor::CStringCursor(const TCountedArray<unsigned int>& items)
    : CStringCursor(reinterpret_cast<const unsigned char*>(items.items), items.getCount() * 4,
                    getUTF32Encoding().get(), items.getCount(), true, Position()) {}

CStringCursor CStringCursor::overCodePoint(const unsigned int& c) {
  return CStringCursor(reinterpret_cast<const unsigned char*>(&c), 4, getUTF32Encoding().get(), 1,
                       true, Position());
}

CStringCursor::CStringCursor(const unsigned char* data, int byteLength, ICharEncoding* encoding,
                             int endIndex, bool forward, Position start)
    : data(data),
      byteLength(byteLength),
      encoding(encoding),
      start(start),
      endIndex(endIndex),
      remaining(-1),
      forward(forward),
      bufferIndex(-1),
      bufferCount(0),
      codePoints(),
      offsets(),
      nextCharIndex(0),
      nextByteOffset(0) {
  seek(start);
}

void CStringCursor::seek(Position p) {
  if (p.isEnd()) p = Position(getEndIndex(), byteLength);
  if (forward) {
    // A character still in the buffer is not decoded again.
    int inBuffer = p.charIndex - (nextCharIndex - bufferCount);
    if (inBuffer >= 0 && inBuffer < bufferCount) {
      bufferIndex = inBuffer - 1;
      return;
    }
  }
  nextCharIndex = p.charIndex;
  nextByteOffset = p.byteOffset;
  bufferCount = 0;
  bufferIndex = -1;
  // A position outside the text (positionAt of an index past the end has no offset)
  // starts an empty run: nothing is decoded outside the bytes. Past the end, remaining
  // must not become -1, which would mean "unbounded".
  if (p.charIndex < 0 || p.byteOffset < 0 || p.byteOffset > byteLength)
    remaining = 0;
  else if (forward)
    remaining = endIndex == -1 ? -1 : (p.charIndex > endIndex ? 0 : endIndex - p.charIndex);
  else
    remaining = p.charIndex;
}

bool CStringCursor::refill() {
  bufferIndex = 0;
  bufferCount = 0;
  int batch = kBatchSize;
  if (remaining != -1 && remaining < batch) batch = remaining;
  if (batch <= 0) return false;
  int count = 0;
  if (forward) {
    nextByteOffset =
        encoding->decodeChars(codePoints, batch, &count, data, byteLength, nextByteOffset, offsets);
    nextCharIndex += count;
  } else {
    nextByteOffset = encoding->decodeCharsBackwards(codePoints, batch, &count, data, byteLength,
                                                    nextByteOffset, offsets);
    nextCharIndex -= count;
  }
  if (remaining != -1) remaining -= count;
  bufferCount = count;
  if (count == 0) return false;
  offsets[count] = nextByteOffset;
  return true;
}

bool CStringCursor::step() {
  ++bufferIndex;
  if (bufferIndex < bufferCount) return true;
  if (refill()) return true;
  // An unbounded forward run ends only at the end of the text: its length is now known.
  if (forward && endIndex == -1) endIndex = nextCharIndex;
  return false;
}

CStringCursor::Position CStringCursor::getPosition() const {
  if (bufferIndex < 0 || bufferIndex >= bufferCount) return Position::end();
  if (forward) return Position(nextCharIndex - bufferCount + bufferIndex, offsets[bufferIndex]);
  return Position(nextCharIndex + bufferCount - 1 - bufferIndex, offsets[bufferIndex]);
}

CStringCursor::Position CStringCursor::getPositionAfter() const {
  if (bufferIndex < 0 || bufferIndex >= bufferCount) return Position::end();
  return Position(nextCharIndex - bufferCount + bufferIndex + 1, offsets[bufferIndex + 1]);
}

int CStringCursor::getEndIndex() {
  if (endIndex == -1) {
    endIndex = start.isEnd()
                   ? encoding->countChars(data, byteLength, 0)
                   : start.charIndex + encoding->countChars(data, byteLength, start.byteOffset);
  }
  return endIndex;
}

int CStringCursor::getRemainingLength() {
  getEndIndex();
  return getKnownLength();
}

int CStringCursor::getKnownLength() const {
  if (forward) {
    if (start.isEnd()) return 0;
    return endIndex == -1 ? -1 : endIndex - start.charIndex;
  }
  if (!start.isEnd()) return start.charIndex;
  return endIndex;
}

int CStringCursor::indexOf(unsigned int c, bool caseSensitive) {
  unsigned int wanted = caseSensitive ? c : CUnicodeTables::toLower(c);
  for (int stepped = 0; step(); ++stepped) {
    unsigned int current = codePoints[bufferIndex];
    if (!caseSensitive) current = CUnicodeTables::toLower(current);
    if (current == wanted) return stepped;
  }
  return -1;
}

}  // namespace ovra
