#pragma once

#include "text/String.h"

namespace ovra {

// Numbers to text and back. Parsing is strict: the parse functions need the whole text
// to be the number and throw CParseError otherwise; the scan functions read the longest
// number at the start and report through `used` (when not null) how many characters it
// took. Integer digits are '0'-'9', then 'a'-'z' or 'A'-'Z' for 10 to 35; digits not
// below the radix end the number, overflow wraps without notice, and a sign, when
// allowed, must be the first character.
//
//   int port = parseInt(String(L"8080"), 10);
//   String text = doubleToString(0.1);  // "0.1"

// Decimal text.
String intToString(int value);
String int64ToString(long long value);
// "%g" as mingw-w64's printf writes it (two-digit exponents): six significant digits,
// "inf", "-inf" and "nan" for the values without digits; readable by parseDouble.
String doubleToString(double value);

// Unsigned scans take no sign; signed ones take one leading '-' or '+'.
unsigned int scanUInt(const String& text, int* used, int radix = 10);
int scanInt(const String& text, int* used, int radix = 10);
unsigned long long scanUInt64(const String& text, int* used, int radix = 10);
long long scanInt64(const String& text, int* used, int radix = 10);
// The locale's decimal point and signs, an exponent after 'e', 'E', 'd' or 'D'; no
// leading blank or tab. A character that the code page cannot hold ends the number.
// "inf" with or without a sign is an infinity, "nan" without one a NaN.
double scanDouble(const String& text, int* used);

unsigned int parseUInt(const String& text, int radix = 10);
int parseInt(const String& text, int radix = 10);
unsigned long long parseUInt64(const String& text, int radix = 10);
long long parseInt64(const String& text, int radix = 10);
double parseDouble(const String& text);

}  // namespace ovra
