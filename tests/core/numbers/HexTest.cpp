/*
 * Exercises both directions between raw bytes and hex text. Writing yields two lower-case digits
 * per byte; reading accepts either case and stores into a caller's memory block at a byte offset,
 * setting the block's size to the offset plus one byte per full pair. Several cases reuse one
 * block, so their results also show that earlier contents do not linger. Bad arguments raise
 * CInvalidArgError, bad characters CParseError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/CParseError.h"
#include "core/memory/CMemoryBlock.h"
#include "core/numbers/Hex.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace {

using ovra::CMemoryBlock;
using ovra::P;
using ovra::String;
using testsupport::wide;

std::vector<unsigned char> bytesOf(const CMemoryBlock& block) {
  const unsigned char* data = block.getData();
  return std::vector<unsigned char>(data, data + block.getSize());
}

TEST(HexTest, BytesToHex) {
  const unsigned char bytes[] = {0x00, 0x9F, 0xAB};
  EXPECT_EQ(L"009fab", wide(ovra::bytesToHex(bytes, 3)));
  EXPECT_EQ(L"", wide(ovra::bytesToHex(bytes, 0)));
  EXPECT_FALSE(ovra::bytesToHex(bytes, 0)->isNull());
  EXPECT_THROW(ovra::bytesToHex(bytes, -1), ovra::CInvalidArgError);
}

TEST(HexTest, HexToBytes) {
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  ovra::hexToBytes(String(L"009FaB"), block.get(), 0);
  EXPECT_EQ((std::vector<unsigned char>{0x00, 0x9F, 0xAB}), bytesOf(*block));

  // A last digit without a partner is ignored.
  ovra::hexToBytes(String(L"abc"), block.get(), 0);
  EXPECT_EQ((std::vector<unsigned char>{0xAB}), bytesOf(*block));

  ovra::hexToBytes(String(L""), block.get(), 0);
  EXPECT_EQ(0, block->getSize());
}

TEST(HexTest, HexToBytesAtAnOffset) {
  P<CMemoryBlock> block = CMemoryBlock::create(10);
  block->fill(0x11);
  ovra::hexToBytes(String(L"a0b1"), block.get(), 4);
  // Offset 4 plus two bytes makes 6, so the block shrinks from 10; the four filler bytes before
  // the offset stay.
  EXPECT_EQ((std::vector<unsigned char>{0x11, 0x11, 0x11, 0x11, 0xA0, 0xB1}), bytesOf(*block));

  // Offsets that would place the bytes outside the block are refused before it changes.
  EXPECT_THROW(ovra::hexToBytes(String(L"a0"), block.get(), -1), ovra::CInvalidArgError);
  // Two bytes at this offset would end at INT32_MAX + 1, past what a 32-bit size can hold.
  EXPECT_THROW(ovra::hexToBytes(String(L"a0b1"), block.get(), INT32_MAX - 1),
               ovra::CInvalidArgError);
  EXPECT_EQ(6, block->getSize());
  // An offset equal to the size is allowed and appends: the block grows from 6 to 7 bytes.
  ovra::hexToBytes(String(L"c2"), block.get(), 6);
  EXPECT_EQ(0xC2, block->getData()[6]);
}

TEST(HexTest, RoundTripOfEveryByte) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<unsigned char>(i));
  String hex = ovra::bytesToHex(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(512, hex->length());
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  ovra::hexToBytes(hex, block.get(), 0);
  EXPECT_EQ(bytes, bytesOf(*block));
  // Upper-case UTF-16 text reads the same.
  std::wstring upper = wide(hex);
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  ovra::hexToBytes(String(upper.c_str()), block.get(), 0);
  EXPECT_EQ(bytes, bytesOf(*block));
}

TEST(HexTest, NonDigitsFailAfterThePairsBeforeThem) {
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  for (const wchar_t* text : {L"0g", L"g0", L"12 4", L"-1", L"\u0661\u0662"}) {
    SCOPED_TRACE(text);
    try {
      ovra::hexToBytes(String(text), block.get(), 0);
      ADD_FAILURE() << "no error";
    } catch (const ovra::CParseError& e) {
      EXPECT_STREQ("Error parsing hex data.", e.what());
      EXPECT_EQ(L"Parse error", wide(e.getTitle()));
    }
  }
  // Emptied first, so the size seen below can only come from the failing call.
  block->setSize(0);
  EXPECT_THROW(ovra::hexToBytes(String(L"a1b2zz c3"), block.get(), 0), ovra::CParseError);
  // Nine characters make four full pairs, and the block is sized for all four although parsing
  // stops at zz; only the first two bytes hold parsed values.
  ASSERT_EQ(4, block->getSize());
  EXPECT_EQ(0xA1, block->getData()[0]);
  EXPECT_EQ(0xB2, block->getData()[1]);
}

}  // namespace
