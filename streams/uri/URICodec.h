#pragma once

#include "text/String.h"

// The escape codec of URI components and the removal of dot segments from URI paths.
// Every function takes the null string to the null string; results are UTF-16 strings.
//
//   String raw = escapeURIComponent(String(L"/a b/#1"), kURIPathChars);  // "/a%20b/%231"
//   String path = unescapeURIText(raw, 0);                               // "/a b/#1"

namespace ovra {

// The characters that stay unescaped in each component besides the unreserved ones
// (ASCII letters and digits and "-_.!~*'()").
inline constexpr wchar_t kURIUserInfoChars[] = L";:,&=+$";
inline constexpr wchar_t kURIPathChars[] = L";:,/@&=+$";
inline constexpr wchar_t kURIQueryChars[] = L";:,/?@&=+$";
inline constexpr wchar_t kURIFragmentChars[] = L";:,/?@&=+$";

// Replaces each ASCII character that is neither unreserved nor in `keptChars` by "%"
// and two upper-case hexadecimal digits ("%" itself becomes "%25"). Characters from
// U+0080 on stay as they are, except an unpaired surrogate unit, which becomes the
// escapes of its three-byte UTF-8 form (U+D800 is "%ED%A0%80"): a string drops such a
// unit wherever it is appended, so only the escape keeps it in the URI text.
String escapeURIComponent(const String& text, const wchar_t* keptChars);

// Replaces every character from U+0080 on by the escapes of its UTF-8 bytes; ASCII
// characters, "%" among them, stay.
String escapeNonASCII(const String& text);

// Replaces each well-formed escape whose character is at or above `threshold` by that
// character: a run of escapes that spells one UTF-8 sequence stands for the sequence's
// character, any other escape for the Latin-1 character of its byte. Threshold 0 decodes
// every escape, 128 only those of non-ASCII characters. A decoded "%" is never read as
// the start of another escape; a "%" without two hexadecimal digits stays. Above 0 the
// result is a raw form: escapes of surrogate code points stay, and an unpaired surrogate
// unit of the text becomes its escapes, as escapeURIComponent writes it.
String unescapeURIText(const String& text, unsigned int threshold);

// Removes "." segments and each ".." segment together with the segment before it, in
// one pass. A ".." that has no segment before it ("../x", "/../x") stays.
String removeDotSegments(const String& path);

// removeDotSegments for the path of a "file" URI, whose root is the drive ("/c:"), the
// share (the first segment when the URI has a host) or "//server/share": ".." does not
// climb above it and goes where nothing is left to climb from, as Windows keeps c:\..\x
// at c:\x. A path without such a root is treated as removeDotSegments treats it.
String removeFileDotSegments(const String& path, bool underHost);

}  // namespace ovra
