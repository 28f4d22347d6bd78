#include "win32/filesystem/CFileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/Cast.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/IFileSystem.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/files/CFileInformation.h"
#include "win32/filesystem/files/CFileSystemFileObject.h"
#include "win32/filesystem/shell/CDesktopFileObject.h"
#include "win32/filesystem/shell/CShellFileObject.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {
namespace {

BOOL CALLBACK countWindow(HWND /*window*/, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

// The windows of this thread that are not child windows.
int threadWindowCount() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &countWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Windows hears of the object only once a volume listener arrives.
TEST(CFileSystemTest, MakingAndDestroyingOneLeavesNoWindow) {
  const int before = threadWindowCount();
  P<CFileSystem> fileSystem = CFileSystem::create();
  EXPECT_EQ(threadWindowCount(), before);
  EXPECT_NE(cast<IFileSystem>(static_cast<IBase*>(fileSystem.get())), nullptr);
  EXPECT_EQ(fileSystem->getReferenceCount(), 1);
  fileSystem.reset();
  EXPECT_EQ(threadWindowCount(), before);
}

TEST(CFileSystemTest, ItServesFileAndShellidURIsAndOsfsVolumes) {
  P<CFileSystem> files = CFileSystem::create();
  for (const wchar_t* text : {L"file:///C:/a.txt", L"FILE:///C:/", L"shellid:/", L"ShellId:/1f50"}) {
    EXPECT_TRUE(files->canHandleURI(CURI(String(text)))) << text;
  }
  for (const wchar_t* text : {L"http://host/a", L"c/a.txt", L"shell:/"}) {
    EXPECT_FALSE(files->canHandleURI(CURI(String(text)))) << text;
  }
  EXPECT_FALSE(files->isVirtualURI(CURI(String(L"File:///C:/a.txt"))));
  EXPECT_TRUE(files->isVirtualURI(CURI(String(L"shellid:/"))));
  EXPECT_TRUE(files->ownsVolumeId(String(L"osfs:\\\\?\\Volume{1}\\")));
  EXPECT_FALSE(files->ownsVolumeId(String(L"OSFS:C:\\")));
  EXPECT_EQ(files->getExtra(String(L"x")), nullptr);
}

// "file" URIs give file-system objects, "shellid" URIs the shell's objects: the desktop
// for the empty list, and an item of its parent folder otherwise.
TEST(CFileSystemTest, FileObjectsOfEachKindOfURI) {
  testsupport::TempFolder folder;
  P<CFileSystem> files = CFileSystem::create();
  P<IURI> folderUri = nativePathToURI(String::copyOf((folder.path() + L"\\").c_str()));
  P<IFileObject> plain = files->getFileObject(*folderUri);
  EXPECT_NE(dynamic_cast<CFileSystemFileObject*>(plain.get()), nullptr);
  EXPECT_TRUE(plain->isFolder());

  P<IFileObject> desktop = files->getFileObject(CURI(String(L"shellid:/")));
  EXPECT_NE(dynamic_cast<CDesktopFileObject*>(desktop.get()), nullptr);

  P<IURI> computerUri = itemIDListToURI(*specialFolderIdList(CSIDL_DRIVES), true);
  P<IFileObject> computer = files->getFileObject(*computerUri);
  ASSERT_NE(dynamic_cast<CShellFileObject*>(computer.get()), nullptr);
  EXPECT_TRUE(computer->isFolder());
  String expected;
  String actual;
  EXPECT_EQ(testsupport::wide(computer->getURI()->toString(actual)),
            testsupport::wide(computerUri->toString(expected)));

  EXPECT_THROW(files->getFileObject(*nativePathToURI(String::copyOf((folder.path() + L"\\gone").c_str()))),
               CFileNotFoundError);
  EXPECT_THROW(files->getFileObject(CURI(String(L"http://host/a"))), CURITypeNotSupportedError);
  EXPECT_THROW(files->getFileObject(CURI(String(L"shellid:1f50"))), CURIFormatError);
  const std::wstring file = folder.path() + L"\\a.txt";
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  P<IFileInformation> information =
      files->getFileInformation(*nativePathToURI(String::copyOf(file.c_str())));
  EXPECT_NE(dynamic_cast<CFileInformation*>(information.get()), nullptr);
}

TEST(CFileSystemTest, OperationsStillToComeRaiseTheNotImplementedError) {
  P<CFileSystem> files = CFileSystem::create();
  const CURI uri(String(L"file:///C:/x.txt"));
  const std::vector<std::function<void()>> calls = {
      [&] { files->getVolumeOfURI(uri); },
      [&] { files->getVolumeIds(String(String::Null())); },
      [&] { files->getRootURIs(); },
      [&] { files->getFolderCursor(uri, String()); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_THROW(calls[i](), CMethodNotImplementedError) << i;
  }
}

}  // namespace
}  // namespace ovra::win32
