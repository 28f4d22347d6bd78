// CString's substring, append, prepend, replace, trim, replaceAll, replaceChars and
// case conversion families.

#include <cstring>
#include <memory>
#include <vector>

#include "text/CStringSlice.h"
#include "text/encodings/CharEncodings.h"
#include "text/StringEngines.h"
#include "text/unicode/CUnicodeTables.h"

namespace ovra {

using namespace stringengines;

namespace {

using Position = IString::Position;

const unsigned char* bytesOf(const CString& s) {
  return static_cast<const unsigned char*>(s.data());
}

// A new string over a buffer filled by the caller: `bytes` of text and room for the
// terminator, which is written here.
class CNewBuffer {
public:
  CNewBuffer(ICharEncoding* encoding, int bytes)
      : encoding(encoding),
        bytes(bytes),
        capacity(bytes + encoding->getEncodedLength(0)),
        buffer(new unsigned char[capacity]) {}

  unsigned char* get() const { return buffer.get(); }
  int getCapacity() const { return capacity; }

  P<IString> finish(int chars) {
    encoding->encodeChar(0, buffer.get(), capacity, bytes);
    // The string frees the buffer from here on.
    P<IString> result =
        CString::create(buffer.get(), bytes, chars, true, encoding, CString::kAdopt);
    buffer.release();
    return result;
  }

private:
  ICharEncoding* encoding;
  int bytes;
  int capacity;
  std::unique_ptr<unsigned char[]> buffer;
};

// A position brought into the text: the end marker and indexes past the end (whose
// positionAt has no byte offset) become the end, negative indexes the start, so that no
// edit or slice reaches outside the bytes.
Position withinText(const CString& s, Position p) {
  if (p.isEnd() || p.charIndex > s.length()) return Position(s.length(), s.byteLength());
  if (p.charIndex < 0) return Position();
  return p;
}

// A UTF-8 copy of a string whose encoding cannot hold a character an edit needs.
P<IString> utf8Copy(const CString& s) {
  return CString::create(s, getUTF8Encoding().get());
}
const CString& asCString(const P<IString>& s) {
  return dynamic_cast<const CString&>(*s);
}

// Sizes the text an edit inserts, in s's encoding. False sends the edit to a UTF-8
// copy. UTF-8 itself has no code for values above U+10FFFF (a UTF-32 text or a code
// point argument can carry them): a UTF-8 string leaves those out, as transcoding
// does, instead of falling back to UTF-8 again and again.
bool measureInsert(const CString& s, CStringCursor& text, int& bytes, int& chars) {
  if (s.measureEncoded(text, bytes, chars)) return true;
  if (!s.hasEncoding(kUTF8EncodingId)) return false;
  P<ICharEncoding> encoding = s.getEncoding();
  bytes = 0;
  chars = 0;
  text.rewind();
  while (text.step()) {
    const int length = encoding->getEncodedLength(text.getCodePoint());
    if (length > 0) {
      bytes += length;
      ++chars;
    }
  }
  return true;
}

// Writes the text measured by measureInsert at `offset`; encodeChar leaves out what
// the encoding cannot hold. Returns the offset behind the text.
int writeInsert(const CString& s, CStringCursor& text, unsigned char* buffer, int capacity,
                int offset) {
  P<ICharEncoding> encoding = s.getEncoding();
  text.rewind();
  while (text.step()) offset = encoding->encodeChar(text.getCodePoint(), buffer, capacity, offset);
  return offset;
}

// Replaces `count` characters from `from` (-1: the rest) by the text; append, prepend
// and replace all come here.
P<IString> replaceRange(const CString& s, Position from, int count, CStringCursor& text) {
  const int charCount = s.length();
  const int byteLength = s.byteLength();
  from = withinText(s, from);
  // -1 is the rest; a count past the end (or another negative one) removes the rest too.
  if (count < 0 || count > charCount - from.charIndex) count = charCount - from.charIndex;

  int textBytes = 0;
  int textChars = 0;
  if (!measureInsert(s, text, textBytes, textChars)) {
    P<IString> copy = utf8Copy(s);
    const CString& utf8 = asCString(copy);
    return replaceRange(utf8, utf8.positionAt(from.charIndex), count, text);
  }

  const Position end = s.advance(from, count);
  const int tailBytes = byteLength - end.byteOffset;
  P<ICharEncoding> encoding = s.getEncoding();
  CNewBuffer buffer(encoding.get(), from.byteOffset + textBytes + tailBytes);
  std::memcpy(buffer.get(), bytesOf(s), from.byteOffset);
  writeInsert(s, text, buffer.get(), buffer.getCapacity(), from.byteOffset);
  std::memcpy(buffer.get() + from.byteOffset + textBytes, bytesOf(s) + end.byteOffset, tailBytes);
  return buffer.finish(from.charIndex + textChars + (charCount - end.charIndex));
}

// Replaces every occurrence of the needle (a text, a set or a list) by the text of
// `with`, in two passes over the occurrences: sizing, then filling.
template <class Needle>
P<IString> replaceMatches(const CString& s, Needle& what, CStringCursor& with, bool caseSensitive) {
  std::vector<Match> found;
  int foundBytes = 0;
  int foundChars = 0;
  forEachMatch(s, what, caseSensitive, [&](const Match& m) {
    found.push_back(m);
    foundBytes += m.after.byteOffset - m.at.byteOffset;
    foundChars += m.after.charIndex - m.at.charIndex;
  });
  if (found.empty()) return sameString(s);

  int withBytes = 0;
  int withChars = 0;
  if (!measureInsert(s, with, withBytes, withChars)) {
    P<IString> copy = utf8Copy(s);
    return replaceMatches(asCString(copy), what, with, caseSensitive);
  }

  const int n = static_cast<int>(found.size());
  P<ICharEncoding> encoding = s.getEncoding();
  CNewBuffer buffer(encoding.get(), s.byteLength() - foundBytes + withBytes * n);
  const unsigned char* source = bytesOf(s);
  int read = 0;
  int written = 0;
  for (const Match& m : found) {
    const int between = m.at.byteOffset - read;
    std::memcpy(buffer.get() + written, source + read, between);
    written += between;
    written = writeInsert(s, with, buffer.get(), buffer.getCapacity(), written);
    read = m.after.byteOffset;
  }
  std::memcpy(buffer.get() + written, source + read, s.byteLength() - read);
  return buffer.finish(s.length() - foundChars + withChars * n);
}

// The empty result of a trim. It keeps this string's encoding, so that text appended to
// it later is held as it would be by the untrimmed string.
P<IString> emptyLike(const CString& s) {
  static const unsigned char kNoText[4] = {0, 0, 0, 0};
  P<ICharEncoding> encoding = s.getEncoding();
  return CString::create(kNoText, 0, 0, false, encoding.get(), CString::kBorrow);
}

P<IString> trimSet(const CString& s, CStringCursor set, bool caseSensitive, bool left, bool right) {
  auto isMember = [&set, caseSensitive](unsigned int c) {
    set.rewind();
    return set.indexOf(c, caseSensitive) >= 0;
  };
  Position from;
  Position to = Position::end();
  if (left) {
    CStringCursor walk(s);
    bool kept = false;
    while (walk.step()) {
      if (!isMember(walk.getCodePoint())) {
        from = walk.getPosition();
        kept = true;
        break;
      }
    }
    if (!kept) return emptyLike(s);
  }
  if (right) {
    Position lastKept = Position::end();
    if (s.canIterateBackwards()) {
      CStringCursor walk = CStringCursor::backwards(s);
      while (walk.step()) {
        if (!isMember(walk.getCodePoint())) {
          lastKept = walk.getPosition();
          break;
        }
      }
    } else {
      // The code page decodes forwards only: remember the last character kept.
      CStringCursor walk(s, -1, from);
      while (walk.step()) {
        if (!isMember(walk.getCodePoint())) lastKept = walk.getPosition();
      }
    }
    if (lastKept.isEnd()) return emptyLike(s);
    to = s.advance(lastKept, 1);
  }
  return s.substring(from, to);
}

// Whether `encoding` writes `c` as itself, not as a stand-in such as Latin-1's "?".
bool holdsFaithfully(ICharEncoding* encoding, unsigned int c) {
  unsigned char bytes[16];
  const int n = encoding->getEncodedLength(c);
  if (n <= 0 || n > static_cast<int>(sizeof(bytes))) return false;
  if (encoding->encodeChar(c, bytes, sizeof(bytes), 0) != n) return false;
  unsigned int back = 0;
  return encoding->decodeChar(&back, bytes, n, 0) == n && back == c;
}

P<IString> convertCase(const CString& s, unsigned int (*map)(unsigned int)) {
  if (s.length() == 0) return sameString(s);
  P<ICharEncoding> encoding = s.getEncoding();
  int bytes = 0;
  bool changed = false;
  CStringCursor walk(s);
  while (walk.step()) {
    const unsigned int c = walk.getCodePoint();
    const unsigned int mapped = map(c);
    if (mapped != c) {
      changed = true;
      // A case partner this encoding cannot hold (U+00FF's U+0178 in Latin-1) would be
      // lost or turned into a stand-in: build the result in UTF-8 instead.
      if (!holdsFaithfully(encoding.get(), mapped)) {
        P<IString> copy = utf8Copy(s);
        return convertCase(asCString(copy), map);
      }
    }
    bytes += encoding->getEncodedLength(mapped);
  }
  if (!changed) return sameString(s);

  CNewBuffer buffer(encoding.get(), bytes);
  int offset = 0;
  int chars = 0;
  walk.rewind();
  while (walk.step()) {
    const int next =
        encoding->encodeChar(map(walk.getCodePoint()), buffer.get(), buffer.getCapacity(), offset);
    if (next != offset) ++chars;
    offset = next;
  }
  return buffer.finish(chars);
}

}  // namespace

// substring.

P<IString> CString::substring(Position from, Position to) const {
  // The end marker means the end of the string on either side; as `from` it gives the
  // empty slice at the end. Positions outside the text are brought into it and reversed
  // ones give the empty slice at `from`, so a slice never views bytes outside this one.
  from = withinText(*this, from);
  to = withinText(*this, to);
  if (to.charIndex < from.charIndex || to.byteOffset < from.byteOffset) to = from;
  return CStringSlice::create(bytes + from.byteOffset, to.byteOffset - from.byteOffset,
                              to.charIndex - from.charIndex, encoding.get(), this);
}

P<IString> CString::substring(int from, int to) const {
  return substring(positionAt(from), positionAt(to));
}

// append, prepend and replace.

#define OVRA_DEFINE_REPLACE(T)                                             \
  P<IString> CString::append(T text) const {                               \
    CStringCursor cursor = textCursor(text);                               \
    return replaceRange(*this, Position(charCount, byteCount), 0, cursor); \
  }                                                                        \
  P<IString> CString::prepend(T text) const {                              \
    CStringCursor cursor = textCursor(text);                               \
    return replaceRange(*this, Position(), 0, cursor);                     \
  }                                                                        \
  P<IString> CString::replace(Position from, int count, T text) const {    \
    CStringCursor cursor = textCursor(text);                               \
    return replaceRange(*this, from, count, cursor);                       \
  }                                                                        \
  P<IString> CString::replace(int from, int count, T text) const {         \
    return replace(positionAt(from), count, text);                         \
  }
OVRA_TEXT_KINDS(OVRA_DEFINE_REPLACE)
#undef OVRA_DEFINE_REPLACE

// The trim families.

P<IString> CString::trim(unsigned int c) const {
  return trimSet(*this, CStringCursor::overCodePoint(c), true, true, true);
}
P<IString> CString::trimIgnoreCase(unsigned int c) const {
  return trimSet(*this, CStringCursor::overCodePoint(c), false, true, true);
}
P<IString> CString::trimLeft(unsigned int c) const {
  return trimSet(*this, CStringCursor::overCodePoint(c), true, true, false);
}
P<IString> CString::trimLeftIgnoreCase(unsigned int c) const {
  return trimSet(*this, CStringCursor::overCodePoint(c), false, true, false);
}
P<IString> CString::trimRight(unsigned int c) const {
  return trimSet(*this, CStringCursor::overCodePoint(c), true, false, true);
}
P<IString> CString::trimRightIgnoreCase(unsigned int c) const {
  return trimSet(*this, CStringCursor::overCodePoint(c), false, false, true);
}

#define OVRA_DEFINE_TRIM_ANY_OF(T)                                    \
  P<IString> CString::trimAnyOf(T members) const {                    \
    return trimSet(*this, memberSource(members), true, true, true);   \
  }                                                                   \
  P<IString> CString::trimAnyOfIgnoreCase(T members) const {          \
    return trimSet(*this, memberSource(members), false, true, true);  \
  }                                                                   \
  P<IString> CString::trimLeftAnyOf(T members) const {                \
    return trimSet(*this, memberSource(members), true, true, false);  \
  }                                                                   \
  P<IString> CString::trimLeftAnyOfIgnoreCase(T members) const {      \
    return trimSet(*this, memberSource(members), false, true, false); \
  }                                                                   \
  P<IString> CString::trimRightAnyOf(T members) const {               \
    return trimSet(*this, memberSource(members), true, false, true);  \
  }                                                                   \
  P<IString> CString::trimRightAnyOfIgnoreCase(T members) const {     \
    return trimSet(*this, memberSource(members), false, false, true); \
  }
OVRA_SET_KINDS(OVRA_DEFINE_TRIM_ANY_OF)
#undef OVRA_DEFINE_TRIM_ANY_OF

// replaceAll and replaceAllIgnoreCase.

#define OVRA_DEFINE_REPLACE_ALL(T)                                 \
  P<IString> CString::replaceAll(T what, T with) const {           \
    TextNeedle needle{textCursor(what)};                           \
    CStringCursor replacement = textCursor(with);                  \
    return replaceMatches(*this, needle, replacement, true);       \
  }                                                                \
  P<IString> CString::replaceAllIgnoreCase(T what, T with) const { \
    TextNeedle needle{textCursor(what)};                           \
    CStringCursor replacement = textCursor(with);                  \
    return replaceMatches(*this, needle, replacement, false);      \
  }
OVRA_TEXT_KINDS(OVRA_DEFINE_REPLACE_ALL)
#undef OVRA_DEFINE_REPLACE_ALL

P<IString> CString::replaceAll(unsigned int what, unsigned int with) const {
  CharSet set{CStringCursor::overCodePoint(what)};
  CStringCursor replacement = CStringCursor::overCodePoint(with);
  return replaceMatches(*this, set, replacement, true);
}
P<IString> CString::replaceAllIgnoreCase(unsigned int what, unsigned int with) const {
  CharSet set{CStringCursor::overCodePoint(what)};
  CStringCursor replacement = CStringCursor::overCodePoint(with);
  return replaceMatches(*this, set, replacement, false);
}

// replaceChars and replaceCharsIgnoreCase: lists by texts, sets by strings or by code
// points.

#define OVRA_DEFINE_REPLACE_CHARS(WHAT, WITH, REPLACEMENT)                 \
  P<IString> CString::replaceChars(WHAT what, WITH with) const {           \
    auto needle = needleOf(memberSource(what));                            \
    CStringCursor replacement = REPLACEMENT;                               \
    return replaceMatches(*this, needle, replacement, true);               \
  }                                                                        \
  P<IString> CString::replaceCharsIgnoreCase(WHAT what, WITH with) const { \
    auto needle = needleOf(memberSource(what));                            \
    CStringCursor replacement = REPLACEMENT;                               \
    return replaceMatches(*this, needle, replacement, false);              \
  }
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<const wchar_t*>&, const wchar_t*, textCursor(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<const char*>&, const char*, textCursor(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<String>&, const IString&, textCursor(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<wchar_t>&, const IString&, textCursor(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<char>&, const IString&, textCursor(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<unsigned int>&, const IString&, textCursor(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<wchar_t>&, unsigned int,
                          CStringCursor::overCodePoint(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<char>&, unsigned int,
                          CStringCursor::overCodePoint(with))
OVRA_DEFINE_REPLACE_CHARS(const TCountedArray<unsigned int>&, unsigned int,
                          CStringCursor::overCodePoint(with))
#undef OVRA_DEFINE_REPLACE_CHARS

// Case conversion.

P<IString> CString::toLowerCase() const {
  return convertCase(*this, &CUnicodeTables::toLower);
}
P<IString> CString::toUpperCase() const {
  return convertCase(*this, &CUnicodeTables::toUpper);
}

}  // namespace ovra
