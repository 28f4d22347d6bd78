#include "text/CStringFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/CInvalidObjectStateError.h"

// Doubles and characters are printed with mingw-w64's own __mingw_snprintf, named
// explicitly so that the choice does not hang on which header a file includes first:
// it is C99-conformant (two-digit exponents, "inf" and "nan"), always terminates within
// the capacity it is given, and prints the same text as the program's printf. The C
// runtime's _snprintf would write three-digit exponents and leave a truncated buffer
// unterminated.

namespace ovra {

namespace {

const char kTooManyFlags[] = "too many field flags specified in '";
const char kInvalidFormat[] = "invalid format string in '";
const char kArgumentMismatch[] = "argument does not match the field's format specification for '";
const char kExpectedWidth[] = "expected integer value (field width) in '";
const char kExpectedPrecision[] = "expected integer value (field precision) in '";

const char kNextFieldMethod[] = "CStringFormat::goToNextFormatField";
const char kDoIntMethod[] = "CStringFormat::doInt";
const char kDoDoubleMethod[] = "CStringFormat::doDouble";
const char kDoCharMethod[] = "CStringFormat::doChar";
const char kDoStringMethod[] = "CStringFormat::doString";

const char kLowerDigits[] = "0123456789abcdef";
const char kUpperDigits[] = "0123456789ABCDEF";

const int kMaxFlags = 5;

bool isDecimalDigit(unsigned int c) {
  return c >= '0' && c <= '9';
}

}  // namespace

CStringFormat::CStringFormat(const String& format)
    : format(format),
      scanPosition(),
      result(L""),
      kind(kNoField),
      conversion(0),
      widthPending(false),
      precisionPending(false),
      width(-1),
      precision(-1),
      zeroPadding(false),
      leftJustify(false),
      alternateForm(false),
      plusSign(false),
      blankSign(false),
      fieldFormatLength(0),
      scratch(nullptr),
      scratchCapacity(0) {
  resetField();
  goToNextFormatField();
}

P<CStringFormat> CStringFormat::create(const String& format) {
  return P<CStringFormat>::adopt(new CStringFormat(format));
}

CStringFormat::~CStringFormat() {
  delete[] scratch;
}

void CStringFormat::resetField() {
  kind = kNoField;
  conversion = 0;
  widthPending = false;
  precisionPending = false;
  width = -1;
  precision = -1;
  zeroPadding = false;
  leftJustify = false;
  alternateForm = false;
  plusSign = false;
  blankSign = false;
  fieldFormat[0] = '%';
  fieldFormat[1] = '\0';
  fieldFormatLength = 1;
}

void CStringFormat::goToNextFormatField() {
  if (scanPosition.isEnd()) return;
  resetField();

  Position start = scanPosition;
  Position percent = format->find(static_cast<unsigned int>('%'), start);
  while (!percent.isEnd()) {
    Position afterPercent = percent;
    format->nextChar(afterPercent);
    Position afterPair = afterPercent;
    if (format->nextChar(afterPair) != '%') break;
    // "%%": the literal text together with the first '%' of the pair.
    appendText(format.substring(start, afterPercent));
    start = afterPair;
    percent = format->find(static_cast<unsigned int>('%'), start);
  }
  appendText(format.substring(start, percent));
  if (percent.isEnd()) {
    scanPosition = Position::end();
    return;
  }

  Position pos = percent;
  format->nextChar(pos);
  if (const char* error = parseField(pos)) {
    // The text so far stays readable; no field is left to fill.
    resetField();
    scanPosition = Position::end();
    throwFieldError(error, kNextFieldMethod);
  }
  scanPosition = pos;
}

unsigned int CStringFormat::peek(const Position& pos, Position& after) const {
  after = pos;
  return format->nextChar(after);
}

bool CStringFormat::readNumber(Position& pos, int& out) const {
  Position after;
  int value = 0;
  for (unsigned int c = peek(pos, after); isDecimalDigit(c); c = peek(pos, after)) {
    value = value * 10 + static_cast<int>(c - '0');
    if (value > kMaxFieldSize) return false;
    pos = after;
  }
  out = value;
  return true;
}

const char* CStringFormat::parseField(Position& pos) {
  if (const char* error = parseFlags(pos)) return error;
  if (const char* error = parseWidthAndPrecision(pos)) return error;
  if (const char* error = skipLengthModifier(pos)) return error;
  return parseConversion(pos);
}

const char* CStringFormat::parseFlags(Position& pos) {
  Position after;
  for (unsigned int c = peek(pos, after); c == '-' || c == '+' || c == '0' || c == ' ' || c == '#';
       c = peek(pos, after)) {
    if (fieldFormatLength - 1 == kMaxFlags) return kTooManyFlags;
    switch (c) {
      case '-': leftJustify = true; break;
      case '+': plusSign = true; break;
      case '0': zeroPadding = true; break;
      case ' ': blankSign = true; break;
      default: alternateForm = true; break;
    }
    fieldFormat[fieldFormatLength++] = static_cast<char>(c);
    fieldFormat[fieldFormatLength] = '\0';
    pos = after;
  }
  return nullptr;
}

const char* CStringFormat::parseWidthAndPrecision(Position& pos) {
  Position after;
  unsigned int c = peek(pos, after);
  if (c == '*') {
    widthPending = true;
    pos = after;
  } else if (isDecimalDigit(c)) {
    if (!readNumber(pos, width)) return kInvalidFormat;
  }

  if (peek(pos, after) != '.') return nullptr;
  pos = after;
  if (peek(pos, after) == '*') {
    precisionPending = true;
    pos = after;
  } else if (!readNumber(pos, precision)) {
    return kInvalidFormat;
  }
  return nullptr;
}

const char* CStringFormat::skipLengthModifier(Position& pos) {
  Position after;
  const unsigned int c = peek(pos, after);
  switch (c) {
    case 'l':
    case 'h':
      // "l", "ll", "h" or "hh".
      pos = after;
      if (peek(pos, after) == c) pos = after;
      break;
    case 'L':
    case 'z':
    case 'j':
    case 't': pos = after; break;
    case 'I':
      pos = after;
      if (peek(pos, after) != '6') return kInvalidFormat;
      pos = after;
      if (peek(pos, after) != '4') return kInvalidFormat;
      pos = after;
      break;
    default: break;
  }
  return nullptr;
}

const char* CStringFormat::parseConversion(Position& pos) {
  Position after;
  const unsigned int c = peek(pos, after);
  switch (c) {
    case 'c':
    case 'C': kind = kCharField; break;
    case 'd':
    case 'i':
    case 'o':
    case 'x':
    case 'X':
    case 'u': kind = kIntegerField; break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': kind = kFloatField; break;
    case 's':
    case 'S': kind = kStringField; break;
    default: return kInvalidFormat;
  }
  conversion = static_cast<char>(c);
  pos = after;
  return nullptr;
}

void CStringFormat::doInt(long long value, bool isSigned) {
  if (widthPending || precisionPending) {
    takePendingSize(value);
    return;
  }
  if (kind == kFloatField) {
    doDouble(isSigned ? static_cast<double>(value)
                      : static_cast<double>(static_cast<unsigned long long>(value)));
    return;
  }
  if (kind == kCharField) {
    doChar(static_cast<unsigned int>(value));
    return;
  }
  if (kind != kIntegerField) throwFieldError(kArgumentMismatch, kDoIntMethod);

  unsigned int radix = 10;
  const char* digits = kLowerDigits;
  bool signedField = isSigned;
  if (conversion == 'x' || conversion == 'X' || conversion == 'o') {
    radix = conversion == 'o' ? 8 : 16;
    digits = conversion == 'X' ? kUpperDigits : kLowerDigits;
    signedField = false;
  }
  unsigned long long magnitude = static_cast<unsigned long long>(value);
  const bool negative = signedField && value < 0;
  if (negative) magnitude = 0ULL - magnitude;

  writeInteger(magnitude, negative, signedField, radix, digits);
  appendLatin1(scratch);
  goToNextFormatField();
}

void CStringFormat::takePendingSize(long long value) {
  if (value > kMaxFieldSize) throwFieldError(kInvalidFormat, kDoIntMethod);
  const int size = value < 0 ? 0 : static_cast<int>(value);
  if (widthPending) {
    width = size;
    widthPending = false;
  } else {
    precision = size;
    precisionPending = false;
  }
}

void CStringFormat::writeInteger(unsigned long long magnitude, bool negative, bool signedField,
                                 unsigned int radix, const char* digits) {
  size_t digitCount = 0;
  for (unsigned long long rest = magnitude; rest != 0; rest /= radix) ++digitCount;
  // Sizes are unsigned: width and precision are at most kMaxFieldSize, so none wraps.
  size_t count = digitCount;
  const size_t minimum = precision < 0 ? 1 : static_cast<size_t>(precision);
  if (count < minimum) count = minimum;
  size_t prefix = 0;
  if (alternateForm) prefix = radix == 16 ? 2 : (radix == 8 ? 1 : 0);
  count += prefix;

  // The sign stands outside the width.
  const size_t fieldWidth = width < 0 ? 0 : static_cast<size_t>(width);
  size_t leading = 0;
  size_t trailing = 0;
  if (count < fieldWidth) {
    if (leftJustify) {
      trailing = fieldWidth - count;
    } else if (zeroPadding) {
      count = fieldWidth;
    } else {
      leading = fieldWidth - count;
    }
  }

  const size_t length = leading + 1 + count + trailing;
  if (scratchCapacity < length + 2) growScratch(length + 2);
  char* out = scratch;
  std::memset(out, ' ', leading);
  out += leading;
  if (signedField) {
    if (negative) {
      *out++ = '-';
    } else if (plusSign) {
      *out++ = '+';
    } else if (blankSign) {
      *out++ = ' ';
    }
  }
  if (prefix > 0) {
    *out++ = '0';
    if (radix == 16) *out++ = conversion;
  }
  const size_t fieldDigits = count - prefix;
  std::memset(out, '0', fieldDigits);
  char* digit = out + fieldDigits;
  out = digit;
  for (unsigned long long rest = magnitude; rest != 0; rest /= radix)
    *--digit = digits[rest % radix];
  std::memset(out, ' ', trailing);
  out += trailing;
  *out = '\0';
}

void CStringFormat::doDouble(double value) {
  if (widthPending) throwFieldError(kExpectedWidth, kDoDoubleMethod);
  if (precisionPending) throwFieldError(kExpectedPrecision, kDoDoubleMethod);
  if (kind != kFloatField) throwFieldError(kArgumentMismatch, kDoDoubleMethod);

  completeFieldFormat(conversion);
  // Room for the integer digits of the largest 'f' or 'g' value, or the width, and the
  // fraction and exponent. The 21 bytes on top are part of the room, not only of a new
  // buffer: the sum alone is a few bytes short of "%.Nf" of -DBL_MAX (sign, 309 digits,
  // point), and a buffer kept from an earlier field may be just that large.
  size_t size = (conversion == 'e' || conversion == 'E') ? 1 : 308;
  if (width > 0 && static_cast<size_t>(width) > size) size = static_cast<size_t>(width);
  size += 1;
  size += precision >= 0 ? static_cast<size_t>(precision) : 20;
  if (conversion != 'f') size += 21;
  size += 21;
  if (scratchCapacity < size) growScratch(size);

  __mingw_snprintf(scratch, scratchCapacity, fieldFormat, value);
  appendLatin1(scratch);
  goToNextFormatField();
}

void CStringFormat::doChar(unsigned int codePoint) {
  if (kind == kIntegerField || widthPending || precisionPending) {
    doInt(static_cast<int>(codePoint), true);
    return;
  }
  if (kind != kCharField) throwFieldError(kArgumentMismatch, kDoCharMethod);

  if (codePoint < 0x80) {
    completeFieldFormat('c');
    const size_t size = (width > 1 ? static_cast<size_t>(width) : 1) + 21;
    if (scratchCapacity < size) growScratch(size);
    const int written =
        __mingw_snprintf(scratch, scratchCapacity, fieldFormat, static_cast<int>(codePoint));
    // Counted, since U+0000 is printed as a zero byte that must not end the field.
    appendText(String::copyOfLatin1(scratch, written));
    goToNextFormatField();
    return;
  }
  // The runtime would print only one byte of it; as a string it keeps its value.
  kind = kStringField;
  doString(String::copyOf(&codePoint, 1));
}

void CStringFormat::doString(String text) {
  if (widthPending) throwFieldError(kExpectedWidth, kDoStringMethod);
  if (precisionPending) throwFieldError(kExpectedPrecision, kDoStringMethod);
  if (kind != kStringField) throwFieldError(kArgumentMismatch, kDoStringMethod);

  const int length = text->length();
  size_t pad = 0;
  if (precision >= 0 && precision < length) {
    text = text.substring(0, precision);
  } else if (width > length) {
    pad = static_cast<size_t>(width - length);
  }
  const std::string padding(pad, zeroPadding ? '0' : ' ');
  if (leftJustify) {
    appendText(text);
    appendLatin1(padding.c_str());
  } else {
    appendLatin1(padding.c_str());
    appendText(text);
  }
  goToNextFormatField();
}

CStringFormat& CStringFormat::pushString(const String& text) {
  doString(text);
  return *this;
}

String& CStringFormat::toString(String& out) const {
  if (kind != kNoField || widthPending || precisionPending) {
    throw CInvalidObjectStateError(
        String("CStringFormat: not all parameters have been pushed in yet."), nullptr, nullptr);
  }
  out = result;
  return out;
}

String CStringFormat::getString() const {
  String text;
  return toString(text);
}

void CStringFormat::completeFieldFormat(char conversionChar) {
  char* end = fieldFormat + fieldFormatLength;
  const size_t room = sizeof(fieldFormat) - static_cast<size_t>(fieldFormatLength);
  int written;
  if (width >= 0 && precision >= 0) {
    written = __mingw_snprintf(end, room, "%d.%d%c", width, precision, conversionChar);
  } else if (width >= 0) {
    written = __mingw_snprintf(end, room, "%d%c", width, conversionChar);
  } else if (precision >= 0) {
    written = __mingw_snprintf(end, room, ".%d%c", precision, conversionChar);
  } else {
    written = __mingw_snprintf(end, room, "%c", conversionChar);
  }
  fieldFormatLength += written;
}

void CStringFormat::growScratch(size_t bytes) {
  char* grown = new char[bytes];
  delete[] scratch;
  scratch = grown;
  scratchCapacity = bytes;
}

void CStringFormat::appendLatin1(const char* text) {
  if (*text != '\0') result = result->append(text);
}

void CStringFormat::appendText(const String& text) {
  if (!text->isEmpty()) result = result->append(*text);
}

void CStringFormat::throwFieldError(const char* message, const char* method) const {
  throw CInvalidArgError(String(message) + format + "'", String(method), nullptr, nullptr);
}

}  // namespace ovra
