// The default copies of the stream interfaces, IInStream::copyTo and IOutStream::copyFrom.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"
#include "core/errors/CStreamClosedError.h"
#include "core/memory/CMemoryBlock.h"
#include "core/registry/Services.h"
#include "streams/memory/CMemoryIOStream.h"
#include "tests/support/StreamObjects.h"
#include "win32/system/Callback.h"
#include "win32/system/threads/IThread.h"
#include "win32/system/threads/IThreadManager.h"

namespace ovra {
namespace {

using testsupport::bytesOf;
using testsupport::CRecordingOutStream;
using testsupport::CScriptedInStream;
using testsupport::CStopAfter;

P<CMemoryIOStream> memoryOf(const std::string& bytes) {
  return CMemoryIOStream::create(
      P<IMemoryBlock>::adopt(new CMemoryBlock(static_cast<int32_t>(bytes.size()), bytes.data())));
}

P<CScriptedInStream> scripted(std::vector<std::string> pieces) {
  return P<CScriptedInStream>::adopt(new CScriptedInStream(std::move(pieces)));
}

// A thread manager that notes each sleep it is asked for, with what `now` tells then,
// and returns at once; everything else goes to the one it stands in for.
class CNotingThreadManager : public CObject, public virtual IThreadManager {
public:
  CNotingThreadManager(P<IThreadManager> real, std::function<int()> now)
      : real(std::move(real)), now(std::move(now)) {}

  P<IThread> createThread(const Callback& body) override { return real->createThread(body); }
  void yield(bool evenToLowerPriorities) override { real->yield(evenToLowerPriorities); }
  void sleep(uint32_t milliseconds) override { sleeps.emplace_back(milliseconds, now()); }
  uint64_t getCurrentThreadId() override { return real->getCurrentThreadId(); }
  bool isMainThread() override { return real->isMainThread(); }

  // Each sleep's milliseconds, and what `now` told when it was asked for.
  std::vector<std::pair<uint32_t, int>> sleeps;

private:
  P<IThreadManager> real;
  std::function<int()> now;
};

// Puts a thread manager in the global one's place for its own lifetime.
class CThreadManagerStandIn {
public:
  explicit CThreadManagerStandIn(P<IThreadManager> standIn) : kept(getThreadManager()) {
    getThreadManager() = std::move(standIn);
  }
  ~CThreadManagerStandIn() { getThreadManager() = kept; }
  CThreadManagerStandIn(const CThreadManagerStandIn&) = delete;
  CThreadManagerStandIn& operator=(const CThreadManagerStandIn&) = delete;

private:
  P<IThreadManager> kept;
};

TEST(StreamCopyTest, CopyToWritesBufferSizedPiecesWithTheCallersBufferOrItsOwn) {
  char buffer[4];
  for (char* given : {buffer, static_cast<char*>(nullptr)}) {
    P<CMemoryIOStream> in = memoryOf("0123456789");
    P<CRecordingOutStream> out = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
    in->copyTo(*out, given, 4, nullptr);
    EXPECT_EQ(out->writes, (std::vector<std::string>{"0123", "4567", "89"}))
        << (given ? "caller's buffer" : "own buffer");
    EXPECT_TRUE(in->isEOF());
    EXPECT_EQ(out->flushes, 0) << "a copy flushes nothing";
  }
}

TEST(StreamCopyTest, ACopyFromAStreamAtItsEndReadsAndWritesNothing) {
  P<CScriptedInStream> in = scripted({});
  P<CRecordingOutStream> out = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
  in->copyTo(*out, nullptr, 16, nullptr);
  out->copyFrom(*in, nullptr, 16, nullptr);
  EXPECT_EQ(in->reads, 0);
  EXPECT_TRUE(out->writes.empty());
}

TEST(StreamCopyTest, CopyToWritesEmptyReadsButCopyFromWaitsThemOut) {
  // A source that has nothing yet twice before it ends.
  const std::vector<std::string> script = {"ab", "", "cde", "", "f"};
  P<CScriptedInStream> in = scripted(script);
  // The pauses go through the global thread manager: one that notes them, with the
  // reads made by then, shows when they come.
  P<CNotingThreadManager> threads = P<CNotingThreadManager>::adopt(
      new CNotingThreadManager(getThreadManager(), [&in] { return in->reads; }));
  const CThreadManagerStandIn standIn(threads);

  P<CRecordingOutStream> to = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
  in->copyTo(*to, nullptr, 8, nullptr);
  EXPECT_EQ(to->writes, script) << "copyTo asks again at once and writes every read";
  EXPECT_TRUE(threads->sleeps.empty());

  in = scripted(script);
  P<CRecordingOutStream> from = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
  from->copyFrom(*in, nullptr, 8, nullptr);
  EXPECT_EQ(from->writes, (std::vector<std::string>{"ab", "cde", "f"}));
  EXPECT_EQ(in->reads, 5) << "each empty read is followed by a pause and one more read";
  const std::vector<std::pair<uint32_t, int>> pauses = {{100, 2}, {100, 4}};
  EXPECT_EQ(threads->sleeps, pauses) << "100 ms after the second and the fourth read";
}

TEST(StreamCopyTest, TheCancelObjectIsAskedBeforeEachPass) {
  P<CMemoryIOStream> in = memoryOf("0123456789");
  P<CRecordingOutStream> out = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
  P<CStopAfter> atOnce = P<CStopAfter>::adopt(new CStopAfter(0));
  out->copyFrom(*in, nullptr, 4, atOnce.get());
  EXPECT_TRUE(out->writes.empty());
  EXPECT_EQ(in->getPosition(), 0);

  P<CStopAfter> afterTwo = P<CStopAfter>::adopt(new CStopAfter(2));
  in->copyTo(*out, nullptr, 4, afterTwo.get());
  EXPECT_EQ(out->writes, (std::vector<std::string>{"0123", "4567"}));
}

TEST(StreamCopyTest, ErrorsOfTheOtherStreamEndTheCopyAndWhatWasWrittenStays) {
  P<CMemoryIOStream> in = memoryOf("0123456789");
  P<CMemoryIOStream> out = CMemoryIOStream::create(nullptr);
  out->close();
  EXPECT_THROW(in->copyTo(*out, nullptr, 4, nullptr), CStreamClosedError);
  EXPECT_EQ(in->getPosition(), 4) << "the first piece was read before its write failed";

  P<CMemoryIOStream> target = CMemoryIOStream::create(nullptr);
  in->close();
  EXPECT_THROW(target->copyFrom(*in, nullptr, 4, nullptr), CStreamClosedError);
  EXPECT_EQ(target->getSize(), 0);
}

TEST(StreamCopyTest, BufferSizesThatCouldNeverCopyAreRefused) {
  // With a size of 0 or less neither copy would ever reach the end: both raise before
  // they read, whether or not a buffer is given.
  char buffer[8];
  for (int32_t size : {0, -1, -2, INT_MIN}) {
    for (char* given : {buffer, static_cast<char*>(nullptr)}) {
      P<CScriptedInStream> in = scripted({"abc"});
      P<CRecordingOutStream> out = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
      EXPECT_THROW(in->copyTo(*out, given, size, nullptr), CInvalidArgError) << size;
      EXPECT_THROW(out->copyFrom(*in, given, size, nullptr), CInvalidArgError) << size;
      EXPECT_EQ(in->reads, 0);
      EXPECT_TRUE(out->writes.empty());
    }
  }
}

TEST(StreamCopyTest, ABufferThatCannotBeAllocatedRaisesInsteadOfCopyingThroughNull) {
  // No 32-bit process gets 2 GiB in one piece.
  P<CScriptedInStream> in = scripted({"abc"});
  P<CRecordingOutStream> out = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
  EXPECT_THROW(in->copyTo(*out, nullptr, INT_MAX, nullptr), COutOfmemoryException);
  EXPECT_THROW(out->copyFrom(*in, nullptr, INT_MAX, nullptr), COutOfmemoryException);
  EXPECT_EQ(in->reads, 0);
  EXPECT_TRUE(out->writes.empty());
}

}  // namespace
}  // namespace ovra
