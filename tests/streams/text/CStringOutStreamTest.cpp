#include "streams/text/CStringOutStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"
#include "tests/support/StringConversions.h"
#include "text/IString.h"

namespace ovra {
namespace {

using testsupport::narrow;

TEST(CStringOutStreamTest, CollectsWhatIsWrittenPastItsInitialCapacity) {
  for (int32_t capacity : {0, 1, 100}) {
    P<CStringOutStream> out = CStringOutStream::create(capacity);
    std::string expected;
    for (int i = 0; i < 100000; i += 1000) {
      const std::string piece(1000, static_cast<char>('a' + (i / 1000) % 26));
      out->write(piece.data(), 1000);
      expected += piece;
    }
    EXPECT_EQ(out->getSize(), 100000) << capacity;
    EXPECT_EQ(out->getPosition(), 100000);
    EXPECT_EQ(narrow(out->getString()), expected) << capacity;
    EXPECT_EQ(narrow(out->getString()), expected) << "getString neither clears nor closes";
  }
}

TEST(CStringOutStreamTest, CloseOnlyMarksTheStream) {
  P<CStringOutStream> out = CStringOutStream::create(0);
  EXPECT_EQ(narrow(out->getString()), "");
  out->write("ab", 2);
  out->close();
  EXPECT_TRUE(out->isClosed());
  EXPECT_EQ(out->writeLax("cd", 2), 2);
  out->flush();
  EXPECT_EQ(narrow(out->getString()), "abcd");
  EXPECT_EQ(out->getSize(), 4);
  EXPECT_EQ(out->getURI(), nullptr);
}

TEST(CStringOutStreamTest, HostileCounts) {
  for (int32_t capacity : {-1, -2, INT_MIN}) {
    EXPECT_THROW(CStringOutStream::create(capacity), CInvalidArgError) << capacity;
  }
  // A write that fails leaves no bytes counted that are not there: the text stays what
  // was written before it.
  P<CStringOutStream> out = CStringOutStream::create(0);
  out->write("abc", 3);
  EXPECT_THROW(out->write("x", -1), CInvalidArgError);
  EXPECT_THROW(out->writeLax("x", -2), CInvalidArgError);
  EXPECT_THROW(out->write("x", INT_MAX), COutOfmemoryException);
  EXPECT_EQ(out->getSize(), 3);
  EXPECT_EQ(narrow(out->getString()), "abc");
  out->write("d", 0);
  EXPECT_EQ(narrow(out->getString()), "abc");
}

}  // namespace
}  // namespace ovra
