#include "streams/base64/CBase64OutStream.h"
#include "streams/uri/CURI.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/CStreamClosedError.h"
#include "streams/base64/CBase64InStream.h"
#include "streams/memory/CMemoryIOStream.h"
#include "streams/text/CStringInStream.h"
#include "streams/text/CStringOutStream.h"
#include "tests/support/StreamObjects.h"
#include "text/IString.h"

namespace ovra {
namespace {

using testsupport::bytesOf;
using testsupport::CRecordingOutStream;
using testsupport::testURI;

TEST(CBase64OutStreamTest, EachFlushWritesTheTextOfEverythingSoFarWithAZeroByte) {
  P<CRecordingOutStream> target = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
  {
    P<CBase64OutStream> out = CBase64OutStream::create(target, nullptr);
    out->flush();
    out->write("Ma", 2);
    EXPECT_EQ(out->writeLax("n", 1), 1);
    out->write("never", 0);
    EXPECT_EQ(target->writes.size(), 1u) << "nothing goes out before a flush";
    out->flush();
    out->flush();
    out->write("M", 1);
    out->flush();
    EXPECT_EQ(target->flushes, 4);
  }
  // One write per flush, and one more when the stream goes.
  EXPECT_EQ(target->writes,
            (std::vector<std::string>{std::string("\0", 1), std::string("TWFu\0", 5),
                                      std::string("TWFu\0", 5), std::string("TWFuTQ\0", 7),
                                      std::string("TWFuTQ\0", 7)}));
  EXPECT_EQ(target->flushes, 5);
}

TEST(CBase64OutStreamTest, StringStreamsCarryBytesThroughBase64AndBack) {
  // The road of icon pixels: bytes to text through a string out-stream, text back to
  // bytes through a string in-stream.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(255 - i);
  for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 255u, 256u}) {
    const std::string bytes = all.substr(0, length);
    P<CStringOutStream> sink = CStringOutStream::create(0);
    P<CBase64OutStream> out = CBase64OutStream::create(sink, nullptr);
    out->write(bytes.data(), static_cast<int32_t>(bytes.size()));
    out->flush();
    EXPECT_EQ(sink->getSize(), static_cast<int64_t>((8 * length + 5) / 6 + 1));

    String text = sink->getString();
    std::string narrow;
    IString::Position p;
    for (int i = 0; i < text->length(); ++i) narrow += static_cast<char>(text->nextChar(p));
    ASSERT_EQ(narrow.back(), '\0');
    P<CBase64InStream> in =
        CBase64InStream::create(CStringInStream::create(narrow.c_str()), nullptr);
    std::string got(300, '\0');
    got.resize(static_cast<size_t>(in->read(&got[0], 300)));
    EXPECT_TRUE(got == bytes) << length;
  }
}

TEST(CBase64OutStreamTest, StateOperationsAreTheTargetsAndCloseWritesNothing) {
  P<CURI> uri = testURI();
  P<CMemoryIOStream> target = CMemoryIOStream::create(nullptr, uri.get());
  {
    P<CBase64OutStream> out = CBase64OutStream::create(target, nullptr);
    out->write("Man", 3);
    out->flush();
    EXPECT_EQ(out->getSize(), 5);
    EXPECT_EQ(out->getPosition(), 5);
    EXPECT_EQ(out->getURI(), target->getURI());
    EXPECT_NE(out->getURI(), nullptr);
    out->close();
    EXPECT_TRUE(target->isClosed());
    EXPECT_TRUE(out->isClosed());
    EXPECT_THROW(out->flush(), CStreamClosedError) << "the target's errors pass on";
    // Going now flushes into the closed target: the failure is dropped.
  }
  EXPECT_EQ(bytesOf(*target->getMemoryBlock()), std::string("TWFu\0", 5));
}

TEST(CBase64OutStreamTest, HostileArguments) {
  P<CRecordingOutStream> target = P<CRecordingOutStream>::adopt(new CRecordingOutStream());
  P<CBase64OutStream> out = CBase64OutStream::create(target, nullptr);
  for (int32_t count : {-1, -2, INT_MIN}) {
    EXPECT_THROW(out->write("abc", count), CInvalidArgError) << count;
    EXPECT_THROW(out->writeLax("abc", count), CInvalidArgError) << count;
  }
  out->flush();
  EXPECT_EQ(target->all(), std::string("\0", 1)) << "refused writes leave nothing pending";
  EXPECT_THROW(CBase64OutStream::create(nullptr, nullptr), CInvalidArgError);
}

}  // namespace
}  // namespace ovra
