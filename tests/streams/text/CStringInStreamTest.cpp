#include "streams/text/CStringInStream.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CStreamClosedError.h"

namespace ovra {
namespace {

std::string readLaxOf(CStringInStream& stream, int32_t count) {
  std::string got(static_cast<size_t>(count), '\0');
  got.resize(static_cast<size_t>(stream.readLax(&got[0], count)));
  return got;
}

TEST(CStringInStreamTest, AnEmptyOrNullTextIsAtItsEndAtOnce) {
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    P<CStringInStream> stream = CStringInStream::create(text);
    EXPECT_TRUE(stream->isEOF());
    EXPECT_EQ(stream->getSize(), 0);
    EXPECT_EQ(readLaxOf(*stream, 4), "");
  }
}

TEST(CStringInStreamTest, DeliversACopyOfTheBytesWithoutTheTerminator) {
  char text[] = "h\xC3\xA9llo";  // the bytes go through as they are, whatever the encoding
  P<CStringInStream> stream = CStringInStream::create(text);
  text[0] = 'X';
  EXPECT_EQ(stream->getSize(), 6);
  EXPECT_EQ(readLaxOf(*stream, 2), "h\xC3");
  EXPECT_EQ(stream->getPosition(), 2);
  EXPECT_EQ(stream->skipSome(1), 1);
  EXPECT_EQ(readLaxOf(*stream, 10), "llo");
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(stream->getURI(), nullptr);
}

TEST(CStringInStreamTest, TheInnerStreamsErrorsComeThrough) {
  P<CStringInStream> stream = CStringInStream::create("abcde");
  char got[10];
  EXPECT_THROW(stream->read(got, 10), CEndOfStreamError);
  EXPECT_TRUE(stream->isEOF());

  stream = CStringInStream::create("abcde");
  EXPECT_EQ(stream->skip(2), 2);
  EXPECT_EQ(stream->read(got, 3), 3);
  stream->close();
  EXPECT_TRUE(stream->isClosed());
  EXPECT_THROW(stream->readLax(got, 1), CStreamClosedError);
}

}  // namespace
}  // namespace ovra
