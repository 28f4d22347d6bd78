#include "win32/filesystem/shell/ShellPaths.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "core/errors/CError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;

std::wstring desktopPath() {
  wchar_t path[MAX_PATH + 1] = {};
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
  return path;
}

TEST(ShellPathsTest, FileFormsOfShellItems) {
  testsupport::TempFolder folder;
  const std::wstring file = folder.path() + L"\\a b.txt";
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  const P<CItemIDList> folderList = pathToIdList(String(folder.path().c_str()));
  const P<CItemIDList> fileList = pathToIdList(String(file.c_str()));
  const std::wstring folderURI = textOf(*nativePathToURI(String((folder.path() + L"\\").c_str())));

  // A folder's URI is a folder URI exactly when the "shellid" URI is one.
  EXPECT_EQ(textOf(*toFileURI(*itemIDListToURI(*folderList, true))), folderURI);
  EXPECT_EQ(textOf(*toFileURI(*itemIDListToURI(*folderList, false))),
            folderURI.substr(0, folderURI.size() - 1));
  EXPECT_EQ(textOf(*toFileURI(*itemIDListToURI(*fileList, false))), folderURI + L"a%20b.txt");
  // The desktop is the folder of its path.
  EXPECT_EQ(textOf(*toFileURI(CURI(String(L"shellid:/")))),
            textOf(*nativePathToURI(String((desktopPath() + L"\\").c_str()))));

  // A "file" URI comes back as a copy of its own.
  const CURI plain(String(L"file:///C:/x/"));
  const P<IURI> copy = toFileURI(plain);
  EXPECT_NE(copy.get(), static_cast<const IURI*>(&plain));
  EXPECT_EQ(textOf(*copy), L"file:///C:/x/");

  EXPECT_EQ(wide(idListToPath(*folderList, true)), folder.path() + L"\\");
  EXPECT_EQ(wide(idListToPath(*folderList, false)), folder.path());
  EXPECT_EQ(wide(idListToPath(*fileList, false)), file);
  EXPECT_EQ(textOf(*idListToFileURI(*fileList, false)), folderURI + L"a%20b.txt");
}

TEST(ShellPathsTest, ItemsWithoutPathsAndOtherSchemesAreRefused) {
  const P<IURI> computer = specialFolderURI(CSIDL_DRIVES);
  try {
    toFileURI(*computer);
    ADD_FAILURE() << "a path for the computer folder";
  } catch (const CError& e) {
    EXPECT_EQ(wide(e.getDescription()), L"The ITEMIDLIST does not refer to a path.");
  }
  EXPECT_THROW(toFileURI(CURI(String(L"http://host/a"))), CURITypeNotSupportedError);
  EXPECT_THROW(toFileURI(CURI(String(L"a/b"))), CURITypeNotSupportedError);
}

TEST(ShellPathsTest, SpecialFoldersAreShellidFolderURIs) {
  EXPECT_EQ(textOf(*specialFolderURI(CSIDL_DESKTOP)), L"shellid:/");
  const P<IURI> computer = specialFolderURI(CSIDL_DRIVES);
  EXPECT_EQ(textOf(*computer), textOf(*itemIDListToURI(*specialFolderIdList(CSIDL_DRIVES), true)));
  EXPECT_TRUE(computer->isFolder());
  EXPECT_NE(textOf(*computer), L"shellid:/");
  // A folder the shell does not know is written as the desktop.
  EXPECT_EQ(textOf(*specialFolderURI(0x7F)), L"shellid:/");
}

}  // namespace
}  // namespace ovra::win32
