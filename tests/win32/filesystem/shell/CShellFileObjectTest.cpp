#include "win32/filesystem/shell/CShellFileObject.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CReadOnlyError.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/files/CFileSystemFileObject.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;

// The shell's object of a special folder's last item, in the folder above it.
P<CShellFileObject> specialFolderObject(int csidl) {
  P<CItemIDList> parent;
  P<CItemIDList> last;
  CItemIDList::split(specialFolderIdList(csidl), parent, last);
  P<CShellFolder> folder = P<CShellFolder>::adopt(new CShellFolder(*parent));
  return P<CShellFileObject>::adopt(new CShellFileObject(folder, *last));
}

class CShellFileObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    filePath = folder.path() + L"\\a b #%.txt";
    HANDLE file = CreateFileW(filePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "seven b", 7, &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(CreateDirectoryW((folder.path() + L"\\sub \u00e4").c_str(), nullptr));
    shellFolder = P<CShellFolder>::adopt(
        new CShellFolder(*pathToIdList(String::copyOf(folder.path().c_str()))));
  }

  P<CShellFileObject> objectOf(const wchar_t* name) {
    P<CItemIDList> item = shellFolder->parseDisplayName(nullptr, String(name));
    return P<CShellFileObject>::adopt(new CShellFileObject(shellFolder, *item));
  }

  testsupport::TempFolder folder;
  std::wstring filePath;
  P<CShellFolder> shellFolder;
};

TEST_F(CShellFileObjectTest, ADirectoryIsAFolderNamedByItsFileURI) {
  P<CShellFileObject> sub = objectOf(L"sub \u00e4");
  EXPECT_EQ(sub->getKind(), 1);
  EXPECT_TRUE(sub->isFolder());
  EXPECT_TRUE(sub->hasSubFolders());
  EXPECT_TRUE(sub->isFileSystemAncestor());
  EXPECT_EQ(wide(sub->getName()), L"sub \u00e4");
  EXPECT_EQ(textOf(*sub->getURI()),
            textOf(*nativePathToURI(String::copyOf((folder.path() + L"\\sub \u00e4\\").c_str()))));
  const std::wstring shell = textOf(*sub->getShellURI());
  EXPECT_EQ(shell.rfind(L"shellid:/", 0), 0u) << shell;
  EXPECT_EQ(shell.back(), L'/');
  EXPECT_EQ(sub->getAttributes(), 0);
}

TEST_F(CShellFileObjectTest, AFilesSizeAndTimesComeFromTheFileSystem) {
  P<CShellFileObject> file = objectOf(L"a b #%.txt");
  EXPECT_EQ(file->getKind(), 0);
  EXPECT_FALSE(file->hasSubFolders());
  EXPECT_FALSE(file->isFileSystemAncestor());
  EXPECT_EQ(textOf(*file->getURI()), textOf(*nativePathToURI(String::copyOf(filePath.c_str()))));
  EXPECT_NE(textOf(*file->getShellURI()).back(), L'/');
  CFileSystemFileObject direct(*file->getURI());
  EXPECT_EQ(file->getSize(), 7);
  EXPECT_EQ(file->getLastWriteTime(), direct.getLastWriteTime());
  EXPECT_EQ(file->getLastAccessTime(), direct.getLastAccessTime());
  EXPECT_EQ(file->getCreationTime(), direct.getCreationTime());
  EXPECT_FALSE(file->getTypeName()->isNull());
}

TEST_F(CShellFileObjectTest, AFileThatHasGoneHasNoSize) {
  P<CShellFileObject> file = objectOf(L"a b #%.txt");
  ASSERT_TRUE(DeleteFileW(filePath.c_str()));
  EXPECT_THROW(file->getSize(), CFileNotFoundError);
}

TEST_F(CShellFileObjectTest, AnItemWithAPathTakesAttributesAndACreationTime) {
  P<CShellFileObject> file = objectOf(L"a b #%.txt");
  file->setAttributes(3);
  EXPECT_EQ(file->getAttributes(), 3);
  EXPECT_EQ(
      GetFileAttributesW(filePath.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
      static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(objectOf(L"a b #%.txt")->getAttributes(), 3) << "the shell sees it too";
  file->setAttributes(0);
  EXPECT_EQ(
      GetFileAttributesW(filePath.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);

  const int64_t time = file->getLastWriteTime() - 1000001;
  file->setCreationTime(time);
  EXPECT_EQ(file->getCreationTime(), time);
  // Wine keeps no creation times, so the object is made to hold its details first.
  P<CShellFileObject> sub = objectOf(L"sub \u00e4");
  sub->getCreationTime();
  sub->setCreationTime(time);
  EXPECT_EQ(sub->getCreationTime(), time);
}

// The computer folder has no path: its URI is its "shellid" URI, it has no size or
// times, and it cannot be changed.
TEST_F(CShellFileObjectTest, TheComputerFolderIsAVirtualFolder) {
  P<CShellFileObject> computer = specialFolderObject(CSIDL_DRIVES);
  EXPECT_EQ(computer->getKind(), 1);
  const std::wstring uri = textOf(*computer->getURI());
  EXPECT_EQ(uri, textOf(*computer->getShellURI()));
  EXPECT_EQ(uri.rfind(L"shellid:/", 0), 0u) << uri;
  EXPECT_EQ(computer->getSize(), -1);
  EXPECT_EQ(computer->getLastAccessTime(), -1);
  EXPECT_EQ(computer->getLastWriteTime(), -1);
  EXPECT_EQ(computer->getCreationTime(), -1);
  try {
    computer->setCreationTime(0);
    ADD_FAILURE() << "changed";
  } catch (const CReadOnlyError& e) {
    EXPECT_NE(wide(e.getDescription()).find(uri), std::wstring::npos) << wide(e.getDescription());
  }
  EXPECT_THROW(computer->setAttributes(1), CReadOnlyError);
  EXPECT_THROW(specialFolderObject(CSIDL_CONTROLS)->setCreationTime(0), CReadOnlyError);
}

// A drive seen through the shell has a path, the drive root; the volume cannot tell
// its size, which stays unknown rather than 4 GB.
TEST_F(CShellFileObjectTest, ADriveOfTheComputerFolderIsItsRoot) {
  P<CItemIDList> computer = specialFolderIdList(CSIDL_DRIVES);
  P<CShellFolder> drives = P<CShellFolder>::adopt(new CShellFolder(*computer));
  P<CItemIDList> drive = drives->parseDisplayName(nullptr, String(L"C:\\"));
  CShellFileObject root(drives, *drive);
  EXPECT_EQ(root.getKind(), 1);
  EXPECT_EQ(textOf(*root.getURI()), L"file:///C:/");
  EXPECT_EQ(root.getSize(), CFileSystemFileObject(*root.getURI()).getSize());
  EXPECT_NE(root.getSize(), 0xFFFFFFFFLL);
}

TEST_F(CShellFileObjectTest, IconsAreLookedUpOncePerState) {
  P<CShellFileObject> file = objectOf(L"a b #%.txt");
  P<IURI> open = file->getIcon(true);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(file->getIcon(true).get(), open.get());
  P<IURI> closed = file->getIcon(false);
  ASSERT_NE(closed, nullptr);
  EXPECT_NE(closed.get(), open.get());
  EXPECT_EQ(file->getIcon(false).get(), closed.get());
}

// The object a folder cursor starts with, before its first item.
TEST_F(CShellFileObjectTest, AnObjectWithoutAnItemDescribesNothing) {
  CShellFileObject nothing;
  EXPECT_EQ(nothing.getKind(), -1);
  EXPECT_FALSE(nothing.isFile());
  EXPECT_FALSE(nothing.isFolder());
  EXPECT_TRUE(nothing.getName()->isEmpty());
  EXPECT_EQ(nothing.getSize(), -1);
  EXPECT_EQ(nothing.getCreationTime(), -1);
  EXPECT_EQ(nothing.getURI(), nullptr);
  EXPECT_EQ(nothing.getIcon(false), nullptr);
  EXPECT_TRUE(nothing.getTypeName()->isNull());
  EXPECT_THROW(nothing.setAttributes(0), CReadOnlyError);

  // setItem makes it describe an item.
  P<CItemIDList> item = shellFolder->parseDisplayName(nullptr, String(L"a b #%.txt"));
  EXPECT_TRUE(nothing.setItem(shellFolder, *item));
  EXPECT_EQ(nothing.getKind(), 0);
  EXPECT_EQ(nothing.getSize(), 7);
}

}  // namespace
}  // namespace ovra::win32
