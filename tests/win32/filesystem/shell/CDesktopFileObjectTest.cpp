#include "win32/filesystem/shell/CDesktopFileObject.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "core/errors/CReadOnlyError.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;

TEST(CDesktopFileObjectTest, TheDesktopIsTheShellsRootFolder) {
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list), S_OK);
  SHFILEINFOW info = {};
  ASSERT_NE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof info,
                           SHGFI_PIDL | SHGFI_DISPLAYNAME),
            0u);
  CoTaskMemFree(list);

  CDesktopFileObject desktop;
  EXPECT_EQ(wide(desktop.getName()), info.szDisplayName);
  EXPECT_EQ(textOf(*desktop.getURI()), L"shellid:/");
  EXPECT_EQ(desktop.getKind(), 1);
  EXPECT_TRUE(desktop.isFolder());
  EXPECT_FALSE(desktop.isFile());
  EXPECT_TRUE(desktop.hasSubFolders());
  EXPECT_TRUE(desktop.isFileSystemAncestor());
  EXPECT_EQ(desktop.getSize(), -1);
  EXPECT_EQ(desktop.getLastAccessTime(), -1);
  EXPECT_EQ(desktop.getLastWriteTime(), -1);
  EXPECT_EQ(desktop.getCreationTime(), -1);
  EXPECT_EQ(desktop.getAttributes(), 0);
  EXPECT_TRUE(desktop.getTypeName()->isNull());
}

TEST(CDesktopFileObjectTest, TheDesktopCannotBeChanged) {
  CDesktopFileObject desktop;
  try {
    desktop.setAttributes(1);
    ADD_FAILURE() << "changed";
  } catch (const CReadOnlyError& e) {
    EXPECT_NE(wide(e.getDescription()).find(L"desktop"), std::wstring::npos);
  }
  EXPECT_THROW(desktop.setCreationTime(0), CReadOnlyError);
}

TEST(CDesktopFileObjectTest, TheIconIsAskedForAtEachCall) {
  CDesktopFileObject desktop;
  P<IURI> first = desktop.getIcon(false);
  ASSERT_NE(first, nullptr);
  P<IURI> second = desktop.getIcon(false);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(textOf(*first), textOf(*second));
  EXPECT_NE(desktop.getIcon(true), nullptr);
}

}  // namespace
}  // namespace ovra::win32
