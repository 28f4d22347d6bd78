#include "win32/filesystem/CFileSystemManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/CFileError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/CObject.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/CFileSystem.h"
#include "win32/filesystem/IProgressListener.h"

namespace ovra {
namespace {

using testsupport::wide;

void writeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char block[4096];
  DWORD read = 0;
  while (ReadFile(file, block, sizeof(block), &read, nullptr) && read > 0) bytes.append(block, read);
  CloseHandle(file);
  return bytes;
}

// The entries of a folder other than "." and "..".
std::vector<std::wstring> entriesOf(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

class CProgress : public CObject, public virtual IProgressListener {
public:
  bool onProgress(int64_t done, int64_t total) override {
    calls.emplace_back(done, total);
    return cancelAt == 0 || static_cast<int>(calls.size()) < cancelAt;
  }
  bool onFileProgress(const String& /*name*/, int64_t done, int64_t total) override {
    return onProgress(done, total);
  }

  int cancelAt = 0;
  std::vector<std::pair<int64_t, int64_t>> calls;
};

// The Windows file system without its native copy: every copy falls back to the
// streams, as a copy from or to a file system of another kind does.
class CStreamOnlyFileSystem : public CObject, public virtual IFileSystem {
public:
  bool canHandleURI(const IURI& uri) override { return inner->canHandleURI(uri); }
  bool ownsVolumeId(const String& id) override { return inner->ownsVolumeId(id); }
  P<IFileSystemVolume> getVolumeOfURI(const IURI& uri) override {
    return inner->getVolumeOfURI(uri);
  }
  P<IFileSystemVolume> getVolume(const String& id) override { return inner->getVolume(id); }
  P<IConstEnum> getVolumeIds(const String& scheme) override { return inner->getVolumeIds(scheme); }
  void addVolumeListener(PFrail<IFileSystemVolumeListener> listener) override {
    inner->addVolumeListener(listener);
  }
  void addVolumeListener(P<IFileSystemVolumeListener> listener) override {
    inner->addVolumeListener(listener);
  }
  void removeVolumeListener(IFileSystemVolumeListener* listener) override {
    inner->removeVolumeListener(listener);
  }
  int64_t getAvailableSpace(const IURI& uri) override { return inner->getAvailableSpace(uri); }
  P<IConstEnum> getRootURIs() override { return inner->getRootURIs(); }
  P<IEnum> getAncestorURIs(const IURI& uri) override { return inner->getAncestorURIs(uri); }
  P<IFileObjectCursor> getFolderCursor(const IURI& folder, const String& pattern) override {
    return inner->getFolderCursor(folder, pattern);
  }
  P<IFileObjectCursor> getShellFolderCursor(const IURI& folder) override {
    return inner->getShellFolderCursor(folder);
  }
  bool isVirtualURI(const IURI& uri) override { return inner->isVirtualURI(uri); }
  P<IFileObject> getFileObject(const IURI& uri) override { return inner->getFileObject(uri); }
  P<IURI> getDefaultIconURI() override { return inner->getDefaultIconURI(); }
  P<IBase> getExtra(const String& key) override { return inner->getExtra(key); }
  P<IFileInformation> getFileInformation(const IURI& uri) override {
    return inner->getFileInformation(uri);
  }
  bool deleteFile(const IURI& uri, bool undoable) override {
    return inner->deleteFile(uri, undoable);
  }
  bool deleteFolder(const IURI& uri, bool undoable) override {
    return inner->deleteFolder(uri, undoable);
  }
  bool deleteFolderTree(const IURI& uri, bool undoable) override {
    return inner->deleteFolderTree(uri, undoable);
  }
  bool createFolder(const IURI& uri, bool failIfExists) override {
    return inner->createFolder(uri, failIfExists);
  }

private:
  P<win32::CFileSystem> inner = win32::CFileSystem::create();
};

class CFileSystemManagerCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    streams = P<CStreamOnlyFileSystem>::adopt(new CStreamOnlyFileSystem());
    manager->addFileSystem(streams.get());
  }

  std::wstring at(const std::wstring& name) const { return temp.path() + L"\\" + name; }
  P<IURI> uri(const std::wstring& name) const { return nativePathToURI(String(at(name).c_str())); }
  P<IURI> folder(const std::wstring& name) const {
    return nativePathToURI(String((at(name) + L"\\").c_str()));
  }

  testsupport::TempFolder temp;
  P<CFileSystemManager> manager = CFileSystemManager::create();
  P<CStreamOnlyFileSystem> streams;
};

TEST_F(CFileSystemManagerCopyTest, AStreamCopyReportsEveryBlock) {
  const std::string bytes(150000, 'q');
  writeFile(at(L"a.bin"), bytes);
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  manager->copyFile(*uri(L"a.bin"), *uri(L"b.bin"), false, progress.get());
  EXPECT_EQ(readFile(at(L"b.bin")), bytes);
  EXPECT_EQ(progress->calls,
            (std::vector<std::pair<int64_t, int64_t>>{{65536, 150000}, {131072, 150000},
                                                      {150000, 150000}}));
  // An empty file: an empty copy, and the listener never hears of it.
  writeFile(at(L"empty.bin"), "");
  P<CProgress> silent = P<CProgress>::adopt(new CProgress());
  manager->copyFile(*uri(L"empty.bin"), *uri(L"empty-copy.bin"), false, silent.get());
  EXPECT_EQ(readFile(at(L"empty-copy.bin")), "");
  EXPECT_TRUE(silent->calls.empty());
  // Only the copies stay: no temporary file is left beside them.
  EXPECT_EQ(entriesOf(temp.path()).size(), 4u);
}

TEST_F(CFileSystemManagerCopyTest, AnExistingDestinationIsReplacedOnlyWithOverwrite) {
  writeFile(at(L"a.txt"), "new");
  writeFile(at(L"b.txt"), "old");
  try {
    manager->copyFile(*uri(L"a.txt"), *uri(L"b.txt"), false, nullptr);
    ADD_FAILURE() << "copied over an existing file";
  } catch (const CFileError& e) {
    String source, destination;
    EXPECT_EQ(wide(e.getDescription()),
              L"Error copying file '" + wide(uri(L"a.txt")->toString(source)) + L"' to '" +
                  wide(uri(L"b.txt")->toString(destination)) + L"'. The file already exists.");
  }
  EXPECT_EQ(readFile(at(L"b.txt")), "old");
  manager->copyFile(*uri(L"a.txt"), *uri(L"b.txt"), true, nullptr);
  EXPECT_EQ(readFile(at(L"b.txt")), "new");
}

TEST_F(CFileSystemManagerCopyTest, DestinationsNoFileSystemServesAreRefusedFirst) {
  writeFile(at(L"a.txt"), "a");
  for (bool overwrite : {false, true}) {
    EXPECT_THROW(manager->copyFile(*uri(L"a.txt"), CURI(String(L"nofs://host/b.txt")), overwrite,
                                   nullptr),
                 CURITypeNotSupportedError);
  }
  EXPECT_THROW(manager->copyFile(*uri(L"a.txt"), *folder(L"dir"), false, nullptr), CInvalidArgError);
  EXPECT_THROW(manager->copyFile(CURI(), *uri(L"b.txt"), false, nullptr), CInvalidArgError);
}

// The destination was opened first: a missing source emptied it, a source that is the
// destination under another name destroyed itself, and a cancelled copy took the old
// destination along.
TEST_F(CFileSystemManagerCopyTest, AFailedOrCancelledCopyLeavesTheDestinationAsItWas) {
  writeFile(at(L"keep.txt"), "keep");
  EXPECT_THROW(manager->copyFile(*uri(L"missing.txt"), *uri(L"keep.txt"), true, nullptr),
               CFileNotFoundError);
  EXPECT_EQ(readFile(at(L"keep.txt")), "keep");

  String text;
  uri(L"keep.txt")->toString(text);
  const CURI sameFile(String(L"FILE") + text.substring(4));
  manager->copyFile(sameFile, *uri(L"keep.txt"), true, nullptr);
  EXPECT_EQ(readFile(at(L"keep.txt")), "keep");

  writeFile(at(L"big.bin"), std::string(200000, 'b'));
  for (int cancelAt : {1, 2}) {
    P<CProgress> progress = P<CProgress>::adopt(new CProgress());
    progress->cancelAt = cancelAt;
    manager->copyFile(*uri(L"big.bin"), *uri(L"keep.txt"), true, progress.get());
    EXPECT_EQ(readFile(at(L"keep.txt")), "keep") << cancelAt;
    manager->copyFile(*uri(L"big.bin"), *uri(L"new.bin"), false, progress.get());
    EXPECT_EQ(readFile(at(L"new.bin")), "(missing)") << cancelAt;
  }
  EXPECT_EQ(entriesOf(temp.path()), (std::vector<std::wstring>{L"big.bin", L"keep.txt"}));
}

// Wine's shell moves what goes to the recycle bin into $XDG_DATA_HOME/Trash, a folder
// of this program's own; the source is taken out of it again.
TEST_F(CFileSystemManagerCopyTest, AMoveSendsTheSourceToTheRecycleBinOnlyWhenTheCopyIsWhole) {
  const std::wstring source = temp.path().substr(temp.path().rfind(L'\\') + 1) + L"-a.txt";
  writeFile(at(source), "a");
  writeFile(at(L"old.txt"), "old");
  P<CProgress> cancel = P<CProgress>::adopt(new CProgress());
  cancel->cancelAt = 1;
  manager->moveFile(*uri(source), *uri(L"old.txt"), true, cancel.get());
  EXPECT_EQ(readFile(at(source)), "a");
  EXPECT_EQ(readFile(at(L"old.txt")), "old");
  manager->moveFile(*uri(source), *uri(L"b.txt"), false, cancel.get());
  EXPECT_EQ(readFile(at(source)), "a");

  manager->moveFile(*uri(source), *uri(L"old.txt"), true);
  EXPECT_EQ(readFile(at(source)), "(missing)");
  EXPECT_EQ(readFile(at(L"old.txt")), "a");
  if (const char* home = std::getenv("XDG_DATA_HOME")) {
    std::wstring trash = L"Z:";
    for (const char* c = home; *c; ++c) trash += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    EXPECT_EQ(readFile(trash + L"\\Trash\\files\\" + source), "a");
    DeleteFileW((trash + L"\\Trash\\files\\" + source).c_str());
    DeleteFileW((trash + L"\\Trash\\info\\" + source + L".trashinfo").c_str());
  }
}

// A folder moved whole: every sub-folder, empty ones too, and hidden files; the source
// goes to the recycle bin.
class CFileSystemManagerFolderMoveTest : public CFileSystemManagerCopyTest {
protected:
  void SetUp() override {
    CFileSystemManagerCopyTest::SetUp();
    source = temp.path().substr(temp.path().rfind(L'\\') + 1) + L"-a";
    for (const std::wstring& name : {source, source + L"\\sub", source + L"\\empty"}) {
      ASSERT_TRUE(CreateDirectoryW(at(name).c_str(), nullptr));
    }
    writeFile(at(source + L"\\top.txt"), "top");
    writeFile(at(source + L"\\sub\\inner.txt"), "inner");
    writeFile(at(source + L"\\.hidden"), "hidden");
    SetFileAttributesW(at(source + L"\\.hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  }

  // The source tree as the recycle bin has it, taken out again; true when it was there.
  bool takeSourceFromTrash() {
    const char* home = std::getenv("XDG_DATA_HOME");
    if (!home) return true;
    std::wstring trash = L"Z:";
    for (const char* c = home; *c; ++c) trash += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    const std::wstring tree = trash + L"\\Trash\\files\\" + source;
    const bool there = readFile(tree + L"\\sub\\inner.txt") == "inner";
    for (const wchar_t* file : {L"\\sub\\inner.txt", L"\\top.txt", L"\\.hidden"}) {
      SetFileAttributesW((tree + file).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW((tree + file).c_str());
    }
    for (const wchar_t* folder : {L"\\sub", L"\\empty", L""}) RemoveDirectoryW((tree + folder).c_str());
    DeleteFileW((trash + L"\\Trash\\info\\" + source + L".trashinfo").c_str());
    return there;
  }

  void expectMoved(const std::wstring& to) {
    EXPECT_EQ(readFile(at(to + L"\\top.txt")), "top");
    EXPECT_EQ(readFile(at(to + L"\\sub\\inner.txt")), "inner");
    EXPECT_EQ(readFile(at(to + L"\\.hidden")), "hidden");
    EXPECT_TRUE(GetFileAttributesW(at(to + L"\\empty").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(readFile(at(source + L"\\top.txt")), "(missing)");
    EXPECT_TRUE(takeSourceFromTrash());
  }

  std::wstring source;
};

TEST_F(CFileSystemManagerFolderMoveTest, MovesTheWholeTree) {
  manager->moveFolder(*folder(source), *folder(L"b"), false);
  expectMoved(L"b");
}

// The nesting check took a new letter case for the folder itself and refused it.
TEST_F(CFileSystemManagerFolderMoveTest, ANewLetterCaseRenames) {
  std::wstring upper = source;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  for (const bool overwrite : {false, true}) {
    const std::wstring from = overwrite ? upper : source;
    const std::wstring to = overwrite ? source : upper;
    manager->moveFolder(*folder(from), *folder(to), overwrite);
    EXPECT_EQ(entriesOf(temp.path()), std::vector<std::wstring>{to});
    EXPECT_EQ(readFile(at(to + L"\\sub\\inner.txt")), "inner");
    EXPECT_EQ(entriesOf(at(to)),
              (std::vector<std::wstring>{L".hidden", L"empty", L"sub", L"top.txt"}));
  }
}

TEST_F(CFileSystemManagerFolderMoveTest, AnExistingFolderIsReplacedOnlyWithOverwrite) {
  ASSERT_TRUE(CreateDirectoryW(at(L"b").c_str(), nullptr));
  writeFile(at(L"b\\old.txt"), "old");
  try {
    manager->moveFolder(*folder(source), *folder(L"b"), false);
    ADD_FAILURE() << "moved over an existing folder";
  } catch (const CFileError& e) {
    String from, to;
    EXPECT_EQ(wide(e.getDescription()),
              L"Error moving folder '" + wide(folder(source)->toString(from)) + L"' to '" +
                  wide(folder(L"b")->toString(to)) + L"'. The folder already exists.");
  }
  EXPECT_EQ(readFile(at(L"b\\old.txt")), "old");
  EXPECT_EQ(readFile(at(source + L"\\top.txt")), "top");

  manager->moveFolder(*folder(source), *folder(L"b"), true);
  expectMoved(L"b");
  EXPECT_EQ(readFile(at(L"b\\old.txt")), "(missing)");
  EXPECT_EQ(entriesOf(temp.path()), std::vector<std::wstring>{L"b"});
}

// The old destination went first; a copy that then failed left neither the old folder
// nor a whole new one.
TEST_F(CFileSystemManagerFolderMoveTest, AFailedCopyLeavesTheSourceAndTheOldFolder) {
  ASSERT_TRUE(CreateDirectoryW(at(L"b").c_str(), nullptr));
  writeFile(at(L"b\\old.txt"), "old");
  HANDLE locked = CreateFileW(at(source + L"\\sub\\inner.txt").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  for (bool overwrite : {true, false}) {
    const std::wstring to = overwrite ? L"b" : L"c";
    try {
      manager->moveFolder(*folder(source), *folder(to), overwrite);
      ADD_FAILURE() << "moved with a file that cannot be read";
    } catch (const CFileError& e) {
      // The message names the folder that holds the failing file.
      String from;
      const std::wstring expected =
          L"Error moving folder '" + wide(folder(source + L"\\sub")->toString(from)) + L"' to '";
      EXPECT_EQ(wide(e.getDescription()).rfind(expected, 0), 0u) << wide(e.getDescription());
    }
  }
  CloseHandle(locked);
  EXPECT_EQ(readFile(at(L"b\\old.txt")), "old");
  EXPECT_EQ(entriesOf(at(L"b")), std::vector<std::wstring>{L"old.txt"});
  // Without a folder in the way, what was copied stays.
  EXPECT_TRUE(GetFileAttributesW(at(L"c\\sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(readFile(at(source + L"\\sub\\inner.txt")), "inner");
  EXPECT_EQ(readFile(at(source + L"\\top.txt")), "top");
  std::vector<std::wstring> expected = {source, L"b", L"c"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entriesOf(temp.path()), expected);
}

// A folder's own ancestor was deleted as the destination in the way, taking the folder
// along; a folder copied into itself would not end.
TEST_F(CFileSystemManagerFolderMoveTest, AFolderDoesNotMoveIntoItselfNorOverItsAncestor) {
  EXPECT_THROW(manager->moveFolder(*folder(source + L"\\sub"), *folder(source), true), CFileError);
  EXPECT_THROW(manager->moveFolder(*folder(source), *folder(source + L"\\sub\\x"), false),
               CFileError);
  EXPECT_THROW(manager->moveFolder(*folder(source), *folder(source), true), CFileError);
  // The same folders under other spellings.
  String text;
  folder(source)->toString(text);
  const std::wstring upper = L"FILE" + wide(text.substring(4));
  std::wstring inside = upper;
  for (wchar_t& c : inside) c = static_cast<wchar_t>(towupper(c));
  EXPECT_THROW(manager->moveFolder(CURI(String(upper.c_str())),
                                   CURI(String((inside + L"SUB/X/").c_str())), false),
               CFileError);
  EXPECT_EQ(readFile(at(source + L"\\sub\\inner.txt")), "inner");
  EXPECT_EQ(readFile(at(source + L"\\top.txt")), "top");
  EXPECT_THROW(manager->moveFolder(*uri(source), *folder(L"b"), false), CInvalidArgError);
}

}  // namespace
}  // namespace ovra
