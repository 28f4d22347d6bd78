/*
 * Checks how a converter turns 64-bit values into text over a caller-chosen alphabet and maps a
 * character back to its digit value. The alphabet's length is the base and a character's position
 * is its value, so the cases pick short alphabets whose results can be worked out by hand. Refused
 * characters and alphabets surface as CInvalidArgError, whose text is checked as well as its type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/errors/CInvalidArgError.h"
#include "core/numbers/CNumericBaseConverter.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace {

using ovra::CNumericBaseConverter;
using ovra::String;
using testsupport::wide;

TEST(CNumericBaseConverterTest, WritesValuesInTheAlphabet) {
  CNumericBaseConverter xyz("xyz");
  EXPECT_EQ(3, xyz.getBase());
  // Zero is the character 0 itself, not the alphabet's first digit.
  EXPECT_EQ(L"0", wide(xyz.toText(0)));
  EXPECT_EQ(L"y", wide(xyz.toText(1)));
  // 5 is 1*3 + 2, so the digits at positions 1 and 2 come out, most significant first; 9 is 1*9
  // and gives y followed by two x.
  EXPECT_EQ(L"yz", wide(xyz.toText(5)));
  EXPECT_EQ(L"yxx", wide(xyz.toText(9)));

  CNumericBaseConverter binary("01");
  // All 64 bits set needs 64 digits, the longest text possible, since 2 is the smallest base
  // accepted.
  EXPECT_EQ(std::wstring(64, L'1'), wide(binary.toText(UINT64_MAX)));
  EXPECT_EQ(L"1" + std::wstring(63, L'0'), wide(binary.toText(1ull << 63)));

  CNumericBaseConverter hex("0123456789abcdef");
  EXPECT_EQ(L"ffffffffffffffff", wide(hex.toText(UINT64_MAX)));
  EXPECT_EQ(L"deadbeef", wide(hex.toText(0xDEADBEEFull)));
}

TEST(CNumericBaseConverterTest, DigitValues) {
  CNumericBaseConverter xyz("xyz");
  EXPECT_EQ(0, xyz.digitValue('x'));
  EXPECT_EQ(2, xyz.digitValue('z'));
  // A repeated digit has the value of its first place; letter case counts.
  CNumericBaseConverter twice("abcab");
  // The base counts repeats too: five characters, though only three differ.
  EXPECT_EQ(5, twice.getBase());
  EXPECT_EQ(0, twice.digitValue('a'));
  EXPECT_EQ(1, twice.digitValue('b'));
  EXPECT_THROW(twice.digitValue('A'), ovra::CInvalidArgError);
  // The terminator is no digit.
  EXPECT_THROW(twice.digitValue('\0'), ovra::CInvalidArgError);
}

TEST(CNumericBaseConverterTest, UnknownDigitNamesTheCharacterAndTheBase) {
  CNumericBaseConverter xyz("xyz");
  try {
    xyz.digitValue('a');
    ADD_FAILURE() << "no error";
  } catch (const ovra::CInvalidArgError& e) {
    EXPECT_EQ(
        L"An invalid argument was passed to method 'unspecified method' of '': "
        L"Character 'a' unsupported or not value of base '3'",
        wide(e.getDescription()));
  }
}

// With fewer than two digits no value but 0 could ever be written.
TEST(CNumericBaseConverterTest, RefusesAlphabetsWithoutABase) {
  for (const char* digits : {"", "0", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(digits ? digits : "(null)");
    try {
      CNumericBaseConverter converter(digits);
      ADD_FAILURE() << "no error";
    } catch (const ovra::CInvalidArgError& e) {
      EXPECT_NE(std::wstring::npos,
                wide(e.getDescription()).find(L"CNumericBaseConverter::CNumericBaseConverter"));
    }
  }
  EXPECT_THROW(CNumericBaseConverter::create("1"), ovra::CInvalidArgError);
  EXPECT_EQ(2, CNumericBaseConverter::create("ab")->getBase());
}

}  // namespace
