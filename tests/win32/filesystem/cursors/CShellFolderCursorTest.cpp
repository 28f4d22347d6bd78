#include "win32/filesystem/cursors/CShellFolderCursor.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/errors/CError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;
using testsupport::writeFile;

// The URI text of each item, with its name and kind.
struct Item {
  std::wstring name;
  int kind;
};

std::map<std::wstring, Item> walk(IFileObjectCursor& cursor) {
  std::map<std::wstring, Item> items;
  while (cursor.next()) {
    const std::wstring uri = textOf(cursor.getURI());
    EXPECT_EQ(items.count(uri), 0u) << "twice: " << testsupport::utf8(String(uri.c_str()));
    items[uri] = {wide(cursor.getName()), cursor.getKind()};
  }
  EXPECT_FALSE(cursor.next());
  return items;
}

class CShellFolderCursorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::wstring& root = folder.path();
    ASSERT_TRUE(writeFile(root + L"\\a.txt", "abc"));
    ASSERT_TRUE(writeFile(root + L"\\hidden.txt", "h", FILE_ATTRIBUTE_HIDDEN));
    CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
    ASSERT_TRUE(writeFile(root + L"\\sub\\inner.txt", "12345"));
    CreateDirectoryW((root + L"\\empty").c_str(), nullptr);
    base = textOf(folderURI());
  }
  void TearDown() override { CoUninitialize(); }

  P<IURI> folderURI() const { return nativePathToURI(String((folder.path() + L"\\").c_str())); }

  testsupport::TempFolder folder;
  std::wstring base;
};

TEST_F(CShellFolderCursorTest, ListsADirectoryThroughTheShellHiddenItemsIncluded) {
  CShellFolderCursor cursor(*folderURI());
  // Before the first item the cursor is the empty shell object.
  EXPECT_EQ(cursor.getKind(), -1);
  EXPECT_EQ(cursor.getURI(), nullptr);
  EXPECT_THROW(cursor.getChildCursor(), CInvalidObjectStateError);

  const std::map<std::wstring, Item> items = walk(cursor);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items.at(base + L"a.txt").kind, 0);
  EXPECT_EQ(items.at(base + L"hidden.txt").kind, 0);
  EXPECT_EQ(items.at(base + L"sub/").kind, 1);
  EXPECT_EQ(items.at(base + L"empty/").kind, 1);

  CShellFolderCursor empty(CURI(String((base + L"empty/").c_str())));
  EXPECT_FALSE(empty.next());
}

TEST_F(CShellFolderCursorTest, ChildCursorsWalkFoldersAndFailOnFiles) {
  CShellFolderCursor cursor(*folderURI());
  bool sawSub = false;
  while (cursor.next()) {
    const std::wstring name = wide(cursor.getName());
    if (cursor.isFile()) {
      try {
        cursor.getChildCursor();
        ADD_FAILURE() << "a child cursor of a file";
      } catch (const CError& e) {
        EXPECT_EQ(wide(e.getDescription()), L"Error binding to shell folder.");
      }
    } else if (textOf(cursor.getURI()) == base + L"sub/") {
      sawSub = true;
      P<IFileObjectCursor> child = cursor.getChildCursor();
      const std::map<std::wstring, Item> inner = walk(*child);
      ASSERT_EQ(inner.size(), 1u);
      EXPECT_EQ(inner.begin()->first, base + L"sub/inner.txt");
      EXPECT_EQ(child->getSize(), 5);
    }
  }
  EXPECT_TRUE(sawSub);
}

TEST_F(CShellFolderCursorTest, WalksTheDesktopAndFoldersWithoutPaths) {
  CShellFolderCursor desktop(CURI(String(L"shellid:/")));
  const std::map<std::wstring, Item> items = walk(desktop);
  ASSERT_FALSE(items.empty());
  // The computer folder has no path: a "shellid" folder URI, whose items are the
  // drives, drive C among them.
  std::wstring computer;
  for (const auto& [uri, item] : items) {
    if (item.kind == 1 && uri.rfind(L"shellid:/", 0) == 0) {
      CShellFolderCursor drives(CURI(String(uri.c_str())));
      for (const auto& [driveUri, drive] : walk(drives)) {
        if (driveUri == L"file:///C:/") computer = uri;
      }
    }
  }
  EXPECT_FALSE(computer.empty()) << "no folder of the desktop holds drive C";
}

TEST_F(CShellFolderCursorTest, RefusesOtherSchemes) {
  EXPECT_THROW(CShellFolderCursor(CURI(String(L"http://host/folder/"))), CURITypeNotSupportedError);
}

}  // namespace
}  // namespace ovra::win32
