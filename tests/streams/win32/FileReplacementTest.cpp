#include "streams/win32/FileReplacement.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/errors/CError.h"
#include "tests/streams/win32/DiskFiles.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

TEST(FileReplacementTest, TheSiblingLiesBesideTheFileUnderANameOfItsOwn) {
  testsupport::TempFolder folder;
  const P<IURI> file = disktest::uriOf(folder.path() + L"\\a b.xml");
  const std::wstring first = disktest::wide(uriToNativePath(*temporarySiblingOf(*file), false));
  const std::wstring second = disktest::wide(uriToNativePath(*temporarySiblingOf(*file), false));
  const std::wstring prefix = folder.path() + L"\\a b.xml.";
  EXPECT_EQ(first.compare(0, prefix.size(), prefix), 0) << first;
  EXPECT_EQ(first.substr(first.size() - 4), L".tmp");
  EXPECT_EQ(first.find(L'\\', prefix.size()), std::wstring::npos);
  EXPECT_NE(first, second);
}

TEST(FileReplacementTest, TheReplacementTakesTheFilesPlaceOrTheFileStays) {
  testsupport::TempFolder folder;
  const std::wstring target = folder.path() + L"\\target.txt";
  const std::wstring source = folder.path() + L"\\source.tmp";
  ASSERT_TRUE(disktest::writeFile(source, "new"));
  replaceFile(*disktest::uriOf(target), *disktest::uriOf(source));
  EXPECT_EQ(disktest::readFile(target), "new") << "a missing file is made";
  EXPECT_FALSE(disktest::exists(source));

  ASSERT_TRUE(disktest::writeFile(source, "newer"));
  replaceFile(*disktest::uriOf(target), *disktest::uriOf(source));
  EXPECT_EQ(disktest::readFile(target), "newer");

  ASSERT_TRUE(disktest::writeFile(source, "refused"));
  HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    replaceFile(*disktest::uriOf(target), *disktest::uriOf(source));
    ADD_FAILURE() << "replaced a file held without delete sharing";
  } catch (const CError& e) {
    const std::wstring text = disktest::wide(e.getDescription());
    EXPECT_EQ(text.rfind(L"The file '" + target + L"' cannot be replaced: ", 0), 0u) << text;
  }
  CloseHandle(held);
  EXPECT_EQ(disktest::readFile(target), "newer");

  deleteFileQuietly(*disktest::uriOf(source));
  EXPECT_FALSE(disktest::exists(source));
  deleteFileQuietly(*disktest::uriOf(source));  // gone already: nothing happens
}

}  // namespace
}  // namespace ovra::win32
