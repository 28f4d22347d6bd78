#include "streams/base64/CBase64InStream.h"
#include "streams/uri/CURI.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/CStreamClosedError.h"
#include "core/memory/CMemoryBlock.h"
#include "core/memory/CMemoryManager.h"
#include "streams/base64/Base64.h"
#include "streams/memory/CMemoryIOStream.h"
#include "tests/support/StreamObjects.h"

namespace ovra {
namespace {

using testsupport::CScriptedInStream;
using testsupport::testURI;

P<CMemoryIOStream> memoryOf(const std::string& bytes, const IURI* uri = nullptr) {
  return CMemoryIOStream::create(
      P<IMemoryBlock>::adopt(new CMemoryBlock(static_cast<int32_t>(bytes.size()), bytes.data())),
      uri);
}

P<CBase64InStream> decoderOf(const std::string& text) {
  return CBase64InStream::create(memoryOf(text), nullptr);
}

std::string readLaxOf(IInStream& stream, int32_t count) {
  std::string got(static_cast<size_t>(count), '\0');
  got.resize(static_cast<size_t>(stream.readLax(&got[0], count)));
  return got;
}

TEST(CBase64InStreamTest, AnEmptySourceEndsAtOnce) {
  P<CBase64InStream> in = decoderOf("");
  EXPECT_TRUE(in->isEOF());
  EXPECT_EQ(readLaxOf(*in, 10), "");
  EXPECT_EQ(in->getSize(), -1);
  EXPECT_EQ(in->getPosition(), 0);
}

TEST(CBase64InStreamTest, DeliversTheTextUpToItsFirstZeroByteOrAllOfIt) {
  struct Case {
    const char* what;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"terminated", std::string("TWFu\0", 5), "Man"},
      {"no zero byte", "TWFueSBoYW5kcw", "Many hands"},
      {"flushed twice", std::string("TWFu\0TWFu\0", 10), "Man"},
      {"only a zero byte", std::string("\0", 1), ""},
      {"padding and strange bytes", std::string("TQ==\0", 5), std::string("M\x20\x80", 3)},
  };
  for (const Case& c : cases) {
    P<CBase64InStream> in = decoderOf(c.text);
    EXPECT_EQ(readLaxOf(*in, 100), c.bytes) << c.what;
    EXPECT_TRUE(in->isEOF()) << c.what;
    EXPECT_EQ(readLaxOf(*in, 100), "") << c.what;
  }
}

TEST(CBase64InStreamTest, TheSourceIsReadOnceAndServedInPieces) {
  // The text comes in pieces with waits between them; the first read takes all of it.
  P<CScriptedInStream> source =
      P<CScriptedInStream>::adopt(new CScriptedInStream({"TWFu", "", "eSBo", "YW5k", "", "cw"}));
  P<CBase64InStream> in = CBase64InStream::create(source, nullptr);
  EXPECT_EQ(source->reads, 0) << "nothing is read before the first read";
  EXPECT_EQ(readLaxOf(*in, 1), "M");
  EXPECT_TRUE(source->isEOF());
  const int reads = source->reads;
  EXPECT_EQ(in->skipLax(3), 3);
  EXPECT_EQ(in->getPosition(), 4);
  char two[2];
  EXPECT_EQ(in->read(two, 2), 2);
  EXPECT_EQ(std::string(two, 2), " h");
  EXPECT_EQ(in->skip(100), 4) << "a short skip is no error";
  EXPECT_EQ(in->getPosition(), 10);
  EXPECT_TRUE(in->isEOF());
  EXPECT_EQ(source->reads, reads) << "the source is not read again";
}

TEST(CBase64InStreamTest, APayloadLargerThanItsBlocksComesBackWhole) {
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
  char* encoded = encodeBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_NE(encoded, nullptr);
  const std::string text = encoded;
  std::free(encoded);
  P<CMemoryManager> memory = CMemoryManager::create();
  {
    P<CBase64InStream> in = CBase64InStream::create(memoryOf(text), memory);
    std::string got(bytes.size(), '\0');
    EXPECT_EQ(in->read(&got[0], INT_MAX), static_cast<int32_t>(bytes.size()));
    EXPECT_TRUE(got == bytes);
  }
  EXPECT_GT(memory->getCachedBytes(), 1024u * 1024) << "its blocks came from the given manager";
}

TEST(CBase64InStreamTest, StateOperationsAreTheSources) {
  P<CURI> uri = testURI();
  P<CMemoryIOStream> source = memoryOf(std::string("TWFu\0", 5), uri.get());
  P<CBase64InStream> in = CBase64InStream::create(source, nullptr);
  EXPECT_EQ(in->getURI(), source->getURI());
  EXPECT_NE(in->getURI(), nullptr);
  EXPECT_FALSE(in->isClosed());
  in->close();
  EXPECT_TRUE(source->isClosed());
  EXPECT_TRUE(in->isClosed());
  char got[3];
  EXPECT_THROW(in->readLax(got, 3), CStreamClosedError) << "the source's errors pass on";

  EXPECT_EQ(CBase64InStream::create(memoryOf(""), nullptr)->getURI(), nullptr);
  EXPECT_THROW(CBase64InStream::create(nullptr, nullptr), CInvalidArgError);
}

TEST(CBase64InStreamTest, HostileCounts) {
  // Counts that are not positive deliver nothing and do not even read the source.
  for (int32_t count : {0, -1, -2, INT_MIN}) {
    P<CMemoryIOStream> source = memoryOf(std::string("TWFu\0", 5));
    P<CBase64InStream> in = CBase64InStream::create(source, nullptr);
    char got[3];
    EXPECT_EQ(in->readLax(got, count), 0) << count;
    EXPECT_EQ(in->read(got, count), 0) << count;
    EXPECT_EQ(in->skipLax(count), 0) << count;
    EXPECT_EQ(in->skipSome(count), 0) << count;
    EXPECT_EQ(source->getPosition(), 0) << count;
    EXPECT_EQ(in->getPosition(), 0) << count;
    EXPECT_EQ(readLaxOf(*in, 10), "Man") << count;
  }
}

}  // namespace
}  // namespace ovra
