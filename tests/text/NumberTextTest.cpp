#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

#include "core/errors/CParseError.h"
#include "tests/support/StringConversions.h"
#include "text/NumberText.h"
#include "text/String.h"

namespace {

using ovra::String;
using testsupport::wide;

// The exponent without leading zeros: the runtime decides between two and three digits.
std::wstring shortExponent(std::wstring text) {
  size_t e = text.find_first_of(L"eE");
  if (e == std::wstring::npos) return text;
  size_t digits = e + 1;
  if (digits < text.size() && (text[digits] == L'+' || text[digits] == L'-')) ++digits;
  while (digits + 1 < text.size() && text[digits] == L'0') text.erase(digits, 1);
  return text;
}

template <class F>
void expectParseError(const wchar_t* text, const char* description, F&& parse) {
  SCOPED_TRACE(std::wstring(L"text \"") + text + L"\"");
  try {
    parse(String(text));
    ADD_FAILURE() << "no error";
  } catch (const ovra::CParseError& e) {
    EXPECT_STREQ(description, e.what());
    EXPECT_EQ(L"Parse error", wide(e.getTitle()));
  }
}

const char kIntegerError[] = "Error parsing integer.";
const char kDoubleError[] = "Error parsing floating point value.";

TEST(NumberTextTest, IntegersToText) {
  EXPECT_EQ(L"0", wide(ovra::intToString(0)));
  EXPECT_EQ(L"-17", wide(ovra::intToString(-17)));
  EXPECT_EQ(L"2147483647", wide(ovra::intToString(2147483647)));
  EXPECT_EQ(L"-2147483648", wide(ovra::intToString(-2147483647 - 1)));
  EXPECT_EQ(ovra::kUTF16EncodingId, ovra::intToString(5)->getEncodingId());

  EXPECT_EQ(L"0", wide(ovra::int64ToString(0)));
  EXPECT_EQ(L"9223372036854775807", wide(ovra::int64ToString(9223372036854775807ll)));
  EXPECT_EQ(L"-9223372036854775808", wide(ovra::int64ToString(-9223372036854775807ll - 1)));
}

TEST(NumberTextTest, DoublesToTextAndBack) {
  EXPECT_EQ(L"0.1", wide(ovra::doubleToString(0.1)));
  EXPECT_EQ(L"100000", wide(ovra::doubleToString(100000.0)));
  EXPECT_EQ(L"1.23457e+6", shortExponent(wide(ovra::doubleToString(1234567.0))));
  EXPECT_EQ(L"1e-5", shortExponent(wide(ovra::doubleToString(0.00001))));
  EXPECT_EQ(L"-2.5", wide(ovra::doubleToString(-2.5)));
  EXPECT_EQ(L"0", wide(ovra::doubleToString(0.0)));
  // The text of the largest and smallest magnitudes still fits and reads back.
  for (double value : {1234567.0, -1.7976931348623157e308, 2.2250738585072014e-308, 0.1, -3.0}) {
    String text = ovra::doubleToString(value);
    SCOPED_TRACE(wide(text));
    const double back = ovra::parseDouble(text);
    EXPECT_NEAR(value, back, std::abs(value) * 1e-5);
  }
}

// The texts of the values without digits read back as what wrote them.
TEST(NumberTextTest, InfinitiesAndNaNToTextAndBack) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(L"inf", wide(ovra::doubleToString(infinity)));
  EXPECT_EQ(L"-inf", wide(ovra::doubleToString(-infinity)));
  EXPECT_EQ(L"nan", wide(ovra::doubleToString(nan)));
  EXPECT_EQ(L"nan", wide(ovra::doubleToString(-nan))) << "a NaN's sign means nothing";

  EXPECT_EQ(infinity, ovra::parseDouble(ovra::doubleToString(infinity)));
  EXPECT_EQ(-infinity, ovra::parseDouble(ovra::doubleToString(-infinity)));
  EXPECT_TRUE(std::isnan(ovra::parseDouble(ovra::doubleToString(nan))));
  EXPECT_EQ(infinity, ovra::parseDouble(String(L"+inf")));
  EXPECT_EQ(-infinity, ovra::parseDouble(String::copyOfUTF8("-inf")));

  int used = -1;
  EXPECT_EQ(infinity, ovra::scanDouble(String(L"inf, more"), &used));
  EXPECT_EQ(3, used);
  EXPECT_EQ(-infinity, ovra::scanDouble(String(L"-infinity"), &used));
  EXPECT_EQ(4, used);
  EXPECT_TRUE(std::isnan(ovra::scanDouble(String(L"nan!"), &used)));
  EXPECT_EQ(3, used);
}

TEST(NumberTextTest, ParseIntegers) {
  EXPECT_EQ(-17, ovra::parseInt(String(L"-17"), 10));
  EXPECT_EQ(17, ovra::parseInt(String(L"+17"), 10));
  EXPECT_EQ(0, ovra::parseInt(String(L"-0"), 10));
  EXPECT_EQ(-2147483647 - 1, ovra::parseInt(String(L"-2147483648"), 10));
  // Overflow wraps.
  EXPECT_EQ(-1, ovra::parseInt(String(L"4294967295"), 10));
  EXPECT_EQ(0u, ovra::parseUInt(String(L"4294967296"), 10));
  EXPECT_EQ(255u, ovra::parseUInt(String(L"ff"), 16));
  EXPECT_EQ(255u, ovra::parseUInt(String(L"FF"), 16));
  EXPECT_EQ(35u, ovra::parseUInt(String(L"z"), 36));
  EXPECT_EQ(511u, ovra::parseUInt(String(L"777"), 8));
  EXPECT_EQ(5u, ovra::parseUInt(String(L"101"), 2));
  EXPECT_EQ(0u, ovra::parseUInt(String(L"0000"), 1));
  EXPECT_EQ(18446744073709551615ull, ovra::parseUInt64(String(L"18446744073709551615"), 10));
  EXPECT_EQ(0ull, ovra::parseUInt64(String(L"18446744073709551616"), 10));
  EXPECT_EQ(-9223372036854775807ll - 1, ovra::parseInt64(String(L"-9223372036854775808"), 10));
  EXPECT_EQ(-255ll, ovra::parseInt64(String(L"-Ff"), 16));
  // Any encoding, and the default radix.
  EXPECT_EQ(42, ovra::parseInt(String("42")));
  EXPECT_EQ(42u, ovra::parseUInt(String::copyOfUTF8("42")));
}

TEST(NumberTextTest, ParseIntegerFailures) {
  auto parseUInt = [](int radix) {
    return [radix](const String& t) { ovra::parseUInt(t, radix); };
  };
  auto parseInt = [](const String& t) { ovra::parseInt(t, 10); };
  auto parseInt64 = [](const String& t) { ovra::parseInt64(t, 10); };
  auto parseUInt64 = [](const String& t) { ovra::parseUInt64(t, 16); };
  expectParseError(L"", kIntegerError, parseUInt(10));
  expectParseError(L"-", kIntegerError, parseInt);
  expectParseError(L"+", kIntegerError, parseInt64);
  expectParseError(L" 5", kIntegerError, parseInt);
  expectParseError(L"5 ", kIntegerError, parseInt);
  expectParseError(L"--5", kIntegerError, parseInt);
  expectParseError(L"1.0", kIntegerError, parseInt64);
  // The scan stops at the '2' after one digit: one character of two used.
  expectParseError(L"12", kIntegerError, parseUInt(2));
  // Unsigned texts take no sign.
  expectParseError(L"-5", kIntegerError, parseUInt(10));
  expectParseError(L"+5", kIntegerError, parseUInt64);
  expectParseError(L"fg", kIntegerError, parseUInt64);
  // A radix below 1 accepts no digit.
  expectParseError(L"0", kIntegerError, parseUInt(0));
  expectParseError(L"5", kIntegerError, parseUInt(-3));
  expectParseError(L"\u0665", kIntegerError, parseUInt(10));
  EXPECT_THROW(ovra::parseInt(String(String::Null()), 10), ovra::CParseError);
}

TEST(NumberTextTest, ScanReportsTheLeadingNumber) {
  int used = -1;
  EXPECT_EQ(-12, ovra::scanInt(String(L"-12abc"), &used, 10));
  EXPECT_EQ(3, used);
  EXPECT_EQ(255u, ovra::scanUInt(String(L"ffz"), &used, 16));
  EXPECT_EQ(2, used);
  EXPECT_EQ(7ull, ovra::scanUInt64(String(L"7 days"), &used, 10));
  EXPECT_EQ(1, used);
  EXPECT_EQ(5ll, ovra::scanInt64(String(L"+5-"), &used, 10));
  EXPECT_EQ(2, used);
  EXPECT_EQ(9, ovra::scanInt(String(L"9"), nullptr, 10));
  EXPECT_DOUBLE_EQ(2.5, ovra::scanDouble(String(L"2.5kg"), &used));
  EXPECT_EQ(3, used);
  EXPECT_DOUBLE_EQ(-1e3, ovra::scanDouble(String(L"-1e3, more"), &used));
  EXPECT_EQ(4, used);
  EXPECT_DOUBLE_EQ(4.0, ovra::scanDouble(String(L"4"), nullptr));
  // A character that the code page cannot hold ends the number rather than vanishing.
  EXPECT_DOUBLE_EQ(12.0, ovra::scanDouble(String(L"12\u4e0034"), &used));
  EXPECT_EQ(2, used);
  EXPECT_THROW(ovra::scanDouble(String(L"\u4e001"), &used), ovra::CParseError);
  // A failed scan leaves the count alone.
  used = 77;
  EXPECT_THROW(ovra::scanUInt(String(L"x"), &used, 10), ovra::CParseError);
  EXPECT_EQ(77, used);
}

TEST(NumberTextTest, ParseDoubles) {
  struct Case {
    const wchar_t* text;
    double value;
  };
  const Case cases[] = {
      {L"1.5", 1.5},
      {L".5", 0.5},
      {L"5.", 5.0},
      {L"5", 5.0},
      {L"-2e3", -2000},
      {L"1.5d2", 150},
      {L"1.5D2", 150},
      {L"2.5E-1", 0.25},
      {L"+3", 3.0},
      {L"-0.125", -0.125},
      {L"1e+2", 100},
      {L"007", 7.0},
      {L"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(c.value, ovra::parseDouble(String(c.text)));
    EXPECT_DOUBLE_EQ(c.value, ovra::parseDouble(String::copyOfUTF8(
                                  std::string(c.text, c.text + wcslen(c.text)).c_str())));
  }
}

TEST(NumberTextTest, ParseDoubleFailures) {
  auto parse = [](const String& t) { ovra::parseDouble(t); };
  for (const wchar_t* text :
       {L" 1",       L"\t1",  L"",     L".",    L"1x",   L"-",      L"+.",
        L"e5",       L"1.5 ", L"1..2", L"0x10", L"1,5",  L"\u00bd", L"in",
        L"infinity", L"INF",  L"-nan", L"na",   L"nan0", L"inf.5",  L"infe2"}) {
    expectParseError(text, kDoubleError, parse);
  }
  EXPECT_THROW(ovra::parseDouble(String(String::Null())), ovra::CParseError);
}

}  // namespace
