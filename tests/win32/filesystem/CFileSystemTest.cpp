/*
 * Tests the Windows file system object against the real system: drive C, the shell's folders, and
 * files made in temporary folders. A folder can be named by a "file" URI made from its path or by
 * a "shellid" URI made from the shell's item ID list, and several tests run the same checks over
 * both forms to show that they lead to the same answer. Results are mostly compared as text, for
 * which a helper drains an enumeration into strings. The last test unpacks the default icon from
 * its URI and compares it with the pixel table.
 */
#include "win32/filesystem/CFileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CInvalidVolumeIDError.h"
#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/base64/Base64.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/DefaultIcon.h"
#include "win32/filesystem/files/CFileInformation.h"
#include "win32/filesystem/files/CFileSystemFileObject.h"
#include "win32/filesystem/IFileSystem.h"
#include "win32/filesystem/IIconFactory.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/shell/CDesktopFileObject.h"
#include "win32/filesystem/shell/CShellFileObject.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;

// The volume tests expect Windows to give this name for C:\, so they depend on a system whose
// drive C has it.
const wchar_t* const kVolumeC = L"\\\\?\\Volume{00000000-0000-0000-0000-000000000043}\\";

// Takes URIs by their text and expects anything else to be a string. The enumeration is used up
// afterwards.
std::vector<std::wstring> texts(IConstEnum& items) {
  std::vector<std::wstring> result;
  while (items.hasMore()) {
    const PC<IBase> item = items.next();
    if (const auto* uri = dynamic_cast<const IURI*>(item.get())) {
      result.push_back(textOf(*uri));
    } else {
      result.push_back(
          wide(String(const_cast<IString*>(dynamic_cast<const IString*>(item.get())))));
    }
  }
  return result;
}

bool contains(const std::vector<std::wstring>& items, const std::wstring& item) {
  for (const std::wstring& each : items) {
    if (each == item) return true;
  }
  return false;
}

// Names a path by its item ID list, as a counterpart to nativePathToURI. The caller says whether
// it is a folder; the flag is not worked out from the path.
P<IURI> shellURIOfPath(const std::wstring& path, bool folder) {
  return itemIDListToURI(*pathToIdList(String(path.c_str())), folder);
}

// Returning TRUE keeps the enumeration going; FALSE would end it at the first window. The counter
// travels as a pointer in the LPARAM.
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
  // Compared with a count taken first, not with zero, because the thread may already own windows
  // that have nothing to do with this object.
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
  // Schemes are matched without regard to case, unlike the "osfs:" prefix of volume ids further
  // down, where "OSFS:" is refused.
  for (const wchar_t* text :
       {L"file:///C:/a.txt", L"FILE:///C:/", L"shellid:/", L"ShellId:/1f50"}) {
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

  // The computer folder has an item ID list but no path, so it can be reached only by a "shellid"
  // URI.
  P<IURI> computerUri = itemIDListToURI(*specialFolderIdList(CSIDL_DRIVES), true);
  P<IFileObject> computer = files->getFileObject(*computerUri);
  ASSERT_NE(dynamic_cast<CShellFileObject*>(computer.get()), nullptr);
  EXPECT_TRUE(computer->isFolder());
  String expected;
  String actual;
  EXPECT_EQ(testsupport::wide(computer->getURI()->toString(actual)),
            testsupport::wide(computerUri->toString(expected)));

  EXPECT_THROW(
      files->getFileObject(*nativePathToURI(String::copyOf((folder.path() + L"\\gone").c_str()))),
      CFileNotFoundError);
  EXPECT_THROW(files->getFileObject(CURI(String(L"http://host/a"))), CURITypeNotSupportedError);
  // The scheme is one the file system serves, so the missing slash after the colon is a format
  // error and not an unsupported type.
  EXPECT_THROW(files->getFileObject(CURI(String(L"shellid:1f50"))), CURIFormatError);
  const std::wstring file = folder.path() + L"\\a.txt";
  // Makes an empty file; the handle is closed at once because only the file's existence matters.
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  P<IFileInformation> information =
      files->getFileInformation(*nativePathToURI(String::copyOf(file.c_str())));
  EXPECT_NE(dynamic_cast<CFileInformation*>(information.get()), nullptr);
}

TEST(CFileSystemTest, VolumesByIdAndOfURIs) {
  P<CFileSystem> files = CFileSystem::create();
  const std::wstring idOfC = std::wstring(L"osfs:") + kVolumeC;
  // A null scheme lists the volumes just as "file" does. The comparison is exact here: "FILE"
  // gives an empty list, although canHandleURI accepts that spelling.
  for (const String& scheme : {String(String::Null()), String(L"file")}) {
    const std::vector<std::wstring> ids = texts(*files->getVolumeIds(scheme));
    EXPECT_TRUE(contains(ids, idOfC));
    // rfind with position 0 can match only at the start, so a result of 0 means that the id begins
    // with this text.
    for (const std::wstring& id : ids) EXPECT_EQ(id.rfind(L"osfs:\\\\?\\Volume{", 0), 0u);
  }
  for (const wchar_t* scheme : {L"", L"FILE", L"shellid", L"http"}) {
    EXPECT_TRUE(texts(*files->getVolumeIds(String(scheme))).empty()) << scheme;
  }

  // An id that names the drive by its letter leads to a volume whose own id uses the volume name,
  // so both spellings end in one id.
  EXPECT_EQ(wide(files->getVolume(String(L"osfs:C:\\"))->getId()), idOfC);
  for (const wchar_t* id : {L"C:\\", L"OSFS:C:\\", L""}) {
    EXPECT_THROW(files->getVolume(String(id)), CInvalidVolumeIDError) << id;
  }

  testsupport::TempFolder folder;
  const std::wstring inC = folder.path() + L"\\";
  // The ids below are compared with that of drive C, so the temporary folder has to lie there.
  ASSERT_EQ(inC.rfind(L"C:\\", 0), 0u);
  // A path, an item ID list and a lower-case drive letter all have to lead to the same volume.
  for (const P<IURI>& uri : {nativePathToURI(String(inC.c_str())), shellURIOfPath(inC, true),
                             P<IURI>::adopt(new CURI(String(L"file:///c:/windows/system32/")))}) {
    EXPECT_EQ(wide(files->getVolumeOfURI(*uri)->getId()), idOfC) << textOf(*uri).c_str();
  }
  // Windows names no volume of a share it cannot reach: its server and share are the root.
  EXPECT_EQ(wide(files->getVolumeOfURI(CURI(String(L"file://server/share/dir/a.txt")))->getId()),
            L"osfs:\\\\server\\share\\");
  EXPECT_GT(files->getAvailableSpace(*nativePathToURI(String(inC.c_str()))), 0);
  EXPECT_THROW(files->getVolumeOfURI(CURI(String(L"http://host/a"))), CURITypeNotSupportedError);
  EXPECT_THROW(files->getAvailableSpace(CURI(String(L"http://host/a"))), CURITypeNotSupportedError);
}

TEST(CFileSystemTest, TheDesktopIsTheRootOfEveryAncestorChain) {
  P<CFileSystem> files = CFileSystem::create();
  EXPECT_EQ(texts(*files->getRootURIs()), std::vector<std::wstring>{L"shellid:/"});

  testsupport::TempFolder folder;
  const P<IURI> folderUri = nativePathToURI(String((folder.path() + L"\\").c_str()));
  const std::wstring target = textOf(*folderUri);
  for (const P<IURI>& uri : {folderUri, shellURIOfPath(folder.path(), true)}) {
    const std::vector<std::wstring> chain = texts(*files->getAncestorURIs(*uri));
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain[0], L"shellid:/");
    // The computer folder has no path; from the drive down every level has one.
    EXPECT_EQ(chain[1].rfind(L"shellid:/", 0), 0u) << chain[1].c_str();
    EXPECT_EQ(chain[2], L"file:///C:/");
    EXPECT_EQ(chain.back(), target);
    // Starts at the drive, the first level with a path. Each level must be the beginning of the
    // target and end in a slash, so the chain goes down one line of folders.
    for (size_t i = 2; i < chain.size(); ++i) {
      EXPECT_EQ(target.rfind(chain[i], 0), 0u) << chain[i].c_str();
      EXPECT_EQ(chain[i].back(), L'/');
    }
  }
  const P<IURI> computer = itemIDListToURI(*specialFolderIdList(CSIDL_DRIVES), true);
  EXPECT_EQ(texts(*files->getAncestorURIs(*computer)),
            (std::vector<std::wstring>{L"shellid:/", textOf(*computer)}));
  EXPECT_EQ(texts(*files->getAncestorURIs(CURI(String(L"shellid:/")))),
            std::vector<std::wstring>{L"shellid:/"});
  EXPECT_THROW(files->getAncestorURIs(CURI(String(L"http://host/a"))), CURITypeNotSupportedError);
}

TEST(CFileSystemTest, CursorsOverPathsAndOverShellFolders) {
  testsupport::TempFolder folder;
  CloseHandle(CreateFileW((folder.path() + L"\\a.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                          CREATE_NEW, 0, nullptr));
  P<CFileSystem> files = CFileSystem::create();
  const std::wstring entry = textOf(*nativePathToURI(String((folder.path() + L"\\a.txt").c_str())));
  // A folder's "shellid" URI walks its path.
  for (const P<IURI>& uri : {nativePathToURI(String((folder.path() + L"\\").c_str())),
                             shellURIOfPath(folder.path(), true)}) {
    // The folder holds a single file, so the second call of next must answer false.
    P<IFileObjectCursor> entries = files->getFolderCursor(*uri, String(L"*.txt"));
    ASSERT_TRUE(entries->next());
    EXPECT_EQ(textOf(*entries->getURI()), entry);
    EXPECT_FALSE(entries->next());

    P<IFileObjectCursor> items = files->getShellFolderCursor(*uri);
    ASSERT_TRUE(items->next());
    EXPECT_EQ(textOf(*items->getURI()), entry);
    EXPECT_FALSE(items->next());
  }
  // Without a path there is nothing for a folder cursor to walk, and it is refused with a message.
  // The shell cursor asks the shell for the items and works here.
  const P<IURI> computer = itemIDListToURI(*specialFolderIdList(CSIDL_DRIVES), true);
  try {
    files->getFolderCursor(*computer, String());
    ADD_FAILURE() << "a folder cursor without a path";
  } catch (const CError& e) {
    EXPECT_EQ(wide(e.getDescription()), L"The ITEMIDLIST does not refer to a path.");
  }
  EXPECT_TRUE(files->getShellFolderCursor(*computer)->next());
  // The pattern selects entries within the folder; one that climbs out of it with ".." is refused
  // as an argument.
  EXPECT_THROW(files->getFolderCursor(*nativePathToURI(String((folder.path() + L"\\").c_str())),
                                      String(L"..\\*")),
               CInvalidArgError);
  EXPECT_THROW(files->getFolderCursor(CURI(String(L"http://host/a/")), String()),
               CURITypeNotSupportedError);
}

TEST(CFileSystemTest, TheDefaultIconIsThePagePictureBlueFirst) {
  P<CFileSystem> files = CFileSystem::create();
  const P<IURI> icon = files->getDefaultIconURI();
  ASSERT_TRUE(icon->isScheme(String(L"embeddedresourceicon")));
  unsigned char* packed = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(decodeBase64(packed, length, testsupport::utf8(icon->getPath()).c_str()));
  ASSERT_EQ(length, static_cast<int32_t>(8 + kDefaultIconBytes));
  // Copied so that the buffer from decodeBase64, which the caller has to release with free, can go
  // before the comparisons.
  const std::vector<unsigned char> bytes(packed, packed + length);
  std::free(packed);
  EXPECT_EQ(bytes[0], 16);
  EXPECT_EQ(bytes[4], 16);
  const uint8_t* table = defaultIconPixels();
  bool differs = false;
  // The pixels start after 8 leading bytes and take four bytes each. The first and third byte
  // change places: a table entry 10, 20, 30, 255 is expected as 30, 20, 10, 255.
  for (size_t at = 0; at < kDefaultIconBytes; at += 4) {
    const uint8_t* pixel = &bytes[8 + at];
    EXPECT_EQ(pixel[0], table[at + 2]) << at;
    EXPECT_EQ(pixel[1], table[at + 1]) << at;
    EXPECT_EQ(pixel[2], table[at]) << at;
    EXPECT_EQ(pixel[3], table[at + 3]) << at;
    // If the first and third byte were equal in every pixel, the comparisons above would pass
    // without any exchange, so at least one pixel has to differ.
    differs = differs || table[at] != table[at + 2];
  }
  EXPECT_TRUE(differs) << "a picture whose red is its blue hides the exchange";
  // The icon factory must accept the same URI, which shows that the packed form is one it can
  // read.
  EXPECT_NE(getIconFactory()->loadIcon(*icon), nullptr);
}

}  // namespace
}  // namespace ovra::win32
