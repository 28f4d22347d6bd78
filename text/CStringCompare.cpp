// CString's compare, equals, startsWith, endsWith, collating comparisons and compareTo.

#include <cwchar>
#include <typeinfo>

#include "core/object/Cast.h"
#include "text/String.h"
#include "text/StringEngines.h"
#include "text/unicode/CUnicodeTables.h"

namespace ovra {
namespace stringengines {

int compareText(const CString& s, CStringCursor& text, Position start, int maxChars,
                bool caseSensitive, bool prefix) {
  CStringCursor walk(s, -1, start);
  text.rewind();
  for (int i = 0;; ++i) {
    if (maxChars != -1 && i >= maxChars) return 0;
    if (!text.step()) return prefix ? 0 : (walk.step() ? 1 : 0);
    if (!walk.step()) return -1;
    unsigned int a = walk.getCodePoint();
    unsigned int b = text.getCodePoint();
    if (!caseSensitive) {
      a = CUnicodeTables::toLower(a);
      b = CUnicodeTables::toLower(b);
    }
    if (a != b) return a < b ? -1 : 1;
  }
}

}  // namespace stringengines

using stringengines::compareText;

namespace {

bool equalsText(const CString& s, CStringCursor text, IString::Position start, int maxChars,
                bool caseSensitive) {
  // A text known to be longer than the rest of this string cannot be equal.
  const int rest = start.isEnd() ? 0 : s.length() - start.charIndex;
  if (maxChars == -1 && text.getKnownLength() > rest) return false;
  return compareText(s, text, start, maxChars, caseSensitive, false) == 0;
}

bool endsWithText(const CString& s, CStringCursor text, bool caseSensitive) {
  const int n = text.getRemainingLength();
  const int charCount = s.length();
  if (n > charCount) return false;
  return compareText(s, text, s.positionAt(charCount - n), n, caseSensitive, false) == 0;
}

// The C runtime's collation of the terminated UTF-16 forms of two strings.
int collate(const String& a, const String& b) {
  String wa = toWCharString(a);
  String wb = toWCharString(b);
  return std::wcscoll(static_cast<const wchar_t*>(wa->data()),
                      static_cast<const wchar_t*>(wb->data()));
}

String handleOf(const IString& s) {
  return String(const_cast<IString*>(&s));
}

}  // namespace

#define OVRA_DEFINE_COMPARE(T)                                                 \
  int CString::compare(T text, Position start, int maxChars) const {           \
    CStringCursor cursor = textCursor(text);                                   \
    return compareText(*this, cursor, start, maxChars, true, false);           \
  }                                                                            \
  int CString::compare(T text, int start, int maxChars) const {                \
    return compare(text, positionAt(start), maxChars);                         \
  }                                                                            \
  int CString::compareIgnoreCase(T text, Position start, int maxChars) const { \
    CStringCursor cursor = textCursor(text);                                   \
    return compareText(*this, cursor, start, maxChars, false, false);          \
  }                                                                            \
  int CString::compareIgnoreCase(T text, int start, int maxChars) const {      \
    return compareIgnoreCase(text, positionAt(start), maxChars);               \
  }                                                                            \
  bool CString::equals(T text, Position start, int maxChars) const {           \
    return equalsText(*this, textCursor(text), start, maxChars, true);         \
  }                                                                            \
  bool CString::equals(T text, int start, int maxChars) const {                \
    return equals(text, positionAt(start), maxChars);                          \
  }                                                                            \
  bool CString::equalsIgnoreCase(T text, Position start, int maxChars) const { \
    return equalsText(*this, textCursor(text), start, maxChars, false);        \
  }                                                                            \
  bool CString::equalsIgnoreCase(T text, int start, int maxChars) const {      \
    return equalsIgnoreCase(text, positionAt(start), maxChars);                \
  }                                                                            \
  bool CString::startsWith(T text, Position start) const {                     \
    CStringCursor cursor = textCursor(text);                                   \
    return compareText(*this, cursor, start, -1, true, true) == 0;             \
  }                                                                            \
  bool CString::startsWith(T text, int start) const {                          \
    return startsWith(text, positionAt(start));                                \
  }                                                                            \
  bool CString::startsWithIgnoreCase(T text, Position start) const {           \
    CStringCursor cursor = textCursor(text);                                   \
    return compareText(*this, cursor, start, -1, false, true) == 0;            \
  }                                                                            \
  bool CString::startsWithIgnoreCase(T text, int start) const {                \
    return startsWithIgnoreCase(text, positionAt(start));                      \
  }                                                                            \
  bool CString::endsWith(T text) const {                                       \
    return endsWithText(*this, textCursor(text), true);                        \
  }                                                                            \
  bool CString::endsWithIgnoreCase(T text) const {                             \
    return endsWithText(*this, textCursor(text), false);                       \
  }
OVRA_TEXT_KINDS(OVRA_DEFINE_COMPARE)
#undef OVRA_DEFINE_COMPARE

int CString::compareCollate(const wchar_t* text) const {
  String mine = toWCharString(String(self()));
  return std::wcscoll(static_cast<const wchar_t*>(mine->data()), text);
}

int CString::compareCollate(const char* text) const {
  // Code-page text here, unlike every other const char* argument.
  return compareCollate(*String(text));
}

int CString::compareCollate(const IString& text) const {
  return collate(String(self()), handleOf(text));
}

int CString::compareCollateIgnoreCase(const wchar_t* text) const {
  return compareCollateIgnoreCase(*String(text));
}

int CString::compareCollateIgnoreCase(const char* text) const {
  return compareCollateIgnoreCase(*String(text));
}

int CString::compareCollateIgnoreCase(const IString& text) const {
  return collate(String(toLowerCase()), String(text.toLowerCase()));
}

int CString::compareTo(const IBase* other) const {
  if (const IString* text = cast<IString>(other)) return compare(*text, 0, -1);
  // Not a string: order by run-time type, and never report equality.
  return typeid(*this).before(typeid(*other)) ? -1 : 1;
}

}  // namespace ovra
