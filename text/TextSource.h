#pragma once

#include "text/CStringCursor.h"
#include "text/IString.h"
#include "text/String.h"
#include "text/TCountedArray.h"

namespace ovra {

// Adaptors from the argument kinds of IString to the two shapes the engines take: a
// cursor (a text, a single code point, or a set of characters) and a list of texts. The
// adaptors have one name per shape, so one engine serves every kind and the members of a
// family differ only in their parameter type:
//
//   Position CString::find(const wchar_t* text, Position start) const {
//     return findEngine(textCursor(text), start, true);
//   }
//
// The kind tables below expand a macro once per parameter type, in interface order, for
// defining the members of a family from one body.

// A cursor over a text argument, or over one code point (which must be a named value
// such as the member's parameter: the cursor reads it in place).
inline CStringCursor textCursor(const wchar_t* text) {
  return CStringCursor(text);
}
inline CStringCursor textCursor(const char* text) {
  return CStringCursor(text);
}
inline CStringCursor textCursor(const IString& text) {
  return CStringCursor(text);
}
inline CStringCursor textCursor(const unsigned int& c) {
  return CStringCursor::overCodePoint(c);
}
CStringCursor textCursor(const unsigned int&& c) = delete;

// The texts of a list argument: UTF-16 texts, Latin-1 texts or strings. Reading the
// count counts a list given with -1 and writes the count back.
class CTextList {
public:
  explicit CTextList(const TCountedArray<const wchar_t*>& list);
  explicit CTextList(const TCountedArray<const char*>& list);
  explicit CTextList(const TCountedArray<String>& list);

  int getCount() const { return count; }
  // A forward cursor over member `index`.
  CStringCursor getMember(int index) const;

private:
  enum Kind { kUTF16, kLatin1, kStrings };
  Kind kind;
  const void* items;
  int count;
};

// A set argument as a cursor over its members (use CStringCursor::indexOf after
// rewinding it), a list argument as a CTextList: engines overload on the two.
inline CStringCursor memberSource(const TCountedArray<wchar_t>& set) {
  return CStringCursor(set);
}
inline CStringCursor memberSource(const TCountedArray<char>& set) {
  return CStringCursor(set);
}
inline CStringCursor memberSource(const TCountedArray<unsigned int>& set) {
  return CStringCursor(set);
}
inline CTextList memberSource(const TCountedArray<const wchar_t*>& list) {
  return CTextList(list);
}
inline CTextList memberSource(const TCountedArray<const char*>& list) {
  return CTextList(list);
}
inline CTextList memberSource(const TCountedArray<String>& list) {
  return CTextList(list);
}

}  // namespace ovra

// The parameter types of each argument kind, in the order of the interface.
#define OVRA_TEXT_KINDS(X) X(const wchar_t*) X(const char*) X(const IString&)
#define OVRA_LIST_KINDS(X)                \
  X(const TCountedArray<const wchar_t*>&) \
  X(const TCountedArray<const char*>&) X(const TCountedArray<String>&)
#define OVRA_SET_KINDS(X)          \
  X(const TCountedArray<wchar_t>&) \
  X(const TCountedArray<char>&) X(const TCountedArray<unsigned int>&)
#define OVRA_MEMBER_KINDS(X) OVRA_LIST_KINDS(X) OVRA_SET_KINDS(X)
