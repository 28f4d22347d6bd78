#include "streams/memory/CMemoryIOStream.h"
#include "streams/uri/CURI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/CCastError.h"
#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"
#include "core/errors/CStreamClosedError.h"
#include "core/memory/CMemoryBlock.h"
#include "tests/support/StreamObjects.h"

namespace ovra {
namespace {

using testsupport::bytesOf;
using testsupport::testURI;

P<CMemoryIOStream> memoryOf(const std::string& bytes) {
  return CMemoryIOStream::create(
      P<IMemoryBlock>::adopt(new CMemoryBlock(static_cast<int32_t>(bytes.size()), bytes.data())));
}

std::string readLaxOf(CMemoryIOStream& stream, int32_t count) {
  std::string got(static_cast<size_t>(count), '\0');
  got.resize(static_cast<size_t>(stream.readLax(&got[0], count)));
  return got;
}

// A marker that no memory stream made.
class CForeignMarker : public CObject, public virtual IStreamMarker {
public:
  void noOperation() override {}
};

TEST(CMemoryIOStreamTest, AStreamWithoutABlockStartsEmptyAndGrowsAsItIsWritten) {
  P<CMemoryIOStream> stream = CMemoryIOStream::create(nullptr);
  EXPECT_EQ(stream->getSize(), 0);
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(readLaxOf(*stream, 10), "");
  EXPECT_EQ(stream->getURI(), nullptr);

  stream->write("hello", 5);
  EXPECT_EQ(stream->getSize(), 5);
  EXPECT_EQ(stream->getPosition(), 5);
  EXPECT_TRUE(stream->isEOF());
  stream->seekFromStart(0);
  EXPECT_EQ(readLaxOf(*stream, 10), "hello");
}

TEST(CMemoryIOStreamTest, TheBlockIsSharedAndItsBytesAreReadAndOverwrittenFromTheStart) {
  P<CMemoryBlock> block = P<CMemoryBlock>::adopt(new CMemoryBlock(5, "abcde"));
  P<CMemoryIOStream> stream = CMemoryIOStream::create(block);
  EXPECT_EQ(stream->getMemoryBlock().get(), block.get());
  EXPECT_EQ(stream->getPosition(), 0);

  stream->seekFromStart(1);
  stream->write("XYZ", 3);
  EXPECT_EQ(bytesOf(*block), "aXYZe");
  EXPECT_EQ(stream->getSize(), 5) << "a write inside the bytes changes no size";
  EXPECT_EQ(stream->getPosition(), 4);
  EXPECT_EQ(stream->writeLax("fg", 2), 2);
  EXPECT_EQ(bytesOf(*block), "aXYZfg");
}

TEST(CMemoryIOStreamTest, GrowthDoublesTheSizeOnceAWriteReachesTheCapacity) {
  P<CMemoryIOStream> stream = CMemoryIOStream::create(nullptr);
  const char bytes[10] = {};
  struct Step {
    int32_t count, capacity, size;
  } steps[] = {{10, 10, 10}, {1, 20, 11}, {9, 22, 20}, {2, 40, 22}};
  for (const Step& s : steps) {
    stream->write(bytes, s.count);
    EXPECT_EQ(stream->getMemoryBlock()->getCapacity(), s.capacity) << "after " << s.count;
    EXPECT_EQ(stream->getSize(), s.size);
  }
}

TEST(CMemoryIOStreamTest, SeeksStayWithinTheBytes) {
  struct Case {
    const char* what;
    std::function<void(CMemoryIOStream&)> seek;
    int64_t position;  // -1: refused, the position stays at 2
  } cases[] = {
      {"start 0", [](CMemoryIOStream& s) { s.seekFromStart(0); }, 0},
      {"start 5", [](CMemoryIOStream& s) { s.seekFromStart(5); }, 5},
      {"start 6", [](CMemoryIOStream& s) { s.seekFromStart(6); }, -1},
      {"start -1", [](CMemoryIOStream& s) { s.seekFromStart(-1); }, -1},
      {"end -2", [](CMemoryIOStream& s) { s.seekFromEnd(-2); }, 3},
      {"end 0", [](CMemoryIOStream& s) { s.seekFromEnd(0); }, 5},
      {"end 1", [](CMemoryIOStream& s) { s.seekFromEnd(1); }, -1},
      {"end -6", [](CMemoryIOStream& s) { s.seekFromEnd(-6); }, -1},
      {"end min", [](CMemoryIOStream& s) { s.seekFromEnd(INT64_MIN); }, -1},
      {"end max", [](CMemoryIOStream& s) { s.seekFromEnd(INT64_MAX); }, -1},
      {"current 3", [](CMemoryIOStream& s) { s.seekFromCurrent(3); }, 5},
      {"current -2", [](CMemoryIOStream& s) { s.seekFromCurrent(-2); }, 0},
      {"current -10", [](CMemoryIOStream& s) { s.seekFromCurrent(-10); }, -1},
      {"current max", [](CMemoryIOStream& s) { s.seekFromCurrent(INT64_MAX); }, -1},
      {"current min", [](CMemoryIOStream& s) { s.seekFromCurrent(INT64_MIN); }, -1},
  };
  for (const Case& c : cases) {
    P<CMemoryIOStream> stream = memoryOf("abcde");
    stream->seekFromStart(2);
    if (c.position < 0) {
      EXPECT_THROW(c.seek(*stream), CInvalidArgError) << c.what;
      EXPECT_EQ(stream->getPosition(), 2) << c.what;
    } else {
      c.seek(*stream);
      EXPECT_EQ(stream->getPosition(), c.position) << c.what;
      EXPECT_EQ(stream->isEOF(), c.position == 5) << c.what;
    }
  }
}

TEST(CMemoryIOStreamTest, ExactReadsAndSkipsComingUpShortRaiseAtTheEnd) {
  P<CMemoryIOStream> stream = memoryOf("abcdefgh");
  stream->seekFromStart(4);
  char got[10] = {};
  EXPECT_THROW(stream->read(got, 10), CEndOfStreamError);
  EXPECT_EQ(std::string(got, 4), "efgh") << "the bytes that came stay read";
  EXPECT_EQ(stream->getPosition(), 8);

  stream->seekFromStart(4);
  try {
    stream->skip(10);
    ADD_FAILURE() << "skip past the end did not raise";
  } catch (const CEndOfStreamError& e) {
    EXPECT_EQ(e.getURI(), nullptr) << "stream errors carry no URI";
  }
  EXPECT_EQ(stream->getPosition(), 8);

  stream->seekFromStart(0);
  EXPECT_EQ(stream->read(got, 8), 8);
  stream->seekFromStart(0);
  EXPECT_EQ(stream->skip(8), 8);
  EXPECT_EQ(stream->read(got, 0), 0);
}

TEST(CMemoryIOStreamTest, HostileCounts) {
  // The lax forms read nothing for a count that is not positive and at most the rest for
  // any other; the exact forms and write refuse negative counts; a write whose end lies
  // past what a block can hold is refused before it touches a byte.
  struct Case {
    int32_t count;
    int32_t lax;  // what readLax and skipLax return with 3 of 5 bytes left
  } cases[] = {{0, 0}, {-1, 0}, {-2, 0}, {INT_MIN, 0}, {1, 1}, {3, 3}, {4, 3}, {INT_MAX, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    for (bool skipping : {false, true}) {
      P<CMemoryIOStream> stream = memoryOf("abcde");
      stream->seekFromStart(2);
      char got[3];
      EXPECT_EQ(skipping ? stream->skipSome(c.count) : stream->readSome(got, c.count), c.lax);
      EXPECT_EQ(stream->getPosition(), 2 + c.lax);
    }
    if (c.count < 0) {
      P<CMemoryIOStream> stream = memoryOf("abcde");
      char got[3];
      EXPECT_THROW(stream->read(got, c.count), CInvalidArgError);
      EXPECT_THROW(stream->skip(c.count), CInvalidArgError);
      EXPECT_THROW(stream->write("abc", c.count), CInvalidArgError);
      EXPECT_EQ(stream->getPosition(), 0);
      EXPECT_EQ(stream->getSize(), 5);
    }
  }
  P<CMemoryIOStream> stream = memoryOf("abcde");
  stream->seekFromStart(1);
  EXPECT_THROW(stream->write("a", INT_MAX), COutOfmemoryException);
  EXPECT_EQ(stream->getPosition(), 1);
  EXPECT_EQ(stream->getMemoryBlock()->getCapacity(), 5);
}

TEST(CMemoryIOStreamTest, ABlockCutBelowThePositionReadsAsTheEnd) {
  // The block's other holder may shrink it: no lax read or skip may then count
  // backwards, and the next write goes on at the new end.
  P<CMemoryIOStream> stream = memoryOf("abcdefgh");
  stream->seekFromStart(6);
  stream->getMemoryBlock()->setSize(2);
  EXPECT_EQ(stream->skipLax(10), 0);
  EXPECT_EQ(readLaxOf(*stream, 10), "");
  EXPECT_TRUE(stream->isEOF());
  stream->write("XY", 2);
  EXPECT_EQ(bytesOf(*stream->getMemoryBlock()), "abXY");
  EXPECT_EQ(stream->getPosition(), 4);

  // A write that fails there leaves the position where it was, past the end.
  stream->getMemoryBlock()->setSize(1);
  EXPECT_THROW(stream->write("a", INT_MAX), COutOfmemoryException);
  EXPECT_EQ(stream->getPosition(), 4);
  stream->close();
  EXPECT_THROW(stream->write("a", 1), CStreamClosedError);
  EXPECT_EQ(stream->getPosition(), 4);
  EXPECT_EQ(bytesOf(*stream->getMemoryBlock()), "a");
}

TEST(CMemoryIOStreamTest, MarkersHoldAPositionAndOnlyMemoryStreamMarkersAreTaken) {
  P<CMemoryIOStream> stream = memoryOf("abcdefgh");
  stream->seekFromStart(2);
  P<IStreamMarker> mark = stream->createMarker();
  EXPECT_EQ(readLaxOf(*stream, 3), "cde");
  stream->resetToMarker(mark.get());
  EXPECT_EQ(stream->getPosition(), 2);

  // A marker is only a position: another stream takes it, and it outlives its maker.
  P<CMemoryIOStream> other = memoryOf("0123456789");
  P<IStreamMarker> late = other->createMarker();
  other->seekFromStart(7);
  P<IStreamMarker> seven = other->createMarker();
  other = nullptr;
  stream->resetToMarker(seven.get());
  EXPECT_EQ(stream->getPosition(), 7);
  stream->resetToMarker(late.get());
  EXPECT_EQ(stream->getPosition(), 0);

  P<CMemoryIOStream> shortOne = memoryOf("ab");
  EXPECT_THROW(shortOne->resetToMarker(seven.get()), CInvalidArgError) << "past its end";
  EXPECT_EQ(shortOne->getPosition(), 0);

  P<CForeignMarker> foreign = P<CForeignMarker>::adopt(new CForeignMarker());
  EXPECT_THROW(stream->resetToMarker(foreign.get()), CCastError);
  EXPECT_THROW(stream->resetToMarker(nullptr), CInvalidArgError);
  EXPECT_EQ(stream->getPosition(), 0);
}

TEST(CMemoryIOStreamTest, AfterCloseTheDataOperationsRaiseAndTheStateStillAnswers) {
  P<CURI> uri = testURI();
  P<CMemoryIOStream> stream =
      CMemoryIOStream::create(P<IMemoryBlock>::adopt(new CMemoryBlock(5, "abcde")), uri.get());
  P<IStreamMarker> mark = stream->createMarker();
  stream->seekFromStart(5);
  stream->close();
  stream->close();

  char got[4];
  const std::vector<std::pair<const char*, std::function<void()>>> guarded = {
      {"read", [&] { stream->read(got, 1); }},
      {"readLax", [&] { stream->readLax(got, 1); }},
      {"readSome", [&] { stream->readSome(got, 1); }},
      {"skip", [&] { stream->skip(1); }},
      {"skipLax", [&] { stream->skipLax(1); }},
      {"skipSome", [&] { stream->skipSome(1); }},
      {"write", [&] { stream->write("x", 1); }},
      {"writeLax", [&] { stream->writeLax("x", 1); }},
      {"flush", [&] { stream->flush(); }},
      {"seekFromStart", [&] { stream->seekFromStart(0); }},
      {"seekFromEnd", [&] { stream->seekFromEnd(0); }},
      {"seekFromCurrent", [&] { stream->seekFromCurrent(0); }},
      {"createMarker", [&] { stream->createMarker(); }},
      {"resetToMarker", [&] { stream->resetToMarker(mark.get()); }},
  };
  for (const auto& op : guarded) EXPECT_THROW(op.second(), CStreamClosedError) << op.first;

  EXPECT_TRUE(stream->isClosed());
  EXPECT_EQ(stream->getSize(), 5);
  EXPECT_EQ(stream->getPosition(), 5);
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(bytesOf(*stream->getMemoryBlock()), "abcde");
  P<IURI> kept = stream->getURI();
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept.get(), static_cast<IURI*>(uri.get())) << "a copy of the given URI";
  String keptText, givenText;
  EXPECT_TRUE(kept->toString(keptText) == uri->toString(givenText));

  stream->clear();
  EXPECT_EQ(stream->getSize(), 0);
  EXPECT_TRUE(stream->isClosed());
}

TEST(CMemoryIOStreamTest, ClearEmptiesTheBlockAndKeepsItsCapacity) {
  P<CMemoryIOStream> stream = memoryOf("abcde");
  stream->seekFromStart(3);
  stream->clear();
  EXPECT_EQ(stream->getSize(), 0);
  EXPECT_EQ(stream->getPosition(), 0);
  EXPECT_EQ(stream->getMemoryBlock()->getCapacity(), 5);
}

TEST(CMemoryIOStreamTest, WritesFromSeveralThreadsEachLandWhole) {
  // Each thread writes records of its own byte; with every write under the stream's
  // mutex no record is torn and none is lost.
  constexpr int kThreads = 4, kRounds = 3000, kRecord = 61;
  P<CMemoryIOStream> stream = CMemoryIOStream::create(nullptr);
  std::atomic<int> waiting(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&stream, &waiting, t] {
      const std::string record(kRecord, static_cast<char>('a' + t));
      // All start together, so that their writes overlap.
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) stream->write(record.data(), kRecord);
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::string all = bytesOf(*stream->getMemoryBlock());
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kRounds * kRecord));
  std::vector<int> records(kThreads, 0);
  for (size_t at = 0; at < all.size(); at += kRecord) {
    const std::string record = all.substr(at, kRecord);
    ASSERT_EQ(record, std::string(kRecord, record[0])) << "torn record at " << at;
    ++records[record[0] - 'a'];
  }
  EXPECT_EQ(records, std::vector<int>(kThreads, kRounds));
}

}  // namespace
}  // namespace ovra
