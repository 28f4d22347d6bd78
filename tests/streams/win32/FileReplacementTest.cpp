#include "streams/win32/FileReplacement.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

TEST(FileReplacementTest, TheSiblingLiesBesideTheFileUnderANameOfItsOwn) {
  testsupport::TempFolder folder;
  const P<IURI> file = testsupport::uriOf(folder.path() + L"\\a b.xml");
  const std::wstring first = testsupport::wide(uriToNativePath(*temporarySiblingOf(*file), false));
  const std::wstring second = testsupport::wide(uriToNativePath(*temporarySiblingOf(*file), false));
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
  ASSERT_TRUE(testsupport::writeFile(source, "new"));
  replaceFile(*testsupport::uriOf(target), *testsupport::uriOf(source));
  EXPECT_EQ(testsupport::readFile(target), "new") << "a missing file is made";
  EXPECT_FALSE(testsupport::exists(source));

  ASSERT_TRUE(testsupport::writeFile(source, "newer"));
  replaceFile(*testsupport::uriOf(target), *testsupport::uriOf(source));
  EXPECT_EQ(testsupport::readFile(target), "newer");

  ASSERT_TRUE(testsupport::writeFile(source, "refused"));
  HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    replaceFile(*testsupport::uriOf(target), *testsupport::uriOf(source));
    ADD_FAILURE() << "replaced a file held without delete sharing";
  } catch (const CError& e) {
    const std::wstring text = testsupport::wide(e.getDescription());
    EXPECT_EQ(text.rfind(L"The file '" + target + L"' cannot be replaced: ", 0), 0u) << text;
  }
  CloseHandle(held);
  EXPECT_EQ(testsupport::readFile(target), "newer");

  deleteFileQuietly(*testsupport::uriOf(source));
  EXPECT_FALSE(testsupport::exists(source));
  deleteFileQuietly(*testsupport::uriOf(source));  // gone already: nothing happens
}

// A writer killed in the middle leaves its sibling behind: it goes when no process of its
// id runs. Any other name stays, and so do the siblings of running writers.
TEST(FileReplacementTest, SiblingsOfWritersThatNoLongerRunAreDeleted) {
  testsupport::TempFolder folder;
  const std::wstring file = folder.path() + L"\\settings.xml";
  const std::wstring gone = std::to_wstring(testsupport::idOfNoProcess());
  const std::wstring running = std::to_wstring(GetCurrentProcessId());
  const struct {
    std::wstring name;
    bool stays;
  } cases[] = {
      {L"settings.xml." + gone + L"-1.tmp", false},
      {L"SETTINGS.XML." + gone + L"-22.TMP", false},
      {L"settings.xml." + running + L"-1.tmp", true},
      {L"settings.xml." + gone + L".tmp", true},
      {L"settings.xml." + gone + L"-.tmp", true},
      {L"settings.xml.-1.tmp", true},
      {L"settings.xml.x" + gone + L"-1.tmp", true},
      {L"settings.xml." + gone + L"-1x.tmp", true},
      {L"settings.xml." + gone + L"-1.tmp.bak", true},
      {L"settings.xml.4294967296-1.tmp", true},
      {L"settings.xml.00000000012-1.tmp", true},
      {L"other.xml." + gone + L"-1.tmp", true},
      {L"settings.xml", true},
  };
  for (const auto& c : cases)
    ASSERT_TRUE(testsupport::writeFile(folder.path() + L"\\" + c.name, "x"));
  const std::wstring aFolder = folder.path() + L"\\settings.xml." + gone + L"-5.tmp";
  ASSERT_TRUE(CreateDirectoryW(aFolder.c_str(), nullptr));
  // One that cannot be deleted now stays, and the others go all the same.
  const std::wstring held = folder.path() + L"\\settings.xml." + gone + L"-6.tmp";
  ASSERT_TRUE(testsupport::writeFile(held, "x"));
  HANDLE holding = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holding, INVALID_HANDLE_VALUE);

  deleteStaleSiblingsOf(*testsupport::uriOf(file));
  for (const auto& c : cases) {
    EXPECT_EQ(testsupport::exists(folder.path() + L"\\" + c.name), c.stays) << c.name;
  }
  EXPECT_TRUE(testsupport::exists(aFolder));
  EXPECT_TRUE(testsupport::exists(held));
  CloseHandle(holding);
  deleteStaleSiblingsOf(*testsupport::uriOf(file));
  EXPECT_FALSE(testsupport::exists(held));
}

}  // namespace
}  // namespace ovra::win32
