#pragma once

#include "core/object/P.h"
#include "text/IString.h"

namespace ovra {

// The value type in which the library passes text: a counted handle to an immutable
// IString that is never null. A handle made from nothing is the shared empty string, one
// made from a null pointer a shared null string (empty too, but isNull()).
//
// A `const char*` given to the handle is code-page text; UTF-8 and Latin-1 bytes go
// through copyOfUTF8 and copyOfLatin1. String(const char*) and String(const wchar_t*)
// borrow the caller's buffer, which must outlive the string: copyOf keeps a copy.
//
//   String name(L"file.txt");                   // borrows the literal
//   String lower = name.toLowerCase() + L"!";   // new strings
//   const wchar_t* text = static_cast<const wchar_t*>(toWCharString(lower)->data());
class String {
public:
  using Position = IString::Position;
  // Selects the general null string.
  struct Null {};

  String();
  String(Null);
  // Borrows the NUL-terminated code-page text; null: the general null string.
  String(const char* text);
  // Borrows the NUL-terminated UTF-16 text; null: the UTF-16 null string.
  String(const wchar_t* text);
  // Takes the pointer over without touching the count; null: the general null string.
  String(P<IString>&& text);
  String(const P<IString>& text);
  String(IString* text);
  String(const String& other) = default;
  // The new object gains its reference before the old one loses its own.
  String& operator=(const String& other) = default;

  // Copies that own their text; a length or unit count of -1 means up to the terminator.
  // A null pointer gives the null string of the text's encoding (UTF-8: the general one).
  // Each throws CInvalidArgError when the length or count is below -1.
  static String copyOf(const char* text);
  static String copyOf(const char* text, int byteLength);
  static String copyOf(const wchar_t* text);
  static String copyOf(const wchar_t* text, int units);
  static String copyOf(const unsigned int* text);
  static String copyOf(const unsigned int* text, int units);
  static String copyOfUTF8(const char* text, int byteLength = -1);
  static String copyOfLatin1(const char* text, int byteLength = -1);
  // Takes over a NUL-terminated buffer allocated with new[]; must not be null.
  static String adopt(wchar_t* text);
  static String adopt(char* text);
  // Borrows exactly `units` UTF-16 units, not terminated, or with -1 the units up to the
  // terminator; must not be null. Throws CInvalidArgError when `units` is below -1.
  static String borrow(const wchar_t* text, int units);

  IString* operator->() const { return text.get(); }
  IString& operator*() const { return *text; }
  operator const IString&() const { return *text; }
  IString* get() const { return text.get(); }
  const P<IString>& getPointer() const { return text; }

  // Forwarding operations; a const char* argument is Latin-1 here, as in IString.
  String concat(const String& other) const;
  String concat(const wchar_t* other) const;
  String concat(const char* other) const;
  String operator+(const String& other) const { return concat(other); }
  String operator+(const wchar_t* other) const { return concat(other); }
  String operator+(const char* other) const { return concat(other); }
  String& operator+=(const String& other) { return *this = concat(other); }
  String& operator+=(const wchar_t* other) { return *this = concat(other); }
  String& operator+=(const char* other) { return *this = concat(other); }
  String prepend(const char* text) const;
  String prepend(const wchar_t* text) const;
  // `to` -1 means the end.
  String substring(int from, int to = -1) const;
  String substring(Position from, Position to) const;
  String replace(Position from, int count, const String& with) const;
  String replace(Position from, int count, const wchar_t* with) const;
  String replaceAll(const String& what, const String& with) const;
  String replaceAll(const char* what, const char* with) const;
  bool startsWith(const char* text, Position start = Position()) const;
  // Equality of all characters, by code points, whatever the encodings.
  bool operator==(const String& other) const;
  bool operator!=(const String& other) const { return !(*this == other); }
  String toLowerCase() const;
  String trimmed(wchar_t c) const;
  String toTerminated() const;

private:
  P<IString> text;
};

String operator+(const char* left, const String& right);
String operator+(const wchar_t* left, const String& right);

// Terminated conversions: the string itself when it has the encoding and is terminated,
// a terminated copy when it has the encoding but is not, the encoding's null string for
// a null string, else a transcoded copy without the characters the encoding cannot hold
// (Latin-1 holds them as "?").
String toWCharString(const String& text);
String toUTF8String(const String& text);
String toCPString(const String& text);
String toLatin1String(const String& text);

// An owned UTF-16 copy of `byteLength` UTF-8 bytes (-1: up to the zero byte). Throws
// CInvalidArgError when `byteLength` is below -1.
String utf8ToWChar(const char* text, int byteLength);

// The shared strings, registry singletons: the empty string (UTF-8, not null) and the
// null string of each encoding (the UTF-8 one is the general null string).
P<IString>& getEmptyString();
P<IString>& getNullUTF8String();
P<IString>& getNullUTF16String();
P<IString>& getNullUTF32String();
P<IString>& getNullCPString();
P<IString>& getNullLatin1String();

}  // namespace ovra
