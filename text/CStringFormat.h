#pragma once

#include <cstddef>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/IString.h"
#include "text/String.h"

namespace ovra {

// A typed printf: the format's "%" fields are filled one push at a time, and the type
// of each argument comes from the push, not from the format (length modifiers such as
// "l", "ll" or "I64" are accepted and ignored). The literal text and each filled field
// are appended to the result at once.
//
//   CStringFormat format(String("%s: %5d items"));
//   format.pushString(name).doInt(count, true);
//   String text = format.getString();
//
// Malformed fields, pushes of the wrong type and pushes past the last field throw
// CInvalidArgError; reading the text before every field is filled throws
// CInvalidObjectStateError. Widths and precisions above kMaxFieldSize, written or
// pushed for '*', count as an invalid format. One thread at a time.
class CStringFormat : public CObject {
public:
  using Position = IString::Position;
  static constexpr int kMaxFieldSize = 1000000;

  // Moves to the first field, so a malformed first field throws here.
  explicit CStringFormat(const String& format);
  static P<CStringFormat> create(const String& format);
  ~CStringFormat() override;

  CStringFormat(const CStringFormat&) = delete;
  CStringFormat& operator=(const CStringFormat&) = delete;

  // Fills the current field, or a pending '*' width or precision (a negative one counts
  // as 0). A floating-point field takes the value as a double, a character field its
  // low 32 bits as a code point.
  void doInt(long long value, bool isSigned);
  void doDouble(double value);
  // Below U+0080 the character is printed by the runtime; above, it is pushed as a
  // one-character string so that it keeps its value. An integer field or a pending
  // '*' takes the code point as a signed 32-bit integer.
  void doChar(unsigned int codePoint);
  void doString(String text);
  // doString, chainable.
  CStringFormat& pushString(const String& text);

  // The formatted text.
  String& toString(String& out) const override;
  String getString() const;

private:
  enum FieldKind {
    kNoField = 0,
    kIntegerField = 1,
    kFloatField = 2,
    kCharField = 3,
    kStringField = 4
  };
  // "%", five flags, width, ".", precision and the conversion fit with room to spare.
  static constexpr int kFieldFormatCapacity = 47;

  void goToNextFormatField();
  void resetField();
  // Reads the field behind a '%'; the error message when it is malformed, else null.
  const char* parseField(Position& pos);
  // The parts of parseField, in the order of a field: each reads from `pos` on, moves it
  // behind what it took, and returns the error message when the part is malformed.
  const char* parseFlags(Position& pos);
  const char* parseWidthAndPrecision(Position& pos);
  const char* skipLengthModifier(Position& pos);
  const char* parseConversion(Position& pos);
  // The character of the format at `pos` (0 at its end); `after` gets the position
  // behind it.
  unsigned int peek(const Position& pos, Position& after) const;
  // Reads a run of decimal digits into `out` (none gives 0), moving `pos` behind it;
  // false when the number exceeds kMaxFieldSize.
  bool readNumber(Position& pos, int& out) const;
  // A '*' width or precision taken from doInt's value; throws CInvalidArgError when it
  // exceeds kMaxFieldSize.
  void takePendingSize(long long value);
  // Writes the integer field of `magnitude` into the scratch buffer: padding, sign,
  // radix prefix and digits, by the field's width, precision and flags.
  void writeInteger(unsigned long long magnitude, bool negative, bool signedField,
                    unsigned int radix, const char* digits);
  // Appends the width, precision and conversion to the fieldFormat.
  void completeFieldFormat(char conversionChar);
  // Replaces the scratch buffer by one of `bytes` bytes.
  void growScratch(size_t bytes);
  void appendLatin1(const char* text);
  void appendText(const String& text);
  [[noreturn]] void throwFieldError(const char* message, const char* method) const;

  String format;
  Position scanPosition;
  String result;
  int kind;
  char conversion;
  bool widthPending;
  bool precisionPending;
  int width;
  int precision;
  bool zeroPadding;
  bool leftJustify;
  bool alternateForm;
  bool plusSign;
  bool blankSign;
  char fieldFormat[kFieldFormatCapacity + 1];
  int fieldFormatLength;
  char* scratch;
  size_t scratchCapacity;
};

}  // namespace ovra
