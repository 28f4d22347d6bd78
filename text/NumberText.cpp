#include "text/NumberText.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "core/errors/CParseError.h"
#include "core/errors/localize.h"
#include "text/CStringFormat.h"
#include "text/encodings/CCPCharEncoding.h"

// Numbers are printed with mingw-w64's __mingw_snwprintf, named explicitly, as the
// string formatter prints with __mingw_snprintf: both write C99 two-digit exponents and
// terminate within the buffer. Doubles are read with the C runtime's atof, not mingw's
// strtod, because the text may spell the exponent with 'd' or 'D' ("1.5d2"), which only
// the runtime's reader accepts.

namespace ovra {

namespace {

using Position = IString::Position;

const char kIntegerParseError[] = "Error parsing integer.";

[[noreturn]] void throwDoubleParseError() {
  throw CParseError(
      localize(String("ovra.CDouble.parseError"), String("Error parsing floating point value.")));
}

int digitValue(unsigned int c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 10;
  return -1;
}

template <class U>
U scanUnsigned(const IString& text, int* used, int radix) {
  U value = 0;
  int digits = 0;
  Position pos;
  const int length = text.length();
  for (int i = 0; i < length; ++i) {
    const int digit = digitValue(text.nextChar(pos));
    if (digit < 0 || digit >= radix) break;
    value = value * static_cast<U>(radix) + static_cast<U>(digit);
    ++digits;
  }
  if (digits == 0) throw CParseError(String(kIntegerParseError));
  if (used) *used = digits;
  return value;
}

template <class S, class U>
S scanSigned(const String& text, int* used, int radix) {
  const unsigned int first = text->charAt(0);
  if (first != '-' && first != '+') return static_cast<S>(scanUnsigned<U>(*text, used, radix));
  int digits = 0;
  U value = scanUnsigned<U>(*text.substring(1), &digits, radix);
  if (first == '-') value = static_cast<U>(0) - value;
  if (used) *used = digits + 1;
  return static_cast<S>(value);
}

template <class T>
T parseWhole(const String& text, T (*scan)(const String&, int*, int), int radix) {
  int used = 0;
  const T value = scan(text, &used, radix);
  if (used != text->length()) throw CParseError(String(kIntegerParseError));
  return value;
}

// A locale text, or the fallback when the locale gives none.
std::string localeText(const char* text, const char* fallback) {
  return text && *text ? std::string(text) : std::string(fallback);
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool startsWith(const char* text, const std::string& prefix) {
  return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// The characters before the first one that the code page cannot hold. The conversion
// drops such a character, which would join the digits around it into one number.
String codePagePrefix(const String& text) {
  Position pos;
  const int length = text->length();
  for (int i = 0; i < length; ++i) {
    if (cpEncodedLength(text->nextChar(pos)) == 0) return text.substring(0, i);
  }
  return text;
}

}  // namespace

String intToString(int value) {
  wchar_t buffer[16];
  __mingw_snwprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%d", value);
  return String::copyOf(buffer);
}

String int64ToString(long long value) {
  CStringFormat format(String("%d"));
  format.doInt(value, true);
  return format.getString();
}

String doubleToString(double value) {
  wchar_t buffer[32];
  __mingw_snwprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%g", value);
  return String::copyOf(buffer);
}

unsigned int scanUInt(const String& text, int* used, int radix) {
  return scanUnsigned<unsigned int>(*text, used, radix);
}

int scanInt(const String& text, int* used, int radix) {
  return scanSigned<int, unsigned int>(text, used, radix);
}

unsigned long long scanUInt64(const String& text, int* used, int radix) {
  return scanUnsigned<unsigned long long>(*text, used, radix);
}

long long scanInt64(const String& text, int* used, int radix) {
  return scanSigned<long long, unsigned long long>(text, used, radix);
}

double scanDouble(const String& text, int* used) {
  const lconv* locale = std::localeconv();
  const std::string positive = localeText(locale->positive_sign, "+");
  const std::string negative = localeText(locale->negative_sign, "-");
  const std::string point = localeText(locale->decimal_point, ".");

  const unsigned int first = text->charAt(0);
  if (first == ' ' || first == '\t') throwDoubleParseError();

  String converted = toCPString(codePagePrefix(text));
  if (point != ".") converted = converted.replaceAll(String("."), String(point.c_str()));
  if (negative != "-") converted = converted.replaceAll(String("-"), String(negative.c_str()));
  if (positive != "+") converted = converted.replaceAll(String("+"), String(positive.c_str()));
  converted = converted.toTerminated();
  if (converted->isEmpty()) throwDoubleParseError();
  const char* bytes = static_cast<const char*>(converted->data());
  const double value = std::atof(bytes);

  // The characters of the number atof read; each sign and the point count as one,
  // whatever their length in the locale.
  int count = 0;
  const char* p = bytes;
  bool negated = false;
  if (startsWith(p, negative)) {
    p += negative.size();
    ++count;
    negated = true;
  } else if (startsWith(p, positive)) {
    p += positive.size();
    ++count;
  }
  // The texts that doubleToString writes for the values without digits; the runtime's
  // atof reads neither.
  if (std::strncmp(p, "inf", 3) == 0) {
    if (used) *used = count + 3;
    return negated ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
  }
  if (count == 0 && std::strncmp(p, "nan", 3) == 0) {
    if (used) *used = 3;
    return std::numeric_limits<double>::quiet_NaN();
  }
  int digits = 0;
  for (; isAsciiDigit(*p); ++p) ++digits;
  if (startsWith(p, point)) {
    p += point.size();
    ++count;
    for (; isAsciiDigit(*p); ++p) ++digits;
  }
  if (digits == 0) throwDoubleParseError();
  count += digits;
  if (*p == 'd' || *p == 'D' || *p == 'e' || *p == 'E') {
    ++p;
    ++count;
    if (startsWith(p, negative)) {
      p += negative.size();
      ++count;
    } else if (startsWith(p, positive)) {
      p += positive.size();
      ++count;
    }
    for (; isAsciiDigit(*p); ++p) ++count;
  }
  if (used) *used = count;
  return value;
}

unsigned int parseUInt(const String& text, int radix) {
  return parseWhole<unsigned int>(text, &scanUInt, radix);
}

int parseInt(const String& text, int radix) {
  return parseWhole<int>(text, &scanInt, radix);
}

unsigned long long parseUInt64(const String& text, int radix) {
  return parseWhole<unsigned long long>(text, &scanUInt64, radix);
}

long long parseInt64(const String& text, int radix) {
  return parseWhole<long long>(text, &scanInt64, radix);
}

double parseDouble(const String& text) {
  int used = 0;
  const double value = scanDouble(text, &used);
  if (used != text->length()) throwDoubleParseError();
  return value;
}

}  // namespace ovra
