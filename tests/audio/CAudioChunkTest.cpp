#include "audio/CAudioChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CException.h"
#include "core/memory/CMemoryBlock.h"
#include "tests/support/ByteStream.h"

namespace tvx2::audio {
namespace {

using ovra::CMemoryBlock;
using ovra::IMemoryBlock;
using ovra::P;
using testsupport::CByteStream;

TEST(CAudioChunkTest, SharesItsBlock) {
  P<CMemoryBlock> block = CMemoryBlock::create(16384);
  P<CAudioChunk> chunk = CAudioChunk::create(0.5, block.get());
  EXPECT_EQ(chunk->getTimestamp(), 0.5);
  EXPECT_EQ(chunk->getSize(), 16384);
  EXPECT_EQ(chunk->getData(), block->getData());
  EXPECT_EQ(chunk->getMemoryBlock().get(), static_cast<IMemoryBlock*>(block.get()));

  static_cast<unsigned char*>(chunk->getData())[100] = 0x5A;
  EXPECT_EQ(block->getData()[100], 0x5A);
  block->getData()[0] = 0x11;
  EXPECT_EQ(static_cast<unsigned char*>(chunk->getMemoryBlock()->getData())[0], 0x11);
}

TEST(CAudioChunkTest, KeepsTheBlockAliveUntilItGoes) {
  P<CMemoryBlock> block = CMemoryBlock::create(4);
  const int32_t before = block->getReferenceCount();
  P<CAudioChunk> chunk = CAudioChunk::create(1.0, block.get());
  EXPECT_EQ(block->getReferenceCount(), before + 1);
  chunk.reset();
  EXPECT_EQ(block->getReferenceCount(), before);
}

TEST(CAudioChunkTest, ASerializedChunkReadsBackIntoAnEmptyOne) {
  const unsigned char pcm[] = {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00};
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  block->assign(pcm, sizeof(pcm));
  CByteStream stream;
  CAudioChunk::create(12.375, block.get())->serialize(stream);

  P<CAudioChunk> copy = CAudioChunk::create(0, CMemoryBlock::create(0).get());
  EXPECT_TRUE(copy->deserialize(stream));
  EXPECT_EQ(copy->getTimestamp(), 12.375);
  ASSERT_EQ(copy->getSize(), static_cast<int32_t>(sizeof(pcm)));
  EXPECT_EQ(std::memcmp(copy->getData(), pcm, sizeof(pcm)), 0);
  EXPECT_EQ(stream.position, stream.bytes.size());
}

TEST(CAudioChunkTest, TruncatedOrHostileDataRaisesALibraryError) {
  CByteStream whole;
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  block->assign("abcdef", 6);
  CAudioChunk::create(2.0, block.get())->serialize(whole);

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"half a timestamp",
       std::vector<unsigned char>(whole.bytes.begin(), whole.bytes.begin() + 4)},
      {"no size", std::vector<unsigned char>(whole.bytes.begin(), whole.bytes.begin() + 8)},
      {"one byte short", std::vector<unsigned char>(whole.bytes.begin(), whole.bytes.end() - 1)},
      {"size -1", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"size -2", {0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"size 2^31-1, no bytes", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    CByteStream stream;
    stream.bytes = c.bytes;
    P<CAudioChunk> chunk = CAudioChunk::create(0, CMemoryBlock::create(0).get());
    EXPECT_THROW(chunk->deserialize(stream), ovra::CException) << c.what;
  }
}

}  // namespace
}  // namespace tvx2::audio
