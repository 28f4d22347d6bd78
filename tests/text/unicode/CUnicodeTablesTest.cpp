/*
 * Unpacks the compressed case tables and looks up single code points in both directions, then
 * gives the unpacker small hand-made data, good and bad. The tables are static state of
 * CUnicodeTables, shared by the whole program, so each test unpacks what it needs before it looks
 * anything up, and the fixture puts the built-in data back afterwards. A failed unpack must leave
 * the tables cleared, and cleared tables map a value to itself.
 */
#include "text/unicode/CUnicodeTables.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/unicode/UnicodeCaseData.h"

namespace {

using ovra::CUnicodeTables;

// The result goes back to the caller instead of being asserted here, so that ASSERT_TRUE ends the
// calling test itself. The lower-case pages go before the upper-case ones.
bool unpackBuiltIn() {
  return CUnicodeTables::unpack(ovra::unicodeCaseCharCount, ovra::unicodeCaseDeltas,
                                ovra::unicodeCaseDeltasLength, ovra::unicodeLowerCasePages,
                                ovra::unicodeLowerCasePagesLength, ovra::unicodeUpperCasePages,
                                ovra::unicodeUpperCasePagesLength, ovra::unicodeCaseBlockCount);
}

class CUnicodeTablesTest : public ::testing::Test {
protected:
  // Leave the built-in tables in place for whatever runs next in this program.
  void TearDown() override { ASSERT_TRUE(unpackBuiltIn()); }
};

struct Mapping {
  unsigned int from;
  unsigned int to;
};

TEST_F(CUnicodeTablesTest, BuiltInDataCoversUnicode4) {
  ASSERT_TRUE(unpackBuiltIn());
  // The count is one more than the highest code point covered, so 0x2FA1D is the last value that
  // is looked up.
  EXPECT_EQ(0x2FA1E, CUnicodeTables::getCharCount());
}

TEST_F(CUnicodeTablesTest, LowerCaseMapping) {
  ASSERT_TRUE(unpackBuiltIn());
  // 0x1C5 is a title-case letter, which goes to 0x1C6 here and to 0x1C4 in the upper-case test.
  // 0x10400 needs more than 16 bits. 0x61 and 0xDF are lower case already and stay.
  const Mapping cases[] = {
      {0x41, 0x61},
      {0xC0, 0xE0},
      {0x130, 0x69},
      {0x1C5, 0x1C6},
      {0x2126, 0x3C9},
      {0x212A, 0x6B},
      {0x2160, 0x2170},
      {0xFF21, 0xFF41},
      {0x10400, 0x10428},
      {0x61, 0x61},
      {0xDF, 0xDF},
      {0x24B6, 0x24D0},
      // Added after Unicode 4.0, so absent.
      {0x1E9E, 0x1E9E},
      {0x10A0, 0x10A0},
      {0x04C0, 0x04C0},
      {0x023A, 0x023A},
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(m.to, CUnicodeTables::toLower(m.from)) << std::hex << "U+" << m.from;
  }
}

TEST_F(CUnicodeTablesTest, UpperCaseMapping) {
  ASSERT_TRUE(unpackBuiltIn());
  // Upper and lower case are no inverses: 0x131 goes to 0x49, whose lower case is 0x69. 0xDF stays
  // because its upper case is two letters, which a mapping to one code point cannot give.
  const Mapping cases[] = {
      {0x61, 0x41},
      {0xFF, 0x178},
      {0xB5, 0x39C},
      {0x131, 0x49},
      {0x17F, 0x53},
      {0x1C5, 0x1C4},
      {0x3C2, 0x3A3},
      {0xFF41, 0xFF21},
      {0xDF, 0xDF},
      {0x10428, 0x10400},
      {0x1FBE, 0x399},
      {0x345, 0x399},
      // Added after Unicode 4.0, so absent.
      {0x1E9E, 0x1E9E},
      {0x180, 0x180},
      {0x10D0, 0x10D0},
      {0x250, 0x250},
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(m.to, CUnicodeTables::toUpper(m.from)) << std::hex << "U+" << m.from;
  }
}

TEST_F(CUnicodeTablesTest, ValuesOutsideTheTablesMapToThemselves) {
  ASSERT_TRUE(unpackBuiltIn());
  // The first value is the last one inside the tables, the second the first one outside. The last
  // two would be negative as signed numbers, so a signed comparison with the count would let them
  // through as an index.
  for (unsigned int c : {0x2FA1Du, 0x2FA1Eu, 0x10FFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(c, CUnicodeTables::toLower(c));
    EXPECT_EQ(c, CUnicodeTables::toUpper(c));
  }
}

TEST_F(CUnicodeTablesTest, ClearedTablesMapEverythingToItself) {
  ASSERT_TRUE(unpackBuiltIn());
  CUnicodeTables::clear();
  EXPECT_EQ(0, CUnicodeTables::getCharCount());
  EXPECT_EQ(0x41u, CUnicodeTables::toLower(0x41));
  EXPECT_EQ(0x61u, CUnicodeTables::toUpper(0x61));
}

// Packed data for two code points and one block beyond the zero block; both mappings
// use block 1 for page 0.
struct Packed {
  std::vector<unsigned char> deltas;
  // One value for each page of code points, the number of the block that holds its deltas. Two
  // code points need a single page.
  std::vector<unsigned char> pages;
  // The block count includes the zero block. The same page bytes are passed for both mappings, so
  // toLower(0) and toUpper(1) read neighbouring entries of one block.
  bool unpack(int blocks = 2) const {
    return CUnicodeTables::unpack(2, deltas.data(), static_cast<int>(deltas.size()), pages.data(),
                                  static_cast<int>(pages.size()), pages.data(),
                                  static_cast<int>(pages.size()), blocks);
  }
};

TEST_F(CUnicodeTablesTest, PackedRunsAndSignedValues) {
  // Block 0: a two-byte header for 512 zeros. Block 1: 0x7FFF (-1) and 0x0005 without
  // headers, then a two-byte header for 510 values of 0x4000 (-16384).
  Packed p{{0x81, 0xBF, 0x00, 0x00,  //
            0x7F, 0xFF, 0x00, 0x05,  //
            0x81, 0xBD, 0x40, 0x00},
           {0xC0, 0x01}};  // an 8-bit value with a one-byte header
  // Without its top bit the header 0x81BF is 447, which is 65 less than its 512 values; 0x81BD is
  // 445 for 510. The two single values and the run of 510 fill block 1 exactly.
  ASSERT_TRUE(p.unpack());
  EXPECT_EQ(0xFFFFFFFFu, CUnicodeTables::toLower(0));  // 0 + (-1)
  EXPECT_EQ(6u, CUnicodeTables::toUpper(1));
  EXPECT_EQ(2u, CUnicodeTables::toLower(2));  // beyond the character count
  // The rest of block 1 holds the most negative 15-bit value.
  ASSERT_TRUE(CUnicodeTables::unpack(3, p.deltas.data(), static_cast<int>(p.deltas.size()),
                                     p.pages.data(), static_cast<int>(p.pages.size()),
                                     p.pages.data(), static_cast<int>(p.pages.size()), 2));
  // The sum is -16382, which wraps to 0xFFFFC002 as an unsigned value.
  EXPECT_EQ(static_cast<unsigned int>(2 - 16384), CUnicodeTables::toLower(2));
}

TEST_F(CUnicodeTablesTest, MalformedDataLeavesTablesCleared) {
  // These deltas unpack in the test above, so the cases that use them can fail only through their
  // pages.
  const std::vector<unsigned char> goodDeltas = {0x81, 0xBF, 0x00, 0x00, 0x7F, 0xFF,
                                                 0x00, 0x05, 0x81, 0xBD, 0x40, 0x00};
  struct Case {
    const char* what;
    Packed packed;
    int blocks;
  };
  // Two blocks need 1024 values: the first case has 512 of them, and the run in the second would
  // pass the end. A second page value is one too many for two code points, and page value 2 is
  // refused where only blocks 0 and 1 exist.
  const Case cases[] = {
      {"too few values", {{0x81, 0xBF, 0x00, 0x00}, {0x01}}, 2},
      {"a run past the count", {{0x84, 0x00, 0x00, 0x00}, {0x01}}, 2},
      {"values after the count", {goodDeltas, {0x01, 0x01}}, 2},
      {"a two-byte header cut short", {goodDeltas, {0x80}}, 2},
      {"a value cut short",
       {{0x81, 0xBF, 0x00, 0x00, 0x7F, 0xFF, 0x00, 0x05, 0x81, 0xBD, 0x40}, {0x01}},
       2},
      {"a page naming a missing block", {goodDeltas, {0x02}}, 2},
  };
  for (const Case& c : cases) {
    // Filled tables before each case show that the failed unpack itself cleared them, not the case
    // before.
    ASSERT_TRUE(unpackBuiltIn());
    EXPECT_FALSE(c.packed.unpack(c.blocks)) << c.what;
    EXPECT_EQ(0, CUnicodeTables::getCharCount()) << c.what;
    EXPECT_EQ(0x41u, CUnicodeTables::toLower(0x41)) << c.what;
  }
}

}  // namespace
