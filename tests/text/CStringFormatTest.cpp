/*
 * Drives CStringFormat with printf-style formats and checks the text it builds or the error it
 * throws. A test lists its arguments as Push values; format() constructs the formatter, applies
 * the pushes in order and reads the result with getString(), which throws while a field or a '*'
 * still lacks its value. expectFormats() runs tables of such cases. The error table and the tests
 * after it call the formatter directly, because they look at which method reports an error and at
 * what a failed push leaves behind.
 */
#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "tests/support/StringConversions.h"
#include "text/CStringFormat.h"
#include "text/String.h"

namespace {

using ovra::CStringFormat;
using ovra::String;
using testsupport::wide;

// One pushed argument.
struct Push {
  // Selects which value member applyTo() reads; the factory functions below set the others to zero
  // or null. show() prints the enumerator's number, so reordering the list changes the traces.
  enum Kind { kInt, kUInt, kDouble, kChar, kString } kind;
  long long integer;
  double number;
  unsigned int codePoint;
  // Borrowed, so the text must outlive the Push. The tables pass string literals.
  const wchar_t* text;

  // Signed and unsigned pushes share the integer member and differ only in the flag given to
  // doInt(), which decides how the 64 bits are read.
  void applyTo(CStringFormat& format) const {
    switch (kind) {
      case kInt: format.doInt(integer, true); break;
      case kUInt: format.doInt(integer, false); break;
      case kDouble: format.doDouble(number); break;
      case kChar: format.doChar(codePoint); break;
      case kString: format.pushString(String(text)); break;
    }
  }
};

Push I(long long v) {
  return {Push::kInt, v, 0, 0, nullptr};
}
Push U(unsigned long long v) {
  // The cast keeps the bits: 18446744073709551615 is stored as -1, and the false that applyTo()
  // passes for kUInt lets it print as the large number again.
  return {Push::kUInt, static_cast<long long>(v), 0, 0, nullptr};
}
Push D(double v) {
  return {Push::kDouble, 0, v, 0, nullptr};
}
Push C(unsigned int v) {
  return {Push::kChar, 0, 0, v, nullptr};
}
Push S(const wchar_t* v) {
  return {Push::kString, 0, 0, 0, v};
}

// Lists the kinds for a failure trace: {I(3), S(L"x")} gives " 0 4". The leading space separates
// the first number from the word before it.
std::wstring show(const std::vector<Push>& pushes) {
  std::wstring out;
  for (const Push& p : pushes) out += L" " + std::to_wstring(static_cast<int>(p.kind));
  return out;
}

// Exceptions from the constructor, a push or getString() reach the caller. Too few pushes
// therefore end in CInvalidObjectStateError, not in a partial text.
std::wstring format(const wchar_t* text, const std::vector<Push>& pushes) {
  CStringFormat f{String(text)};
  for (const Push& p : pushes) p.applyTo(f);
  return wide(f.getString());
}

// The exponent digits without leading zeros, so that "1.5e+004" and "1.5e+04" compare
// as "1.5e+4": the runtime decides between two and three digits.
std::wstring shortExponent(std::wstring text) {
  // Any e or E counts as the start of an exponent, wherever it stands, so this suits numeric
  // output and not general text.
  for (size_t e = text.find_first_of(L"eE"); e != std::wstring::npos;
       e = text.find_first_of(L"eE", e + 1)) {
    size_t digits = e + 1;
    if (digits < text.size() && (text[digits] == L'+' || text[digits] == L'-')) ++digits;
    // A zero is erased only while another digit follows it, so "e+004" shrinks to "e+4" but "e+00"
    // stops at "e+0" and keeps one digit.
    while (digits + 1 < text.size() && text[digits] == L'0' && iswdigit(text[digits + 1]))
      text.erase(digits, 1);
  }
  return text;
}

struct FormatCase {
  const wchar_t* format;
  std::vector<Push> pushes;
  const wchar_t* expected;
};

// With exponentFree the actual text is shortened but the expected one is not, so such a table must
// spell its exponents in the short form, as in "1.235e+4".
void expectFormats(const std::vector<FormatCase>& cases, bool exponentFree = false) {
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(std::wstring(L"format \"") + c.format + L"\" pushes" + show(c.pushes));
    // Catching inside the loop turns an unexpected error into a failure of this one case, and the
    // remaining cases still run.
    try {
      std::wstring text = format(c.format, c.pushes);
      EXPECT_EQ(c.expected, exponentFree ? shortExponent(text) : text);
    } catch (const ovra::CException& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// A doubled percent sign consumes no push. "%%d%d%%" with 1 reads as a literal percent, a literal
// d, the field, and a percent again: "%d1%".
TEST(CStringFormatTest, LiteralTextAndEscapes) {
  expectFormats({
      {L"", {}, L""},
      {L"plain text", {}, L"plain text"},
      {L"%d items", {I(3)}, L"3 items"},
      {L"100%% sure", {}, L"100% sure"},
      {L"%%d%d%%", {I(1)}, L"%d1%"},
      {L"%%%%", {}, L"%%"},
      {L"a%sb%dc", {S(L"x"), I(2)}, L"axb2c"},
      // Text outside Latin-1 passes through untouched, also in the format.
      {L"\u4e2d%s\u6587", {S(L"\U0001F600")}, L"\u4e2d\U0001F600\u6587"},
  });
}

// Width pads the digits first and the sign is added afterwards: "%6.3d" with -7 makes 007, pads it
// to six columns and puts the minus before the digits, seven characters in all. A 0x prefix does
// count towards the width, so "%#06x" with 255 is exactly six characters.
TEST(CStringFormatTest, Integers) {
  expectFormats({
      {L"%5d", {I(42)}, L"   42"},
      {L"%-5d|", {I(42)}, L"42   |"},
      {L"%05d", {I(42)}, L"00042"},
      {L"%+d", {I(5)}, L"+5"},
      {L"% d", {I(5)}, L" 5"},
      {L"%+d", {I(-5)}, L"-5"},
      // The sign stands outside the width.
      {L"%5d", {I(-42)}, L"   -42"},
      {L"%05d", {I(-42)}, L"-00042"},
      {L"%x", {I(255)}, L"ff"},
      {L"%X", {I(255)}, L"FF"},
      {L"%#x", {I(255)}, L"0xff"},
      {L"%#X", {I(255)}, L"0XFF"},
      {L"%#o", {I(8)}, L"010"},
      {L"%o", {I(8)}, L"10"},
      {L"%#06x", {I(255)}, L"0x00ff"},
      {L"%#6x", {I(255)}, L"  0xff"},
      // Hex and octal read the value as unsigned, whatever was pushed.
      {L"%x", {I(-1)}, L"ffffffffffffffff"},
      {L"%.3d", {I(7)}, L"007"},
      {L"%6.3d", {I(-7)}, L"   -007"},
      {L"%.0d", {I(0)}, L""},
      {L"%d", {I(0)}, L"0"},
      // Signedness comes from the push, not from the conversion.
      {L"%u", {I(-1)}, L"-1"},
      {L"%d", {U(4294967295u)}, L"4294967295"},
      {L"%d", {U(18446744073709551615ull)}, L"18446744073709551615"},
      {L"%i", {I(-9223372036854775807ll - 1)}, L"-9223372036854775808"},
      {L"%lld %I64d %ld %hd %hhd %Lf %zd %jd %td",
       {I(1), I(2), I(3), I(4), I(5), D(6), I(7), I(8), I(9)},
       L"1 2 3 4 5 6.000000 7 8 9"},
      {L"%-+5d|", {I(3)}, L"+3    |"},
  });
}

// Values are pushed in the order width, precision, argument. A negative starred width means no
// width at all and does not switch to left alignment: -3 leaves "42" without a trailing space. The
// largest unsigned value has the same bits as -1 and behaves alike.
TEST(CStringFormatTest, StarWidthAndPrecision) {
  expectFormats({
      {L"%*d", {I(5), I(42)}, L"   42"},
      {L"%*d|", {I(-3), I(42)}, L"42|"},
      {L"%*d|", {U(18446744073709551615ull), I(42)}, L"42|"},
      {L"%.*d", {I(3), I(7)}, L"007"},
      {L"%*.*d", {I(6), I(3), I(7)}, L"   007"},
      {L"%*s", {I(4), S(L"ab")}, L"  ab"},
      {L"%.*s", {I(1), S(L"ab")}, L"a"},
      {L"%*.*f", {I(6), I(2), D(3.14159)}, L"  3.14"},
      {L"%*c", {C(3), C('A')}, L"  A"},
  });
}

// Only a precision shortens a string; a width smaller than the text leaves it whole. The 0 flag
// pads strings with zeros as it does numbers.
TEST(CStringFormatTest, Strings) {
  expectFormats({
      {L"%5s", {S(L"abc")}, L"  abc"},
      {L"%-5s|", {S(L"abc")}, L"abc  |"},
      {L"%05s", {S(L"abc")}, L"00abc"},
      {L"%.2s", {S(L"abc")}, L"ab"},
      // A precision that cuts the text suppresses the width.
      {L"%10.2s", {S(L"abc")}, L"ab"},
      {L"%2s", {S(L"abc")}, L"abc"},
      {L"%.5s", {S(L"abc")}, L"abc"},
      {L"%S %ls", {S(L"a"), S(L"b")}, L"a b"},
      {L"%3s", {S(L"\u00e9")}, L"  \u00e9"},
  });
}

// Both push kinds carry a code point here, so I('A') fills "%c", and C('A') fills "%d" as 65.
TEST(CStringFormatTest, Characters) {
  expectFormats({
      {L"%c", {C('A')}, L"A"},
      {L"%3c", {C('A')}, L"  A"},
      {L"%-3c|", {C('A')}, L"A  |"},
      {L"%C", {C('B')}, L"B"},
      // Past ASCII the character takes the string path and keeps its value.
      {L"%c", {C(0xE9)}, L"\u00e9"},
      {L"%3c", {C(0x4E2D)}, L"  \u4e2d"},
      {L"%c", {C(0x1F600)}, L"\U0001F600"},
      // Integer and character pushes stand in for each other.
      {L"%c", {I('A')}, L"A"},
      {L"%d", {C('A')}, L"65"},
  });
  // U+0000 is a character of the field like any other: the width still counts.
  EXPECT_EQ(std::wstring(L"  \0|", 4), format(L"%3c|", {C(0)}));
  // The explicit length 4 keeps U+0000 in the expected string; built from the literal alone, it
  // would end before that character.
  EXPECT_EQ(std::wstring(L"\0  |", 4), format(L"%-3c|", {C(0)}));
}

// Unlike integers, doubles count the sign in the width: "%08.3f" with -3.5 gives eight characters,
// "-003.500". The largest unsigned 64-bit value has no exact double and rounds up to 2^64, hence
// the final 6 in its expected text.
TEST(CStringFormatTest, Doubles) {
  expectFormats(
      {
          {L"%5.2f", {D(3.14159)}, L" 3.14"},
          {L"%f", {D(1.5)}, L"1.500000"},
          {L"%-8.1f|", {D(-2.26)}, L"-2.3    |"},
          {L"%+.0f", {D(2.0)}, L"+2"},
          {L"%08.3f", {D(-3.5)}, L"-003.500"},
          {L"%g", {D(0.0001)}, L"0.0001"},
          {L"%g", {D(100000.0)}, L"100000"},
          {L"%G", {D(1e-10)}, L"1E-10"},
          {L"%.3e", {D(12345.678)}, L"1.235e+4"},
          {L"%E", {D(-0.5)}, L"-5.000000E-1"},
          {L"%#.0f", {D(3.0)}, L"3."},
          // Integers pushed into a floating-point field become doubles.
          {L"%.1f", {I(-2)}, L"-2.0"},
          {L"%.0f", {U(18446744073709551615ull)}, L"18446744073709551616"},
      },
      true);
}

// Fields wider than the fixed part of the buffer sizing print completely.
TEST(CStringFormatTest, LargeFieldsAreSizedToFit) {
  // The length is one sign, 309 digits before the point, and seven characters for the point with
  // the default six decimals.
  const std::wstring huge = format(L"%f", {D(-1e308)});
  EXPECT_EQ(1u + 309u + 7u, huge.size());
  // 1e308 has no exact double, so the comparison stops after sixteen digits, before the rounding
  // error shows.
  EXPECT_EQ(L"-1000000000000000", huge.substr(0, 17));
  EXPECT_EQ(L".000000", huge.substr(huge.size() - 7));
  EXPECT_EQ(500u, format(L"%500.300f", {D(1.0)}).size());
  EXPECT_EQ(std::wstring(L"1.") + std::wstring(400, L'0'), format(L"%.400f", {D(1.0)}));
  EXPECT_EQ(std::wstring(2999, L' ') + L"7", format(L"%3000d", {I(7)}));
  EXPECT_EQ(std::wstring(2000, L'0') + L"7", format(L"%.2001d", {I(7)}));
  EXPECT_EQ(std::wstring(999, L' ') + L"x", format(L"%1000c", {C('x')}));
  // The limit itself is still accepted as a width; the error table checks that one more is
  // refused.
  EXPECT_EQ(static_cast<size_t>(CStringFormat::kMaxFieldSize),
            format(L"%*d", {I(CStringFormat::kMaxFieldSize), I(1)}).size());
  // A buffer left from an earlier field that is just as large as the double's sizing
  // still holds the whole number.
  struct Reuse {
    const wchar_t* format;
    size_t numberLength;  // sign, 309 digits, and the point and fraction when any
  };
  // Each number is longer than the field printed before it: 335 characters after 330, 353 after
  // 330, and 310 after 307. Room for the first field alone would not hold the second.
  for (const Reuse& r : {Reuse{L"%330d|%.24f", 310 + 25}, Reuse{L"%330c|%.42f", 310 + 43},
                         Reuse{L"%307d|%.0f", 310}}) {
    SCOPED_TRACE(r.format);
    // The first push serves "%d" and "%c" alike. What it prints does not matter, since only the
    // text behind the bar is examined.
    const std::wstring both = format(r.format, {I('7'), D(-1.7976931348623157e308)});
    const std::wstring number = both.substr(both.find(L'|') + 1);
    EXPECT_EQ(r.numberLength, number.size());
    EXPECT_EQ(L"-17976931348623157", number.substr(0, 18));
  }
}

// The pushes in pushesBefore are expected to succeed; the error has to come from the constructor
// or from the failing push.
struct ErrorCase {
  const wchar_t* format;
  std::vector<Push> pushesBefore;
  // Null: the constructor throws.
  const Push* failing;
  // The method named in the error, which need not be the one called: a doInt() that runs into a
  // malformed next field reports goToNextFormatField, and pushString() reports doString.
  const char* method;
  const char* message;
};

// Builds the whole expected description. The message constants end with an opening quote, so the
// format text and a closing quote complete them.
std::wstring invalidArgText(const char* method, const char* message, const wchar_t* format) {
  std::string head =
      std::string("An invalid argument was passed to method '") + method + "' of '': " + message;
  // Copying char by char widens correctly because the head is plain ASCII.
  return std::wstring(head.begin(), head.end()) + format + L"'";
}

const char kTooManyFlags[] = "too many field flags specified in '";
const char kInvalid[] = "invalid format string in '";
const char kMismatch[] = "argument does not match the field's format specification for '";
const char kWidth[] = "expected integer value (field width) in '";
const char kPrecision[] = "expected integer value (field precision) in '";
const char kNext[] = "CStringFormat::goToNextFormatField";

// The constructor already parses up to the first field, so a malformed first field fails there,
// before any push. Later fields are parsed by the push that fills the one before.
TEST(CStringFormatTest, ErrorsNameTheMethodAndTheFormat) {
  const Push anInt = I(1);
  const Push aDouble = D(1.0);
  const Push aChar = C('A');
  const Push aString = S(L"s");
  const Push hugeWidth = I(CStringFormat::kMaxFieldSize + 1);
  // 2^31 does not fit a 32-bit signed integer. It has to be refused as too large, not wrapped into
  // a negative precision.
  const Push hugeUnsigned = U(2147483648u);
  // Both flag cases carry six flags. The width 4294967297 is 2^32 + 1, which would pass as 1 if
  // its digits were summed in 32 bits.
  const ErrorCase cases[] = {
      {L"%q", {}, nullptr, kNext, kInvalid},
      {L"abc%", {}, nullptr, kNext, kInvalid},
      {L"%5", {}, nullptr, kNext, kInvalid},
      {L"%------d", {}, nullptr, kNext, kTooManyFlags},
      {L"%+- #0-d", {}, nullptr, kNext, kTooManyFlags},
      {L"%I32d", {}, nullptr, kNext, kInvalid},
      {L"%I6d", {}, nullptr, kNext, kInvalid},
      {L"%lhd", {}, nullptr, kNext, kInvalid},
      {L"%llld", {}, nullptr, kNext, kInvalid},
      {L"%*5d", {}, nullptr, kNext, kInvalid},
      {L"%n", {}, nullptr, kNext, kInvalid},
      {L"%p", {}, nullptr, kNext, kInvalid},
      // Widths and precisions beyond the limit are invalid, not a huge allocation.
      {L"%1000001d", {}, nullptr, kNext, kInvalid},
      {L"%4294967297d", {}, nullptr, kNext, kInvalid},
      {L"%.99999999999999999999f", {}, nullptr, kNext, kInvalid},
      {L"%*d", {}, &hugeWidth, "CStringFormat::doInt", kInvalid},
      {L"%.*f", {}, &hugeUnsigned, "CStringFormat::doInt", kInvalid},
      {L"%d", {}, &aDouble, "CStringFormat::doDouble", kMismatch},
      {L"%s", {}, &aDouble, "CStringFormat::doDouble", kMismatch},
      {L"%s", {}, &anInt, "CStringFormat::doInt", kMismatch},
      {L"%d", {}, &aString, "CStringFormat::doString", kMismatch},
      {L"%c", {}, &aString, "CStringFormat::doString", kMismatch},
      {L"%s", {}, &aChar, "CStringFormat::doChar", kMismatch},
      {L"%f", {}, &aChar, "CStringFormat::doChar", kMismatch},
      {L"%*d", {}, &aDouble, "CStringFormat::doDouble", kWidth},
      {L"%*s", {}, &aString, "CStringFormat::doString", kWidth},
      {L"%.*f", {}, &aDouble, "CStringFormat::doDouble", kPrecision},
      {L"%.*s", {}, &aString, "CStringFormat::doString", kPrecision},
      // Past the last field nothing matches.
      {L"x%d", {I(1)}, &anInt, "CStringFormat::doInt", kMismatch},
      {L"none", {}, &aString, "CStringFormat::doString", kMismatch},
      {L"none", {}, &aDouble, "CStringFormat::doDouble", kMismatch},
      {L"none", {}, &aChar, "CStringFormat::doChar", kMismatch},
      // A bad second field is found by the push that fills the first.
      {L"%d%q", {}, &anInt, kNext, kInvalid},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(std::wstring(L"format \"") + c.format + L"\"");
    try {
      CStringFormat f{String(c.format)};
      for (const Push& p : c.pushesBefore) p.applyTo(f);
      // ASSERT, not EXPECT, because the next line dereferences the pointer. It ends the test when
      // the constructor accepted a format it should reject.
      ASSERT_NE(nullptr, c.failing) << "the constructor did not throw";
      c.failing->applyTo(f);
      ADD_FAILURE() << "no error";
    } catch (const ovra::CInvalidArgError& e) {
      EXPECT_EQ(invalidArgText(c.method, c.message, c.format), wide(e.getDescription()));
      EXPECT_EQ(L"Object error", wide(e.getTitle()));
    }
  }
}

// A refused push leaves its field waiting, so a matching push can still fill it.
TEST(CStringFormatTest, FailedPushChangesNothing) {
  CStringFormat f{String(L"a%db")};
  EXPECT_THROW(f.doDouble(1.0), ovra::CInvalidArgError);
  EXPECT_THROW(f.pushString(String(L"x")), ovra::CInvalidArgError);
  f.doInt(1, true);
  EXPECT_EQ(L"a1b", wide(f.getString()));

  CStringFormat star{String(L"%*d")};
  // The low 32 bits of 1 << 40 are zero, so narrowing before the range check would take it for a
  // width of 0. After the refusal the '*' still waits: 3 becomes the width and 7 the value.
  EXPECT_THROW(star.doInt(1LL << 40, true), ovra::CInvalidArgError);
  star.doInt(3, true);
  star.doInt(7, true);
  EXPECT_EQ(L"  7", wide(star.getString()));
}

// When the next field is malformed, the text before it stays and nothing is pending.
TEST(CStringFormatTest, BadNextFieldKeepsTheTextSoFar) {
  // The push of 5 is written and the x copied before "%q" is reached, so doInt() throws although
  // its own value was used. getString() then works, and a further push finds no field to fill.
  CStringFormat f{String(L"a%dx%qy")};
  EXPECT_THROW(f.doInt(5, true), ovra::CInvalidArgError);
  EXPECT_EQ(L"a5x", wide(f.getString()));
  EXPECT_THROW(f.doInt(6, true), ovra::CInvalidArgError);

  // Both stars are read before the invalid q. Had they stayed pending, getString() would throw an
  // invalid state instead of returning "1".
  CStringFormat starred{String(L"%d%*.*q")};
  EXPECT_THROW(starred.doInt(1, true), ovra::CInvalidArgError);
  EXPECT_EQ(L"1", wide(starred.getString()));
}

TEST(CStringFormatTest, TextBeforeEveryFieldIsFilledIsAnInvalidState) {
  const std::wstring expected =
      L"The object is in an invalid state (): CStringFormat: not all parameters have been "
      L"pushed in yet..";
  // The failed getString() does not disturb the object: the second push still completes the text.
  CStringFormat two{String(L"%d and %d")};
  two.doInt(1, true);
  try {
    two.getString();
    ADD_FAILURE() << "no error";
  } catch (const ovra::CInvalidObjectStateError& e) {
    EXPECT_EQ(expected, wide(e.getDescription()));
  }
  two.doInt(2, true);
  EXPECT_EQ(L"1 and 2", wide(two.getString()));

  // A '*' still waiting for its value counts as well.
  CStringFormat star{String(L"%*d")};
  // Two values are outstanding here, and after the push of 2, which becomes the width, the number
  // itself is still missing.
  EXPECT_THROW(star.getString(), ovra::CInvalidObjectStateError);
  star.doInt(2, true);
  EXPECT_THROW(star.getString(), ovra::CInvalidObjectStateError);
}

// pushString() returns the formatter, which allows chaining. toString(), called through the base
// interface, both fills its argument and returns the text.
TEST(CStringFormatTest, CountedUseAndToString) {
  ovra::P<CStringFormat> f = CStringFormat::create(String(L"[%s|%s]"));
  f->pushString(String(L"a")).pushString(String(L"b"));
  String text;
  const ovra::IBase& base = *f;
  EXPECT_EQ(L"[a|b]", wide(base.toString(text)));
  EXPECT_EQ(L"[a|b]", wide(text));
  // The result is UTF-16 text.
  EXPECT_EQ(ovra::kUTF16EncodingId, f->getString()->getEncodingId());
}

}  // namespace
