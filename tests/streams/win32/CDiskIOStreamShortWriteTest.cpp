// Runs under with-file-size-cap.sh with a cap of 64 KiB on the files the program writes
// (tests/streams/CMakeLists.txt): Windows then takes only part of a write across the cap
// and reports success with the smaller count, as it may on a full disk.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/CError.h"
#include "core/win32/Win32Error.h"
#include "streams/win32/CDiskIOStream.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

constexpr int32_t kCapBytes = 64 * 1024;

TEST(CDiskIOStreamShortWriteTest, AWriteThatWindowsTakesOnlyInPartRaises) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\capped.bin";
  P<CDiskIOStream> stream =
      CDiskIOStream::create(*testsupport::uriOf(path), CDiskIOStream::kShareReadWrite,
                            CDiskIOStream::kCreateAlways, CDiskIOStream::kWrite, false);
  const std::string piece(kCapBytes - 4096, 'x');
  stream->write(piece.data(), static_cast<int32_t>(piece.size()));
  ASSERT_EQ(stream->getSize(), kCapBytes - 4096);

  // 4 KiB of these fit under the cap.
  const std::string across(8192, 'y');
  try {
    stream->write(across.data(), static_cast<int32_t>(across.size()));
    FAIL() << "the write across the cap passed as whole (is the program run without its cap?)";
  } catch (const CError& e) {
    EXPECT_EQ(testsupport::wide(e.getDescription()),
              testsupport::wide(getErrorText(ERROR_WRITE_FAULT)));
  }
  EXPECT_EQ(stream->getSize(), kCapBytes) << "the part that fitted stays written";
  EXPECT_EQ(stream->getPosition(), kCapBytes);
  EXPECT_THROW(stream->write("z", 1), CError) << "at the cap nothing more goes";
  stream->close();
}

}  // namespace
}  // namespace ovra::win32
