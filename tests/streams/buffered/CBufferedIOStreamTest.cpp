#include "streams/buffered/CBufferedIOStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryBlock.h"

namespace ovra {
namespace {

std::string readLaxOf(CBufferedIOStream& fifo, int32_t count) {
  std::string got(static_cast<size_t>(count), '\0');
  got.resize(static_cast<size_t>(fifo.readLax(&got[0], count)));
  return got;
}

P<CMemoryBlock> blockOf(const std::string& bytes) {
  return P<CMemoryBlock>::adopt(new CMemoryBlock(static_cast<int32_t>(bytes.size()), bytes.data()));
}

TEST(CBufferedIOStreamTest, BytesComeBackInTheOrderTheyWereWritten) {
  P<CBufferedIOStream> fifo = CBufferedIOStream::create();
  fifo->write("abc", 3);
  fifo->write("de", 2);
  EXPECT_EQ(fifo->getSize(), 5);
  EXPECT_EQ(readLaxOf(*fifo, 4), "abcd");
  EXPECT_EQ(fifo->getSize(), 1);
  EXPECT_EQ(readLaxOf(*fifo, 4), "e");
  EXPECT_EQ(readLaxOf(*fifo, 4), "");
  EXPECT_FALSE(fifo->isEOF()) << "an empty buffer that is open may still get bytes";
  EXPECT_EQ(fifo->getPosition(), 0);
  EXPECT_EQ(fifo->getURI(), nullptr);
}

TEST(CBufferedIOStreamTest, ReadsAndSkipsCrossBlockBoundariesInAnyPieces) {
  // Blocks of uneven sizes, written and appended, read back in pieces that start and end
  // inside blocks, on their edges and across several of them.
  P<CBufferedIOStream> fifo = CBufferedIOStream::create();
  std::string expected;
  int i = 0;
  for (int size : {1, 7, 3, 1000, 2, 64, 1, 5}) {
    std::string bytes;
    for (int k = 0; k < size; ++k) bytes += static_cast<char>('A' + (i++ % 50));
    if (size % 2) {
      fifo->write(bytes.data(), size);
    } else {
      fifo->appendBlock(blockOf(bytes));
    }
    expected += bytes;
  }
  ASSERT_EQ(fifo->getSize(), static_cast<int64_t>(expected.size()));

  struct Step {
    bool skip;
    int32_t count;
  } steps[] = {{false, 1},  {false, 2},   {true, 5},  {false, 3}, {false, 8},
               {true, 100}, {false, 900}, {false, 1}, {true, 4},  {false, 59}};
  size_t at = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(at);
    if (step.skip) {
      EXPECT_EQ(fifo->skip(step.count), step.count);
    } else {
      EXPECT_EQ(readLaxOf(*fifo, step.count), expected.substr(at, static_cast<size_t>(step.count)));
    }
    at += static_cast<size_t>(step.count);
    EXPECT_EQ(fifo->getSize(), static_cast<int64_t>(expected.size() - at));
  }
  EXPECT_EQ(fifo->getSize(), 0);
}

TEST(CBufferedIOStreamTest, AnAppendedBlockIsQueuedItselfAndLetGoOnceRead) {
  P<CBufferedIOStream> fifo = CBufferedIOStream::create();
  P<CMemoryBlock> block = blockOf("wxyz");
  fifo->appendBlock(block);
  EXPECT_EQ(block->getReferenceCount(), 2) << "queued without a copy";
  EXPECT_EQ(readLaxOf(*fifo, 3), "wxy");
  EXPECT_EQ(block->getReferenceCount(), 2) << "a block stays while bytes of it remain";
  EXPECT_EQ(readLaxOf(*fifo, 3), "z");
  EXPECT_EQ(block->getReferenceCount(), 1);
}

TEST(CBufferedIOStreamTest, CloseEndsTheStreamButKeepsItsBytesAndItsWrites) {
  P<CBufferedIOStream> fifo = CBufferedIOStream::create();
  fifo->write("xy", 2);
  fifo->close();
  EXPECT_TRUE(fifo->isClosed());
  EXPECT_TRUE(fifo->isEOF()) << "closed means at the end, bytes queued or not";
  EXPECT_EQ(readLaxOf(*fifo, 10), "xy");
  fifo->write("z", 1);
  EXPECT_EQ(fifo->getSize(), 1);
  EXPECT_EQ(readLaxOf(*fifo, 10), "z");
}

TEST(CBufferedIOStreamTest, EmptyWritesAndBlocksAndClearChangeOnlyTheQueue) {
  P<CBufferedIOStream> fifo = CBufferedIOStream::create();
  fifo->write("never read", 0);
  fifo->appendBlock(CMemoryBlock::create(0));
  fifo->appendBlock(nullptr);
  EXPECT_EQ(fifo->getSize(), 0);

  fifo->write("abcd", 4);
  EXPECT_EQ(fifo->skipLax(10), 4);
  EXPECT_EQ(fifo->getSize(), 0);

  fifo->write("abcd", 4);
  fifo->close();
  fifo->clear();
  EXPECT_EQ(fifo->getSize(), 0);
  EXPECT_TRUE(fifo->isClosed()) << "clear does not reopen";
  fifo->write("e", 1);
  EXPECT_EQ(readLaxOf(*fifo, 10), "e") << "a read offset left from before clear would show";
}

TEST(CBufferedIOStreamTest, ExactReadsAndSkipsComingUpShortRaiseAfterTakingWhatWasThere) {
  P<CBufferedIOStream> fifo = CBufferedIOStream::create();
  fifo->write("abcd", 4);
  char got[10] = {};
  EXPECT_THROW(fifo->read(got, 10), CEndOfStreamError);
  EXPECT_EQ(std::string(got, 4), "abcd");
  EXPECT_EQ(fifo->getSize(), 0);

  fifo->write("ab", 2);
  fifo->write("cd", 2);
  EXPECT_THROW(fifo->skip(5), CEndOfStreamError);
  EXPECT_EQ(fifo->getSize(), 0);

  fifo->write("abc", 3);
  EXPECT_EQ(fifo->read(got, 3), 3);
  EXPECT_EQ(fifo->read(got, 0), 0);
}

TEST(CBufferedIOStreamTest, HostileCounts) {
  // The lax forms never raise and never take more than is queued or less than nothing;
  // the exact forms and write refuse negative counts with a library error.
  struct Case {
    int32_t count;
    int32_t lax;  // what readLax and skipLax return with "abc" queued
  } cases[] = {{0, 0}, {-1, 0}, {-2, 0}, {INT_MIN, 0}, {1, 1}, {3, 3}, {4, 3}, {INT_MAX, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    for (bool skipping : {false, true}) {
      P<CBufferedIOStream> fifo = CBufferedIOStream::create();
      fifo->write("abc", 3);
      char got[3];
      EXPECT_EQ(skipping ? fifo->skipSome(c.count) : fifo->readSome(got, c.count), c.lax);
      EXPECT_EQ(fifo->getSize(), 3 - c.lax);
    }
    if (c.count < 0) {
      P<CBufferedIOStream> fifo = CBufferedIOStream::create();
      fifo->write("abc", 3);
      char got[3];
      EXPECT_THROW(fifo->read(got, c.count), CInvalidArgError);
      EXPECT_THROW(fifo->skip(c.count), CInvalidArgError);
      EXPECT_THROW(fifo->write("abc", c.count), CInvalidArgError);
      EXPECT_THROW(fifo->writeLax("abc", c.count), CInvalidArgError);
      EXPECT_EQ(fifo->getSize(), 3);
    }
  }
}

}  // namespace
}  // namespace ovra
