#include "text/CString.h"

#include <cstring>
#include <new>

#include "core/errors/CMethodNotImplementedError.h"
#include "text/encodings/CharEncodings.h"
#include "text/String.h"

namespace ovra {

CString::CString(const void* data, int byteLength, int charCount, bool terminated,
                 ICharEncoding* encoding, int mode) {
  init(data, byteLength, charCount, terminated, encoding, mode);
}

CString::CString(const CString& other) : CObject(other) {
  init(other.bytes, other.byteCount, other.charCount, other.terminated, other.encoding.get(),
       kCopy);
}

CString::CString(const IString& source, ICharEncoding* target) {
  // First pass: the size in the target, leaving out what it cannot hold.
  CStringCursor cursor(source);
  int size = 0;
  int kept = 0;
  while (cursor.step()) {
    int length = target->getEncodedLength(cursor.getCodePoint());
    if (length < 1) continue;
    size += length;
    ++kept;
  }
  int capacity = size + target->getEncodedLength(0);
  unsigned char* buffer = new unsigned char[capacity];
  cursor.rewind();
  int offset = 0;
  while (cursor.step()) offset = target->encodeChar(cursor.getCodePoint(), buffer, size, offset);
  target->encodeChar(0, buffer, capacity, offset);
  bytes = buffer;
  byteCount = offset;
  terminated = true;
  ownsBuffer = true;
  encoding = P<ICharEncoding>(target);
  charCount = kept;
}

CString::CString(const char* text, int length, int mode) {
  init(text, length, length, length == -1, getLatin1Encoding().get(), mode);
}

CString::~CString() {
  // Adopted buffers come from new[] of their own unit type, which for these trivial
  // types allocates exactly through operator new[]: free through its counterpart.
  if (ownsBuffer) ::operator delete[](const_cast<unsigned char*>(bytes));
}

void CString::init(const void* data, int byteLength, int charCount, bool terminated,
                   ICharEncoding* encoding, int mode) {
  const unsigned char* source = static_cast<const unsigned char*>(data);
  if (byteLength == -1) byteLength = encoding->getTerminatedLength(source);
  // Bytes read from a file may end inside a unit (the terminator's size). That partial
  // unit is no part of the text: walks, searches and edits would otherwise start from an
  // offset between units. What follows the whole units is then not the terminator.
  const int unit = encoding->getEncodedLength(0);
  if (unit > 1 && byteLength % unit != 0) {
    byteLength -= byteLength % unit;
    terminated = false;
  }
  if (mode == kAdopt || mode == kBorrow) {
    bytes = source;
    this->terminated = terminated;
    ownsBuffer = mode == kAdopt;
  } else {
    int capacity = byteLength + encoding->getEncodedLength(0);
    unsigned char* buffer = new unsigned char[capacity];
    if (byteLength > 0) std::memcpy(buffer, source, byteLength);
    encoding->encodeChar(0, buffer, capacity, byteLength);
    bytes = buffer;
    this->terminated = true;
    ownsBuffer = true;
  }
  byteCount = byteLength;
  this->encoding = P<ICharEncoding>(encoding);
  this->charCount = charCount == -1 ? encoding->countChars(bytes, byteCount, 0) : charCount;
}

P<IString> CString::create(const void* data, int byteLength, int charCount, bool terminated,
                           ICharEncoding* encoding, int mode) {
  return P<IString>::adopt(new CString(data, byteLength, charCount, terminated, encoding, mode));
}

P<IString> CString::create(const IString& source, ICharEncoding* target) {
  return P<IString>::adopt(new CString(source, target));
}

P<IString> CString::createLatin1(const char* text, int length, int mode) {
  return P<IString>::adopt(new CString(text, length, mode));
}

bool CString::measureEncoded(CStringCursor& cursor, int& byteTotal, int& charTotal) const {
  cursor.rewind();
  byteTotal = 0;
  charTotal = 0;
  while (cursor.step()) {
    int length = encoding->getEncodedLength(cursor.getCodePoint());
    if (length == 0) return false;
    byteTotal += length;
    ++charTotal;
  }
  return true;
}

int CString::encodeInto(CStringCursor& cursor, unsigned char* buffer, int capacity,
                        int offset) const {
  cursor.rewind();
  while (cursor.step()) {
    // encodeChar leaves the offset where it was when it cannot write the character.
    int next = encoding->encodeChar(cursor.getCodePoint(), buffer, capacity, offset);
    if (next == offset) return -1;
    offset = next;
  }
  return offset;
}

IString::Position CString::positionAt(int index) const {
  if (index == -1) return Position::end();
  return Position(index, encoding->getOffsetOfChar(bytes, byteCount, index));
}

IString::Position CString::advance(Position pos, int count) const {
  if (count == 0) return pos;
  if (count < 0) return positionAt(pos.charIndex + count);
  // Only the bytes after the position are walked. A move past the end has no byte offset,
  // like positionAt of an index past the end; such a position is not read from.
  if (pos.byteOffset < 0 || pos.byteOffset > byteCount) return Position(pos.charIndex + count, -1);
  int offset = encoding->getOffsetOfChar(bytes + pos.byteOffset, byteCount - pos.byteOffset, count);
  return Position(pos.charIndex + count, offset == -1 ? -1 : pos.byteOffset + offset);
}

bool CString::canIterateBackwards() const {
  return encoding->canDecodeBackwards();
}

unsigned int CString::nextChar(Position& pos) const {
  // The end marker, like any index outside the text, answers 0: its offset is no place
  // to read from.
  if (pos.charIndex < 0 || pos.charIndex >= charCount) return 0;
  unsigned int c;
  int next = encoding->decodeCharSkipping(&c, bytes, byteCount, pos.byteOffset);
  if (next == -1) return 0;
  pos = Position(pos.charIndex + 1, next);
  return c;
}

unsigned int CString::prevChar(Position& pos) const {
  if (pos.charIndex == 0) return 0;
  if (!encoding->canDecodeBackwards())
    throw CMethodNotImplementedError(String(""), nullptr, nullptr);
  // The end marker stands for the end, so a backward walk can begin with it.
  if (pos.isEnd()) pos = Position(charCount, byteCount);
  unsigned int c;
  int start = encoding->decodePrevCharSkipping(&c, bytes, byteCount, pos.byteOffset);
  if (start == -1) {
    pos = Position();
    return 0;
  }
  pos = Position(pos.charIndex - 1, start);
  return c;
}

unsigned int CString::getChar(int index) const {
  return getChar(positionAt(index));
}

unsigned int CString::getChar(Position pos) const {
  // A position that is not in the text (the end marker, an index beyond the end) has no
  // usable offset; it must not be read before the buffer.
  if (pos.byteOffset < 0) return 0;
  unsigned int c;
  return encoding->decodeCharSkipping(&c, bytes, byteCount, pos.byteOffset) == -1 ? 0 : c;
}

unsigned int CString::charAt(int index) const {
  return charAt(positionAt(index));
}

unsigned int CString::charAt(Position pos) const {
  if (pos.charIndex < 0 || pos.charIndex >= charCount) return 0;
  return getChar(pos);
}

int CString::hashCode() const {
  unsigned int h = 0;
  CStringCursor cursor(*this);
  while (cursor.step()) {
    // h stays within 31 bits, so the arithmetic shift of the signed value is this one.
    h = ((h & 0x0FFFFFFFu) << 3) ^ (((h >> 2) ^ cursor.getCodePoint()) & 0x7FFFFFFFu);
  }
  return static_cast<int>(h);
}

bool CString::isNull() const {
  return false;
}

unsigned int CString::getEncodingId() const {
  return encoding->getId();
}

bool CString::hasEncoding(unsigned int id) const {
  return encoding->getId() == id;
}

P<ICharEncoding> CString::getEncoding() const {
  return encoding;
}

int CString::length() const {
  return charCount;
}

bool CString::isEmpty() const {
  return charCount == 0;
}

bool CString::isTerminated() const {
  return terminated;
}

P<IString> CString::toTerminated() const {
  if (terminated) return self();
  return P<IString>::adopt(new CString(*this));
}

const void* CString::data() const {
  return bytes;
}

int CString::byteLength() const {
  return byteCount;
}

}  // namespace ovra
