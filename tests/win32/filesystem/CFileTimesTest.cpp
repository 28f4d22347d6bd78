#include "win32/filesystem/CFileTimes.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

TEST(CFileTimesTest, KeepsTheThreeTimesInTheirOrder) {
  P<IFileTimes> times = makeFileTimes(-1, 2208988800000LL, 3913056000000LL);
  EXPECT_EQ(times->getCreationTime(), -1);
  EXPECT_EQ(times->getLastAccessTime(), 2208988800000LL);
  EXPECT_EQ(times->getLastWriteTime(), 3913056000000LL);
}

}  // namespace
}  // namespace ovra
