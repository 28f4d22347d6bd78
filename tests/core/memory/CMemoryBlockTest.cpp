#include "core/memory/CMemoryBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CError.h"
#include "tests/support/ByteStream.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"

namespace ovra {
namespace {

using testsupport::CByteStream;
using testsupport::CCounted;
using testsupport::LifeCounter;

P<IMemoryBlock> blockOf(const std::string& bytes) {
  return P<IMemoryBlock>::adopt(new CMemoryBlock(static_cast<int32_t>(bytes.size()), bytes.data()));
}

std::string bytesOf(const IMemoryBlock& block) {
  return std::string(reinterpret_cast<const char*>(block.getData()),
                     static_cast<size_t>(block.getSize()));
}

TEST(CMemoryBlockTest, AnEmptyBlockHasNoBuffer) {
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  EXPECT_EQ(block->getData(), nullptr);
  EXPECT_EQ(block->getCapacity(), 0);
  EXPECT_EQ(block->getSize(), 0);
}

TEST(CMemoryBlockTest, SizeAndCapacityGrowExactlyAndShrinkOnlyOnReallocate) {
  P<IMemoryBlock> block = blockOf("abcd");
  block->setSize(2);
  EXPECT_EQ(block->getCapacity(), 4);
  block->setSize(4);
  EXPECT_EQ(bytesOf(*block), "abcd") << "shrinking the size must keep the bytes";

  block->setSize(10);
  EXPECT_EQ(block->getCapacity(), 10);
  EXPECT_EQ(bytesOf(*block).substr(0, 4), "abcd");

  block->reserve(6);
  EXPECT_EQ(block->getCapacity(), 10);
  block->reallocate(3);
  EXPECT_EQ(block->getCapacity(), 3);
  EXPECT_EQ(bytesOf(*block), "abc");
}

TEST(CMemoryBlockTest, CompareOrdersBySizeFirstThenUnsignedBytes) {
  struct Case {
    std::string a, b;
    int expected;
  } cases[] = {
      {"abc", "abcde", -2},  // the size difference, whatever the bytes
      {"zzzzz", "abc", 2},  {"\x80", "\x7F", 1}, {"ab\x7F", "ab\x80", -1},
      {"same", "same", 0},  {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blockOf(c.a)->compare(*blockOf(c.b)), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(CMemoryBlockTest, StartsWith) {
  P<IMemoryBlock> block = blockOf("abc");
  EXPECT_TRUE(block->startsWith(*blockOf("")));
  EXPECT_TRUE(block->startsWith(*blockOf("ab")));
  EXPECT_TRUE(block->startsWith(*blockOf("abc")));
  EXPECT_FALSE(block->startsWith(*blockOf("abcd")));
  EXPECT_FALSE(block->startsWith(*blockOf("ac")));
}

TEST(CMemoryBlockTest, RemoveFillAppendAssign) {
  P<IMemoryBlock> block = blockOf("ABCDE");
  block->remove(1, 2);
  EXPECT_EQ(bytesOf(*block), "ADE");

  block = blockOf("abcdefgh");
  block->setSize(4);
  block->fill('x');
  block->setSize(8);
  EXPECT_EQ(bytesOf(*block), "xxxxefgh") << "fill must stop at the size";

  block->append("12", 2);
  EXPECT_EQ(bytesOf(*block), "xxxxefgh12");
  block->assign("yz", 2);
  EXPECT_EQ(bytesOf(*block), "yz");
}

TEST(CMemoryBlockTest, AppendAndAssignFromTheBlocksOwnBytes) {
  // Growing frees the old buffer while the source still points into it.
  P<IMemoryBlock> block = blockOf("abcd");
  ASSERT_EQ(block->getCapacity(), 4);
  block->append(block->getData() + 1, 3);
  EXPECT_EQ(bytesOf(*block), "abcdbcd");

  // Large enough that the heap gives the old buffer back to the system when it is freed:
  // a read from it then faults instead of finding the old bytes by chance.
  std::string large(1 << 20, 'q');
  large[0] = 'a';
  block = blockOf(large);
  block->append(block->getData(), 1 << 20);
  EXPECT_EQ(bytesOf(*block), large + large);

  block = blockOf("abcdef");
  block->assign(block->getData() + 2, 3);
  EXPECT_EQ(bytesOf(*block), "cde");
  block = blockOf("abcdef");
  block->reserve(12);
  block->append(block->getData(), 6);
  EXPECT_EQ(bytesOf(*block), "abcdefabcdef");
}

TEST(CMemoryBlockTest, AnAttachedBlockNeverWritesIntoWhatItBorrows) {
  // One fresh borrowed buffer per operation; the block must copy it before writing.
  struct Case {
    const char* name;
    void (*change)(IMemoryBlock& block);
    const char* expected;
  };
  const Case cases[] = {
      {"fill", [](IMemoryBlock& b) { b.fill('z'); }, "zzzzzz"},
      {"remove", [](IMemoryBlock& b) { b.remove(1, 2); }, "adef"},
      {"assign", [](IMemoryBlock& b) { b.assign("xy", 2); }, "xy"},
      {"assign own bytes", [](IMemoryBlock& b) { b.assign(b.getData() + 3, 2); }, "de"},
      {"append", [](IMemoryBlock& b) { b.append("g", 1); }, "abcdefg"},
      {"append after shrink",
       [](IMemoryBlock& b) {
         b.setSize(2);
         b.append("!", 1);
       },
       "ab!"},
      {"append own bytes", [](IMemoryBlock& b) { b.append(b.getData(), 2); }, "abcdefab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char borrowed[] = "abcdef";
    // An attached block keeps its owner only while it borrows.
    LifeCounter lives;
    P<CCounted> owner = CCounted::create(&lives);
    P<CMemoryBlock> block = CMemoryBlock::attach(borrowed, 6, owner.get());
    EXPECT_FALSE(block->ownsBuffer());
    EXPECT_EQ(block->getData(), reinterpret_cast<unsigned char*>(borrowed));
    owner.reset();
    EXPECT_EQ(lives.destroyed(), 0) << "the block does not keep its owner";

    c.change(*block);
    EXPECT_EQ(bytesOf(*block), c.expected);
    EXPECT_STREQ(borrowed, "abcdef") << "the borrowed bytes were written";
    EXPECT_TRUE(block->ownsBuffer());
    EXPECT_EQ(lives.destroyed(), 1) << "the owner outlives the borrowing";
  }
}

TEST(CMemoryBlockTest, SerializedFormIsTheSizeThenTheBytes) {
  P<CByteStream> stream = P<CByteStream>::adopt(new CByteStream());
  blockOf("wxyz")->serialize(*stream);
  const std::vector<unsigned char> expected = {4, 0, 0, 0, 'w', 'x', 'y', 'z'};
  EXPECT_EQ(stream->bytes, expected);

  P<IMemoryBlock> copy = blockOf("something longer");
  EXPECT_TRUE(copy->deserialize(*stream));
  EXPECT_EQ(bytesOf(*copy), "wxyz");

  P<CByteStream> empty = P<CByteStream>::adopt(new CByteStream());
  CMemoryBlock::create(0)->serialize(*empty);
  EXPECT_EQ(empty->bytes.size(), 4u);
  P<IMemoryBlock> none = blockOf("abc");
  EXPECT_TRUE(none->deserialize(*empty));
  EXPECT_EQ(none->getSize(), 0);
}

TEST(CMemoryBlockTest, DeserializeOfALargeBlockReadsItAll) {
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  P<CByteStream> stream = P<CByteStream>::adopt(new CByteStream());
  blockOf(big)->serialize(*stream);
  P<CMemoryBlock> copy = CMemoryBlock::create(0);
  EXPECT_TRUE(copy->deserialize(*stream));
  EXPECT_EQ(bytesOf(*copy), big);
  EXPECT_EQ(copy->getCapacity(), 300000);
}

TEST(CMemoryBlockTest, DeserializeRefusesANegativeSize) {
  P<CByteStream> stream = P<CByteStream>::adopt(new CByteStream());
  stream->writeInt32(-5);
  P<IMemoryBlock> block = blockOf("keep");
  EXPECT_THROW(block->deserialize(*stream), CError);
}

TEST(CMemoryBlockTest, DeserializeDoesNotTrustAnAbsurdSize) {
  P<CByteStream> stream = P<CByteStream>::adopt(new CByteStream());
  stream->writeInt32(0x7FFFFFFF);
  stream->write("ten bytes!", 10);
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  EXPECT_THROW(block->deserialize(*stream), CEndOfStreamError);
  // The end of the stream came long before the size; the block grew only as far as
  // the first read step, not to the two gigabytes the stream claimed.
  EXPECT_LE(block->getCapacity(), 64 * 1024);
  ASSERT_EQ(stream->reads.size(), 2u);
  EXPECT_LE(stream->reads[1], 64 * 1024);
}

}  // namespace
}  // namespace ovra
