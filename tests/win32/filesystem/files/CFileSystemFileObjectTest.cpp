#include "win32/filesystem/files/CFileSystemFileObject.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/system/time/FileTime.h"
#include "win32/filesystem/shell/CShellFolder.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;

P<IURI> uriOf(const std::wstring& path) {
  return nativePathToURI(String::copyOf(path.c_str()));
}

FILETIME fileTime(int64_t count) {
  return FILETIME{static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)};
}

// 2001-02-03 04:05:06.7 UTC in 100-nanosecond units since 1601.
constexpr int64_t kWritten = 126257259067000000LL;
// The same moment in microseconds since 1900.
constexpr int64_t kWrittenUs = (kWritten - 94354848000000000LL) / 10;

class CFileSystemFileObjectTest : public ::testing::Test {
protected:
  // A file of `size` bytes whose last write is kWritten.
  std::wstring makeFile(const std::wstring& name, DWORD size) {
    const std::wstring path = folder.path() + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    const std::string bytes(size, 'x');
    DWORD written = 0;
    WriteFile(file, bytes.data(), size, &written, nullptr);
    const FILETIME write = fileTime(kWritten);
    SetFileTime(file, nullptr, nullptr, &write);
    CloseHandle(file);
    return path;
  }

  testsupport::TempFolder folder;
};

TEST_F(CFileSystemFileObjectTest, AFileIsReadFromItsDirectoryEntry) {
  const std::wstring names[] = {L"plain.txt", L"a b #1 100%.dat", L"\u00fcnic\u00f6de \u6587.txt"};
  DWORD size = 3;
  for (const std::wstring& name : names) {
    const std::wstring path = makeFile(name, size);
    P<IURI> uri = uriOf(path);
    CFileSystemFileObject file(*uri);
    EXPECT_EQ(file.getKind(), 0) << path;
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.isFolder());
    EXPECT_FALSE(file.hasSubFolders());
    EXPECT_FALSE(file.isFileSystemAncestor());
    EXPECT_EQ(wide(file.getName()), name);
    EXPECT_EQ(file.getSize(), size);
    EXPECT_EQ(file.getLastWriteTime(), kWrittenUs);
    EXPECT_GT(file.getLastAccessTime(), 0);
    EXPECT_GT(file.getCreationTime(), 0);
    EXPECT_EQ(file.getAttributes(), 0);
    EXPECT_EQ(textOf(*file.getURI()), textOf(*uri));
    EXPECT_NE(file.getURI().get(), uri.get()) << "a copy of its own";
    EXPECT_EQ(file.getURI().get(), file.getURI().get()) << "the same copy each time";
    size *= 1000;
  }
}

// A file over 4 GB keeps the high word of its size.
TEST_F(CFileSystemFileObjectTest, ALargeFileKeepsItsWholeSize) {
  const std::wstring path = folder.path() + L"\\large.bin";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER end;
  end.QuadPart = 5LL << 30;
  ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  EXPECT_EQ(CFileSystemFileObject(*uriOf(path)).getSize(), 5LL << 30);
}

TEST_F(CFileSystemFileObjectTest, AFolderReadsTheSameWithAndWithoutItsSlash) {
  const std::wstring path = folder.path() + L"\\sub folder #%";
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  P<IURI> withSlash = uriOf(path + L"\\");
  P<IURI> withoutSlash = uriOf(path);
  CFileSystemFileObject a(*withSlash);
  CFileSystemFileObject b(*withoutSlash);
  for (CFileSystemFileObject* each : {&a, &b}) {
    EXPECT_EQ(each->getKind(), 1);
    EXPECT_TRUE(each->isFolder());
    EXPECT_TRUE(each->hasSubFolders());
    EXPECT_TRUE(each->isFileSystemAncestor());
    EXPECT_EQ(wide(each->getName()), L"sub folder #%");
  }
  EXPECT_EQ(a.getLastWriteTime(), b.getLastWriteTime());
  EXPECT_EQ(textOf(*a.getURI()), textOf(*withSlash));
  EXPECT_EQ(textOf(*b.getURI()), textOf(*withoutSlash));
}

TEST_F(CFileSystemFileObjectTest, AMissingItemIsNotFound) {
  const std::wstring cases[] = {
      folder.path() + L"\\missing.txt",
      folder.path() + L"\\missing folder\\",
      folder.path() + L"\\missing folder\\inside.txt",
  };
  for (const std::wstring& path : cases) {
    try {
      CFileSystemFileObject item(*uriOf(path));
      ADD_FAILURE() << "made for " << path;
    } catch (const CFileNotFoundError& e) {
      EXPECT_NE(wide(e.getDescription()).find(L"missing"), std::wstring::npos)
          << wide(e.getDescription());
    }
  }
}

// A wildcard names a search, not an item: without this check the object would describe
// whichever entry the search found first, under the wildcard's URI.
TEST_F(CFileSystemFileObjectTest, AWildcardNamesNoItem) {
  makeFile(L"found.txt", 1);
  const std::wstring cases[] = {folder.path() + L"\\*.txt", folder.path() + L"\\found.tx?",
                                folder.path() + L"\\*"};
  for (const std::wstring& path : cases) {
    EXPECT_THROW(CFileSystemFileObject item(*uriOf(path)), CFileNotFoundError) << path;
  }
}

TEST_F(CFileSystemFileObjectTest, AttributesAreSetAndClearedKeepingTheOthers) {
  const std::wstring path = makeFile(L"flags.txt", 1);
  ASSERT_TRUE(SetFileAttributesW(
      path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  CFileSystemFileObject file(*uriOf(path));
  EXPECT_EQ(file.getAttributes(), 3);
  file.setAttributes(0);
  EXPECT_EQ(file.getAttributes(), 0);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  file.setAttributes(2);
  EXPECT_EQ(file.getAttributes(), 2);
  EXPECT_EQ(GetFileAttributesW(path.c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
  file.setAttributes(1);
  EXPECT_EQ(file.getAttributes(), 1);
  EXPECT_EQ(CFileSystemFileObject(*uriOf(path)).getAttributes(), 1) << "written to the file";
  file.setAttributes(0);
}

TEST_F(CFileSystemFileObjectTest, AFolderTakesAttributes) {
  const std::wstring path = folder.path() + L"\\flagged";
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  CFileSystemFileObject item(*uriOf(path + L"\\"));
  item.setAttributes(1);
  EXPECT_EQ(item.getAttributes(), 1);
  EXPECT_TRUE(item.isFolder());
  EXPECT_EQ(GetFileAttributesW(path.c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
}

// FILETIME counts 100 ns, finer than the microseconds handed in, so the time comes back
// unchanged. Folders too: Windows opens them only with backup semantics.
TEST_F(CFileSystemFileObjectTest, TheCreationTimeIsWrittenToFilesAndFolders) {
  const std::wstring file = makeFile(L"created.txt", 1);
  const std::wstring sub = folder.path() + L"\\created";
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  for (const std::wstring& path : {file, sub + L"\\"}) {
    CFileSystemFileObject item(*uriOf(path));
    const int64_t time = kWrittenUs + 123457;
    item.setCreationTime(time);
    EXPECT_EQ(item.getCreationTime(), time) << path;
  }
}

TEST_F(CFileSystemFileObjectTest, ASetterThatWindowsRefusesKeepsTheOldValue) {
  const std::wstring path = makeFile(L"gone.txt", 1);
  CFileSystemFileObject file(*uriOf(path));
  const int64_t created = file.getCreationTime();
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  EXPECT_THROW(file.setAttributes(3), CFileNotFoundError);
  EXPECT_EQ(file.getAttributes(), 0);
  EXPECT_THROW(file.setCreationTime(kWrittenUs), CFileNotFoundError);
  EXPECT_EQ(file.getCreationTime(), created);
}

// A drive root is named after its label and drive, or the drive alone. The volume device
// cannot tell a size or times: they are unknown (-1), not 4 GB and not 1601.
TEST_F(CFileSystemFileObjectTest, ADriveRootIsNamedAfterItsVolume) {
  wchar_t label[MAX_PATH + 1] = {};
  ASSERT_TRUE(
      GetVolumeInformationW(L"C:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
  const std::wstring expected = label[0] ? std::wstring(label) + L" (C:)" : L"C:";

  CFileSystemFileObject root(CURI(String(L"file:///C:/")));
  EXPECT_EQ(wide(root.getName()), expected);
  EXPECT_TRUE(root.isFolder());
  EXPECT_EQ(textOf(*root.getURI()), L"file:///C:/");

  HANDLE device = CreateFileW(L"\\\\.\\C:", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  FILETIME created = {};
  FILETIME accessed = {};
  FILETIME written = {};
  bool timesKnown = false;
  bool sizeKnown = false;
  if (device != INVALID_HANDLE_VALUE) {
    timesKnown = GetFileTime(device, &created, &accessed, &written) &&
                 (written.dwLowDateTime | written.dwHighDateTime) != 0;
    SetLastError(NO_ERROR);
    DWORD high = 0;
    sizeKnown = GetFileSize(device, &high) != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
    CloseHandle(device);
  }
  if (!timesKnown) {
    EXPECT_EQ(root.getLastWriteTime(), -1);
    EXPECT_EQ(root.getCreationTime(), -1);
    EXPECT_EQ(root.getLastAccessTime(), -1);
  } else {
    EXPECT_EQ(root.getLastWriteTime(), fileTimeToTime(written));
  }
  if (!sizeKnown) {
    EXPECT_EQ(root.getSize(), -1);
  }
  EXPECT_NE(root.getSize(), 0xFFFFFFFFLL);
}

// The icon is the one the shell shows for the item in its folder, looked up once per
// state.
TEST_F(CFileSystemFileObjectTest, IconsAreTheShellsLookedUpOncePerState) {
  const std::wstring path = makeFile(L"icon #1.txt", 1);
  CShellFolder parent(*pathToIdList(String::copyOf(folder.path().c_str())));
  P<CItemIDList> item = parent.parseDisplayName(nullptr, String(L"icon #1.txt"));
  CFileSystemFileObject file(*uriOf(path));
  for (bool open : {true, false}) {
    P<IURI> icon = file.getIcon(open);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(file.getIcon(open).get(), icon.get());
    EXPECT_EQ(textOf(*icon), textOf(*parent.getIconURI(*item, open)));
  }
  EXPECT_NE(file.getIcon(true).get(), file.getIcon(false).get());
  EXPECT_NE(CFileSystemFileObject(CURI(String(L"file:///C:/"))).getIcon(false), nullptr)
      << "a drive has the icon of its item in the computer folder";
}

// An extension key and its class under HKEY_CLASSES_ROOT, deleted again at the end.
class TestFileType {
public:
  TestFileType()
      : extension(L".qbvnfo" + std::to_wstring(GetCurrentProcessId())),
        progId(extension.substr(1) + L"file") {
    set(extension, progId);
    set(progId, L"QBVN File Object Type");
  }
  ~TestFileType() {
    RegDeleteKeyW(HKEY_CLASSES_ROOT, progId.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, extension.c_str());
  }
  TestFileType(const TestFileType&) = delete;
  TestFileType& operator=(const TestFileType&) = delete;

  const std::wstring extension;

private:
  static void set(const std::wstring& name, const std::wstring& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

  const std::wstring progId;
};

TEST_F(CFileSystemFileObjectTest, TheTypeNameIsThatOfTheExtensionsType) {
  const TestFileType type;
  CFileSystemFileObject typed(*uriOf(makeFile(L"typed" + type.extension, 1)));
  EXPECT_EQ(wide(typed.getTypeName()), L"QBVN File Object Type");
  CFileSystemFileObject untyped(*uriOf(makeFile(L"untyped" + type.extension + L"x", 1)));
  EXPECT_TRUE(untyped.getTypeName()->isNull());
}

TEST_F(CFileSystemFileObjectTest, AMissingDriveIsNotFound) {
  wchar_t letter = 0;
  const DWORD drives = GetLogicalDrives();
  for (wchar_t each = L'Q'; each <= L'Y' && !letter; ++each) {
    if (!(drives & (1u << (each - L'A')))) letter = each;
  }
  ASSERT_NE(letter, 0);
  const std::wstring uri = std::wstring(L"file:///") + letter + L":/";
  EXPECT_THROW(CFileSystemFileObject root(CURI(String::copyOf(uri.c_str()))), CFileNotFoundError);
}

}  // namespace
}  // namespace ovra::win32
