#include "win32/filesystem/CFileSystemManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "core/collections/IArray.h"
#include "core/errors/CError.h"
#include "core/errors/CFileError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/CObject.h"
#include "core/registry/Services.h"
#include "streams/IStreamManager.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CDiskStreamFactory.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/CFileSystem.h"
#include "win32/filesystem/IFileObjectCursor.h"
#include "win32/filesystem/IProgressListener.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/shell/ShellIdLists.h"
#include "win32/system/ISystem.h"

namespace ovra {
namespace {

using testsupport::exists;
using testsupport::kMissingFile;
using testsupport::namesIn;
using testsupport::readFile;
using testsupport::textOf;
using testsupport::wide;
using testsupport::writeFile;

// The same URI under another scheme: "alt:///C:/a" names what "file:///C:/a" names.
P<IURI> withScheme(const IURI& uri, const std::wstring& scheme) {
  const std::wstring text = textOf(uri);
  return P<IURI>::adopt(new CURI(String((scheme + text.substr(text.find(L':'))).c_str())));
}

FILETIME lastWriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

bool sameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

void setLastWriteTime(const std::wstring& path, const FILETIME& time) {
  HANDLE file =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

// Wine's shell moves what goes to the recycle bin into $XDG_DATA_HOME/Trash, a folder of
// this program's own; empty when the variable is not set.
std::wstring trashFolder() {
  const char* home = std::getenv("XDG_DATA_HOME");
  if (!home) return std::wstring();
  std::wstring trash = L"Z:";
  for (const char* c = home; *c; ++c) trash += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return trash + L"\\Trash";
}

// Takes what the recycle bin keeps under this name out again: whether it was there (true
// when this program has no recycle bin of its own to look into).
bool takeFromTrash(const std::wstring& name) {
  const std::wstring trash = trashFolder();
  if (trash.empty()) return true;
  const std::wstring item = trash + L"\\files\\" + name;
  const DWORD attributes = GetFileAttributesW(item.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    testsupport::removeTree(item);
  } else {
    SetFileAttributesW(item.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(item.c_str());
  }
  DeleteFileW((trash + L"\\info\\" + name + L".trashinfo").c_str());
  return true;
}

// A folder cursor as a file system of another kind may give it: its entries named under
// another scheme (none: as the inner cursor names them), and the folders of the given
// names reported as links, which Wine cannot make.
class CStandInCursor : public CObject, public virtual IFileObjectCursor {
public:
  CStandInCursor(P<IFileObjectCursor> inner, std::wstring scheme, std::vector<std::wstring> links)
      : inner(inner), scheme(std::move(scheme)), links(std::move(links)) {}

  bool next() override { return inner->next(); }
  P<IFileObjectCursor> getChildCursor() override {
    return P<IFileObjectCursor>::adopt(new CStandInCursor(inner->getChildCursor(), scheme, links));
  }
  int getKind() override { return inner->getKind(); }
  bool isFile() override { return inner->isFile(); }
  bool isFolder() override { return inner->isFolder(); }
  bool hasSubFolders() override { return inner->hasSubFolders(); }
  bool isFileSystemAncestor() override { return inner->isFileSystemAncestor(); }
  String getName() override { return inner->getName(); }
  int64_t getSize() override { return inner->getSize(); }
  int64_t getLastAccessTime() override { return inner->getLastAccessTime(); }
  int64_t getLastWriteTime() override { return inner->getLastWriteTime(); }
  int64_t getCreationTime() override { return inner->getCreationTime(); }
  void setCreationTime(int64_t time) override { inner->setCreationTime(time); }
  int getAttributes() override {
    const bool link = std::find(links.begin(), links.end(), wide(inner->getName())) != links.end();
    return inner->getAttributes() | (link ? kFileObjectLink : 0);
  }
  void setAttributes(int flags) override { inner->setAttributes(flags); }
  P<IURI> getURI() override {
    return scheme.empty() ? inner->getURI() : withScheme(*inner->getURI(), scheme);
  }
  P<IURI> getIcon(bool open) override { return inner->getIcon(open); }
  String getTypeName() override { return inner->getTypeName(); }

private:
  P<IFileObjectCursor> inner;
  std::wstring scheme;
  std::vector<std::wstring> links;
};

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
    return P<IFileObjectCursor>::adopt(
        new CStandInCursor(inner->getFolderCursor(folder, pattern), L"", links));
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
  // A folder made deeper than the bound fails: a folder copied into itself ends there.
  bool createFolder(const IURI& uri, bool failIfExists) override {
    const std::wstring path = wide(uri.getPath());
    if (deepestFolder > 0 && std::count(path.begin(), path.end(), L'/') > deepestFolder) {
      throw CError(String("too deep: ") + uri.getPath(), String(String::Null()));
    }
    return inner->createFolder(uri, failIfExists);
  }

  // The folders of these names are links to the cursors.
  std::vector<std::wstring> links;
  // The most separators a new folder's path may hold; 0 for no bound.
  std::ptrdiff_t deepestFolder = 0;

protected:
  P<win32::CFileSystem> inner = win32::CFileSystem::create();
};

// The Windows file system with its native copy, which records every copy it is offered,
// and which may refuse them (as a file system that cannot copy the pair) or fail them.
class CNativeCopyFileSystem : public CStreamOnlyFileSystem {
public:
  enum class Copy { native, notImplemented, failing };

  void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override {
    calls.push_back({textOf(source), textOf(destination), overwrite, listener != nullptr});
    if (copy == Copy::notImplemented) {
      IFileSystem::copyFile(source, destination, overwrite, listener);
    }
    if (copy == Copy::failing) throw CFileError(String("the copy failed"), nullptr);
    inner->copyFile(source, destination, overwrite, listener);
  }

  struct Call {
    std::wstring source;
    std::wstring destination;
    bool overwrite;
    bool listened;  // a listener came with the copy
    bool operator==(const Call& other) const {
      return source == other.source && destination == other.destination &&
             overwrite == other.overwrite && listened == other.listened;
    }
  };
  Copy copy = Copy::native;
  std::vector<Call> calls;
};

// "alt" URIs for the files that "file" URIs name: a file system of another scheme, which
// copies nothing itself (the manager copies through the streams). Its cursors and
// ancestors name folders by "alt" URIs, or, as the shell's items do, by "file" URIs.
class CAltFileSystem : public CObject, public virtual IFileSystem {
public:
  bool canHandleURI(const IURI& uri) override { return uri.isScheme(String(L"alt")); }
  bool ownsVolumeId(const String& /*id*/) override { return false; }
  P<IFileSystemVolume> getVolumeOfURI(const IURI& uri) override {
    return inner->getVolumeOfURI(*file(uri));
  }
  P<IFileSystemVolume> getVolume(const String& id) override { return inner->getVolume(id); }
  P<IConstEnum> getVolumeIds(const String& scheme) override { return inner->getVolumeIds(scheme); }
  void addVolumeListener(PFrail<IFileSystemVolumeListener> /*listener*/) override {}
  void addVolumeListener(P<IFileSystemVolumeListener> /*listener*/) override {}
  void removeVolumeListener(IFileSystemVolumeListener* /*listener*/) override {}
  int64_t getAvailableSpace(const IURI& uri) override {
    return inner->getAvailableSpace(*file(uri));
  }
  P<IConstEnum> getRootURIs() override { return inner->getRootURIs(); }
  P<IEnum> getAncestorURIs(const IURI& uri) override {
    const P<IEnum> levels = inner->getAncestorURIs(*file(uri));
    if (ancestorsAsFiles) return levels;
    P<IArray> named = createArray();
    while (levels->hasMore()) {
      P<IURI> level(dynamic_cast<IURI*>(levels->next().get()));
      if (level->isScheme(String(L"file"))) level = withScheme(*level, L"alt");
      named->add(P<IBase>(level));
    }
    return named->getEnum();
  }
  P<IFileObjectCursor> getFolderCursor(const IURI& folder, const String& pattern) override {
    return P<IFileObjectCursor>::adopt(new CStandInCursor(
        inner->getFolderCursor(*file(folder), pattern), entriesAsFiles ? L"" : L"alt", {}));
  }
  P<IFileObjectCursor> getShellFolderCursor(const IURI& folder) override {
    return inner->getShellFolderCursor(*file(folder));
  }
  bool isVirtualURI(const IURI& /*uri*/) override { return false; }
  P<IFileObject> getFileObject(const IURI& uri) override {
    return inner->getFileObject(*file(uri));
  }
  P<IURI> getDefaultIconURI() override { return nullptr; }
  P<IBase> getExtra(const String& /*key*/) override { return nullptr; }
  P<IFileInformation> getFileInformation(const IURI& uri) override {
    return inner->getFileInformation(*file(uri));
  }
  bool deleteFile(const IURI& uri, bool undoable) override {
    return inner->deleteFile(*file(uri), undoable);
  }
  bool deleteFolder(const IURI& uri, bool undoable) override {
    return inner->deleteFolder(*file(uri), undoable);
  }
  bool deleteFolderTree(const IURI& uri, bool undoable) override {
    return inner->deleteFolderTree(*file(uri), undoable);
  }
  bool createFolder(const IURI& uri, bool failIfExists) override {
    return inner->createFolder(*file(uri), failIfExists);
  }

  bool entriesAsFiles = false;
  bool ancestorsAsFiles = false;

private:
  static P<IURI> file(const IURI& uri) { return withScheme(uri, L"file"); }

  P<win32::CFileSystem> inner = win32::CFileSystem::create();
};

// Streams for "alt" URIs: the disk streams of the files they name.
class CAltStreamFactory : public win32::CDiskStreamFactory {
public:
  P<IInStream> tryOpenInStream(const IURI& uri, int32_t share) override {
    if (!uri.isScheme(String(L"alt"))) return nullptr;
    return CDiskStreamFactory::tryOpenInStream(*withScheme(uri, L"file"), share);
  }
  P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t share, int32_t creation,
                                 bool deleteOnClose) override {
    if (!uri.isScheme(String(L"alt"))) return nullptr;
    return CDiskStreamFactory::tryOpenOutStream(*withScheme(uri, L"file"), share, creation,
                                                deleteOnClose);
  }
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
  // A name that no other run sends to the recycle bin, which keeps what it gets by name.
  std::wstring unique(const std::wstring& name) const {
    return temp.path().substr(temp.path().rfind(L'\\') + 1) + L"-" + name;
  }
  // A tree of files (one whose name URIs escape), sub-folders and an empty folder;
  // expectTree finds it at `name`.
  void makeTree(const std::wstring& name) {
    for (const std::wstring& each :
         {name, name + L"\\sub", name + L"\\sub\\deeper", name + L"\\empty"}) {
      ASSERT_TRUE(CreateDirectoryW(at(each).c_str(), nullptr)) << GetLastError();
    }
    ASSERT_TRUE(writeFile(at(name + L"\\a.txt"), "a"));
    ASSERT_TRUE(writeFile(at(name + L"\\sub\\keep me #%.txt"), "keep"));
    ASSERT_TRUE(writeFile(at(name + L"\\sub\\deeper\\x.txt"), "x"));
  }
  void expectTree(const std::wstring& name) {
    EXPECT_EQ(namesIn(at(name)), (std::vector<std::wstring>{L"a.txt", L"empty", L"sub"}));
    EXPECT_EQ(readFile(at(name + L"\\a.txt")), "a");
    EXPECT_EQ(readFile(at(name + L"\\sub\\keep me #%.txt")), "keep");
    EXPECT_EQ(readFile(at(name + L"\\sub\\deeper\\x.txt")), "x");
    EXPECT_TRUE(namesIn(at(name + L"\\empty")).empty());
  }
  // A folder in the way of a move, with a file of its own.
  void makeOldFolder(const std::wstring& name) {
    ASSERT_TRUE(CreateDirectoryW(at(name).c_str(), nullptr));
    ASSERT_TRUE(writeFile(at(name + L"\\old.txt"), "old"));
  }

  testsupport::TempFolder temp;
  P<CFileSystemManager> manager = CFileSystemManager::create();
  P<CStreamOnlyFileSystem> streams;
};

TEST_F(CFileSystemManagerCopyTest, AStreamCopyReportsEveryBlock) {
  const std::string bytes(150000, 'q');
  ASSERT_TRUE(writeFile(at(L"a.bin"), bytes));
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  manager->copyFile(*uri(L"a.bin"), *uri(L"b.bin"), false, progress.get());
  EXPECT_EQ(readFile(at(L"b.bin")), bytes);
  EXPECT_EQ(progress->calls, (std::vector<std::pair<int64_t, int64_t>>{
                                 {65536, 150000}, {131072, 150000}, {150000, 150000}}));
  // An empty file: an empty copy, and the listener never hears of it.
  ASSERT_TRUE(writeFile(at(L"empty.bin"), ""));
  P<CProgress> silent = P<CProgress>::adopt(new CProgress());
  manager->copyFile(*uri(L"empty.bin"), *uri(L"empty-copy.bin"), false, silent.get());
  EXPECT_EQ(readFile(at(L"empty-copy.bin")), "");
  EXPECT_TRUE(silent->calls.empty());
  // Only the copies stay: no temporary file is left beside them.
  EXPECT_EQ(namesIn(temp.path()).size(), 4u);
}

TEST_F(CFileSystemManagerCopyTest, AnExistingDestinationIsReplacedOnlyWithOverwrite) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "new"));
  ASSERT_TRUE(writeFile(at(L"b.txt"), "old"));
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
  ASSERT_TRUE(writeFile(at(L"a.txt"), "a"));
  for (bool overwrite : {false, true}) {
    EXPECT_THROW(
        manager->copyFile(*uri(L"a.txt"), CURI(String(L"nofs://host/b.txt")), overwrite, nullptr),
        CURITypeNotSupportedError);
  }
  EXPECT_THROW(manager->copyFile(*uri(L"a.txt"), *folder(L"dir"), false, nullptr),
               CInvalidArgError);
  EXPECT_THROW(manager->copyFile(CURI(), *uri(L"b.txt"), false, nullptr), CInvalidArgError);
}

// The destination was opened first: a missing source emptied it, a source that is the
// destination under another name destroyed itself, and a cancelled copy took the old
// destination along.
TEST_F(CFileSystemManagerCopyTest, AFailedOrCancelledCopyLeavesTheDestinationAsItWas) {
  ASSERT_TRUE(writeFile(at(L"keep.txt"), "keep"));
  EXPECT_THROW(manager->copyFile(*uri(L"missing.txt"), *uri(L"keep.txt"), true, nullptr),
               CFileNotFoundError);
  EXPECT_EQ(readFile(at(L"keep.txt")), "keep");

  String text;
  uri(L"keep.txt")->toString(text);
  const CURI sameFile(String(L"FILE") + text.substring(4));
  manager->copyFile(sameFile, *uri(L"keep.txt"), true, nullptr);
  EXPECT_EQ(readFile(at(L"keep.txt")), "keep");

  ASSERT_TRUE(writeFile(at(L"big.bin"), std::string(200000, 'b')));
  for (int cancelAt : {1, 2}) {
    P<CProgress> progress = P<CProgress>::adopt(new CProgress());
    progress->cancelAt = cancelAt;
    manager->copyFile(*uri(L"big.bin"), *uri(L"keep.txt"), true, progress.get());
    EXPECT_EQ(readFile(at(L"keep.txt")), "keep") << cancelAt;
    manager->copyFile(*uri(L"big.bin"), *uri(L"new.bin"), false, progress.get());
    EXPECT_EQ(readFile(at(L"new.bin")), kMissingFile) << cancelAt;
  }
  EXPECT_EQ(namesIn(temp.path()), (std::vector<std::wstring>{L"big.bin", L"keep.txt"}));
}

// Wine's shell moves what goes to the recycle bin into $XDG_DATA_HOME/Trash, a folder
// of this program's own; the source is taken out of it again.
TEST_F(CFileSystemManagerCopyTest, AMoveSendsTheSourceToTheRecycleBinOnlyWhenTheCopyIsWhole) {
  const std::wstring source = temp.path().substr(temp.path().rfind(L'\\') + 1) + L"-a.txt";
  ASSERT_TRUE(writeFile(at(source), "a"));
  ASSERT_TRUE(writeFile(at(L"old.txt"), "old"));
  P<CProgress> cancel = P<CProgress>::adopt(new CProgress());
  cancel->cancelAt = 1;
  manager->moveFile(*uri(source), *uri(L"old.txt"), true, cancel.get());
  EXPECT_EQ(readFile(at(source)), "a");
  EXPECT_EQ(readFile(at(L"old.txt")), "old");
  manager->moveFile(*uri(source), *uri(L"b.txt"), false, cancel.get());
  EXPECT_EQ(readFile(at(source)), "a");

  manager->moveFile(*uri(source), *uri(L"old.txt"), true);
  EXPECT_EQ(readFile(at(source)), kMissingFile);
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
    ASSERT_TRUE(writeFile(at(source + L"\\top.txt"), "top"));
    ASSERT_TRUE(writeFile(at(source + L"\\sub\\inner.txt"), "inner"));
    ASSERT_TRUE(writeFile(at(source + L"\\.hidden"), "hidden"));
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
    for (const wchar_t* folder : {L"\\sub", L"\\empty", L""})
      RemoveDirectoryW((tree + folder).c_str());
    DeleteFileW((trash + L"\\Trash\\info\\" + source + L".trashinfo").c_str());
    return there;
  }

  void expectMoved(const std::wstring& to) {
    EXPECT_EQ(readFile(at(to + L"\\top.txt")), "top");
    EXPECT_EQ(readFile(at(to + L"\\sub\\inner.txt")), "inner");
    EXPECT_EQ(readFile(at(to + L"\\.hidden")), "hidden");
    EXPECT_TRUE(GetFileAttributesW(at(to + L"\\empty").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(readFile(at(source + L"\\top.txt")), kMissingFile);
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
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::wstring>{to});
    EXPECT_EQ(readFile(at(to + L"\\sub\\inner.txt")), "inner");
    EXPECT_EQ(namesIn(at(to)),
              (std::vector<std::wstring>{L".hidden", L"empty", L"sub", L"top.txt"}));
  }
}

TEST_F(CFileSystemManagerFolderMoveTest, AnExistingFolderIsReplacedOnlyWithOverwrite) {
  ASSERT_TRUE(CreateDirectoryW(at(L"b").c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(L"b\\old.txt"), "old"));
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
  EXPECT_EQ(readFile(at(L"b\\old.txt")), kMissingFile);
  EXPECT_EQ(namesIn(temp.path()), std::vector<std::wstring>{L"b"});
}

// The old destination went first; a copy that then failed left neither the old folder
// nor a whole new one.
TEST_F(CFileSystemManagerFolderMoveTest, AFailedCopyLeavesTheSourceAndTheOldFolder) {
  ASSERT_TRUE(CreateDirectoryW(at(L"b").c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(L"b\\old.txt"), "old"));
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
  EXPECT_EQ(namesIn(at(L"b")), std::vector<std::wstring>{L"old.txt"});
  // Without a folder in the way, what was copied stays.
  EXPECT_TRUE(GetFileAttributesW(at(L"c\\sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(readFile(at(source + L"\\sub\\inner.txt")), "inner");
  EXPECT_EQ(readFile(at(source + L"\\top.txt")), "top");
  std::vector<std::wstring> expected = {source, L"b", L"c"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(temp.path()), expected);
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

// A link inside the tree is not entered: what it leads to is no part of the tree, and a
// link to an ancestor copied the tree into itself until the paths grew too long. Wine
// makes no links, so the cursor reports one for a plain folder.
TEST_F(CFileSystemManagerFolderMoveTest, LinksToFoldersAreNotEntered) {
  ASSERT_TRUE(CreateDirectoryW(at(source + L"\\link").c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(source + L"\\link\\elsewhere.txt"), "elsewhere"));
  streams->links = {L"link"};
  manager->moveFolder(*folder(source), *folder(L"b"), false);
  EXPECT_EQ(namesIn(at(L"b")),
            (std::vector<std::wstring>{L".hidden", L"empty", L"sub", L"top.txt"}));
  // The source goes whole, the link with it.
  if (!trashFolder().empty()) {
    const std::wstring link = trashFolder() + L"\\files\\" + source + L"\\link";
    EXPECT_EQ(readFile(link + L"\\elsewhere.txt"), "elsewhere");
    testsupport::removeTree(link);
  }
  expectMoved(L"b");
}

// The copy of two "file" URIs is offered to the newest file system that takes the
// destination, with the caller's arguments; a failure of that copy is the copy's. A
// manager that went to the streams would lose what the native copy keeps, such as the
// source's last write time.
// The native copy returns as well when its listener stops it: the move then keeps its
// source, and the old destination stays as it was.
TEST_F(CFileSystemManagerCopyTest, ANativeMoveThatIsStoppedKeepsTheSource) {
  P<CNativeCopyFileSystem> native = P<CNativeCopyFileSystem>::adopt(new CNativeCopyFileSystem());
  P<CFileSystemManager> natives = CFileSystemManager::create();
  natives->addFileSystem(native.get());
  ASSERT_TRUE(writeFile(at(L"a.txt"), "a"));
  ASSERT_TRUE(writeFile(at(L"old.txt"), "old"));
  P<CProgress> stop = P<CProgress>::adopt(new CProgress());
  stop->cancelAt = 1;
  natives->moveFile(*uri(L"a.txt"), *uri(L"old.txt"), true, stop.get());
  EXPECT_EQ(native->calls.size(), 1u);
  EXPECT_EQ(readFile(at(L"a.txt")), "a");
  EXPECT_EQ(readFile(at(L"old.txt")), "old");
  EXPECT_EQ(namesIn(temp.path()), (std::vector<std::wstring>{L"a.txt", L"old.txt"}));
}

TEST_F(CFileSystemManagerCopyTest, TwoFileURIsAreCopiedNativelyByTheNewestFileSystem) {
  P<CNativeCopyFileSystem> older = P<CNativeCopyFileSystem>::adopt(new CNativeCopyFileSystem());
  P<CNativeCopyFileSystem> newer = P<CNativeCopyFileSystem>::adopt(new CNativeCopyFileSystem());
  P<CFileSystemManager> natives = CFileSystemManager::create();
  natives->addFileSystem(older.get());
  natives->addFileSystem(newer.get());
  ASSERT_TRUE(writeFile(at(L"a.txt"), "abc"));
  // 2001-02-03 04:05:06 UTC.
  const FILETIME written = {0x7DB50500u, 0x01C08D96u};
  setLastWriteTime(at(L"a.txt"), written);
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  natives->copyFile(*uri(L"a.txt"), *uri(L"b.txt"), false, nullptr);
  natives->copyFile(*uri(L"a.txt"), *uri(L"c.txt"), true, progress.get());
  const std::wstring a = textOf(*uri(L"a.txt"));
  EXPECT_EQ(newer->calls,
            (std::vector<CNativeCopyFileSystem::Call>{{a, textOf(*uri(L"b.txt")), false, false},
                                                      {a, textOf(*uri(L"c.txt")), true, true}}));
  EXPECT_TRUE(older->calls.empty());
  // The caller's listener hears the native copy's progress.
  EXPECT_FALSE(progress->calls.empty());
  for (const wchar_t* copy : {L"b.txt", L"c.txt"}) {
    EXPECT_EQ(readFile(at(copy)), "abc");
    EXPECT_TRUE(sameTime(lastWriteTime(at(copy)), written)) << copy;
  }

  newer->copy = CNativeCopyFileSystem::Copy::failing;
  EXPECT_THROW(natives->copyFile(*uri(L"a.txt"), *uri(L"d.txt"), false, nullptr), CFileError);
  EXPECT_EQ(readFile(at(L"d.txt")), kMissingFile);
  // A file system that cannot copy the pair leaves it to the streams, which write anew.
  newer->copy = CNativeCopyFileSystem::Copy::notImplemented;
  natives->copyFile(*uri(L"a.txt"), *uri(L"d.txt"), false, nullptr);
  EXPECT_EQ(readFile(at(L"d.txt")), "abc");
  EXPECT_FALSE(sameTime(lastWriteTime(at(L"d.txt")), written));
  EXPECT_EQ(newer->calls.size(), 4u);
  EXPECT_TRUE(older->calls.empty());
}

// The recycle bin takes absolute paths on a drive only. A move from a path relative to
// the current folder copied, then failed and left both; the source now goes for good
// once the copy is whole.
TEST_F(CFileSystemManagerCopyTest, ASourceTheRecycleBinCannotTakeGoesForGoodOnceCopied) {
  struct CurrentFolder {
    explicit CurrentFolder(const std::wstring& path) {
      GetCurrentDirectoryW(MAX_PATH, before);
      entered = SetCurrentDirectoryW(path.c_str()) != FALSE;
    }
    ~CurrentFolder() { SetCurrentDirectoryW(before); }
    wchar_t before[MAX_PATH] = {};
    bool entered;
  } current(temp.path());
  ASSERT_TRUE(current.entered);
  ASSERT_TRUE(writeFile(at(L"relative.txt"), "r"));
  makeTree(L"relative");
  manager->moveFile(CURI(String(L"file:relative.txt")), *uri(L"moved.txt"), false);
  EXPECT_EQ(readFile(at(L"moved.txt")), "r");
  EXPECT_FALSE(exists(at(L"relative.txt")));
  manager->moveFolder(CURI(String(L"file:relative/")), *folder(L"moved"), false);
  expectTree(L"moved");
  EXPECT_FALSE(exists(at(L"relative")));
}

// A file moved onto itself under another spelling was copied onto itself, then deleted
// as the source.
TEST_F(CFileSystemManagerCopyTest, AFileDoesNotMoveOntoItself) {
  ASSERT_TRUE(writeFile(at(L"keep.txt"), "keep"));
  const std::wstring text = textOf(*uri(L"keep.txt"));
  const std::wstring parent = text.substr(0, text.rfind(L'/') + 1);
  for (const std::wstring& same :
       {L"FILE" + text.substr(4), parent + L"/keep.txt", parent + L"KEEP.TXT", text}) {
    for (bool overwrite : {false, true}) {
      EXPECT_THROW(manager->moveFile(*uri(L"keep.txt"), CURI(String(same.c_str())), overwrite),
                   CFileError)
          << testsupport::utf8(String(same.c_str()));
    }
  }
  EXPECT_EQ(readFile(at(L"keep.txt")), "keep");
  EXPECT_EQ(namesIn(temp.path()), std::vector<std::wstring>{L"keep.txt"});
}

// A folder moved into itself under another spelling copied itself level by level, and an
// ancestor of the source named with a doubled separator was replaced, the source with it.
// Folders deeper than the bound cannot be made, so that a copy into itself fails.
TEST_F(CFileSystemManagerCopyTest, AFolderDoesNotMoveIntoItselfUnderAnotherSpelling) {
  for (const wchar_t* name :
       {L"mv", L"mv\\source folder", L"mv\\source folder\\sub", L"mv\\top", L"mv\\top\\src"}) {
    ASSERT_TRUE(CreateDirectoryW(at(name).c_str(), nullptr));
  }
  ASSERT_TRUE(writeFile(at(L"mv\\source folder\\keep.txt"), "keep"));
  ASSERT_TRUE(writeFile(at(L"mv\\source folder\\sub\\inner.txt"), "inner"));
  ASSERT_TRUE(writeFile(at(L"mv\\top\\keep.txt"), "top"));
  ASSERT_TRUE(writeFile(at(L"mv\\top\\src\\a.txt"), "a"));
  const std::wstring mvPath = wide(folder(L"mv")->getPath());
  streams->deepestFolder = std::count(mvPath.begin(), mvPath.end(), L'/') + 4;

  const std::wstring mv = textOf(*folder(L"mv"));
  const std::wstring source = mv + L"source%20folder/";
  std::vector<std::pair<std::wstring, std::wstring>> moves = {
      {source, mv + L"/source%20folder/in/"},
      {source, mv + L"source%20folder./in/"},
      {source, mv + L"source%20folder/./sub/../in/"},
      {mv + L"top/src/", mv + L"/top/"},
  };
  wchar_t shortName[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(at(L"mv\\source folder").c_str(), shortName, MAX_PATH);
  const std::wstring shortPath(shortName, length < MAX_PATH ? length : 0);
  if (!shortPath.empty() && shortPath.find(L"source folder") == std::wstring::npos) {
    moves.emplace_back(source, textOf(*nativePathToURI(String((shortPath + L"\\in\\").c_str()))));
  } else {
    std::fprintf(stderr, "no 8.3 name for 'source folder': the short spelling is not tried\n");
  }
  for (const auto& [from, to] : moves) {
    for (bool overwrite : {false, true}) {
      EXPECT_THROW(
          manager->moveFolder(CURI(String(from.c_str())), CURI(String(to.c_str())), overwrite),
          CFileError)
          << testsupport::utf8(String(to.c_str())) << " " << overwrite;
    }
  }
  EXPECT_EQ(namesIn(at(L"mv")), (std::vector<std::wstring>{L"source folder", L"top"}));
  EXPECT_EQ(namesIn(at(L"mv\\source folder")), (std::vector<std::wstring>{L"keep.txt", L"sub"}));
  EXPECT_EQ(namesIn(at(L"mv\\source folder\\sub")), std::vector<std::wstring>{L"inner.txt"});
  EXPECT_EQ(readFile(at(L"mv\\source folder\\keep.txt")), "keep");
  EXPECT_EQ(namesIn(at(L"mv\\top")), (std::vector<std::wstring>{L"keep.txt", L"src"}));
  EXPECT_EQ(readFile(at(L"mv\\top\\keep.txt")), "top");
  EXPECT_EQ(readFile(at(L"mv\\top\\src\\a.txt")), "a");
}

// The cursor over a shell item's folder names its entries by "file" URIs. Each entry was
// taken for its own target: an existing folder to replace, so every sub-folder went for
// good. The system object hands such moves to the manager.
TEST_F(CFileSystemManagerCopyTest, AShellItemsFolderMovesWithItsSubFolders) {
  P<CFileSystemManager> windows = CFileSystemManager::create();
  windows->addFileSystem(win32::CFileSystem::create().get());
  const auto shellURI = [this](const std::wstring& name) {
    return win32::itemIDListToURI(*win32::pathToIdList(String(at(name).c_str())), true);
  };
  int round = 0;
  for (bool throughSystem : {false, true}) {
    for (bool overwrite : {false, true}) {
      const std::wstring tree = unique(L"shell-" + std::to_wstring(round));
      const std::wstring target = L"moved-" + std::to_wstring(round++);
      makeTree(tree);
      if (overwrite) makeOldFolder(target);
      const P<IURI> from = shellURI(tree);
      ASSERT_TRUE(from->isScheme(String(L"shellid")));
      if (throughSystem) {
        getSystem()->moveFolder(*from, *folder(target), overwrite);
      } else {
        windows->moveFolder(*from, *folder(target), overwrite);
      }
      expectTree(target);
      EXPECT_FALSE(exists(at(tree)));
      EXPECT_TRUE(takeFromTrash(tree)) << round;
    }
  }
  // Nor does such a folder move into itself.
  const std::wstring self = unique(L"shell-self");
  makeTree(self);
  for (bool overwrite : {false, true}) {
    EXPECT_THROW(windows->moveFolder(*shellURI(self), *folder(self + L"\\sub"), overwrite),
                 CFileError);
    EXPECT_THROW(windows->moveFolder(*shellURI(self + L"\\sub"), *folder(self), overwrite),
                 CFileError);
  }
  expectTree(self);
}

// A file system of another scheme, "alt", whose streams are disk streams: moves between
// it and "file" URIs, and within it, go through the streams.
class CFileSystemManagerSchemesTest : public CFileSystemManagerCopyTest {
protected:
  void SetUp() override {
    CFileSystemManagerCopyTest::SetUp();
    manager->addFileSystem(alt.get());
    getStreamManager()->addFactory(altStreams.get());
  }
  void TearDown() override { getStreamManager()->removeFactory(altStreams.get()); }

  P<CAltFileSystem> alt = P<CAltFileSystem>::adopt(new CAltFileSystem());
  P<CAltStreamFactory> altStreams = P<CAltStreamFactory>::adopt(new CAltStreamFactory());
};

// The other file system may name a folder's entries by its own URIs or, as the shell
// does, by "file" URIs; the source goes to the recycle bin either way.
TEST_F(CFileSystemManagerSchemesTest, MovesAcrossSchemes) {
  struct Case {
    const wchar_t* from;
    const wchar_t* to;
    bool namedByFiles;
  };
  int round = 0;
  for (const Case& each : {Case{L"file", L"alt", false}, Case{L"alt", L"file", false},
                           Case{L"alt", L"alt", false}, Case{L"alt", L"file", true}}) {
    alt->entriesAsFiles = alt->ancestorsAsFiles = each.namedByFiles;
    for (bool overwrite : {false, true}) {
      const std::wstring n = std::to_wstring(round++);
      SCOPED_TRACE(testsupport::utf8(
          String((std::wstring(each.from) + L" to " + each.to + (overwrite ? L", overwrite" : L""))
                     .c_str())));
      const std::wstring file = unique(L"file-" + n);
      ASSERT_TRUE(writeFile(at(file), "moved " + testsupport::utf8(String(n.c_str()))));
      if (overwrite) {
        ASSERT_TRUE(writeFile(at(L"file-target-" + n), "old"));
      }
      manager->moveFile(*withScheme(*uri(file), each.from),
                        *withScheme(*uri(L"file-target-" + n), each.to), overwrite);
      EXPECT_EQ(readFile(at(L"file-target-" + n)), "moved " + testsupport::utf8(String(n.c_str())));
      EXPECT_FALSE(exists(at(file)));
      EXPECT_TRUE(takeFromTrash(file));

      const std::wstring tree = unique(L"tree-" + n);
      const std::wstring target = L"tree-target-" + n;
      makeTree(tree);
      if (overwrite) makeOldFolder(target);
      manager->moveFolder(*withScheme(*folder(tree), each.from),
                          *withScheme(*folder(target), each.to), overwrite);
      expectTree(target);
      EXPECT_FALSE(exists(at(tree)));
      EXPECT_TRUE(takeFromTrash(tree));
    }
  }
}

// Entries named by "file" URIs, where the folder's ancestors name it by its "alt" URI,
// lie in no folder that the move knows: refused before anything is touched.
TEST_F(CFileSystemManagerSchemesTest, EntriesThatHaveNoPlaceAreRefusedFirst) {
  alt->entriesAsFiles = true;
  makeTree(L"a");
  makeOldFolder(L"b");
  const P<IURI> from = withScheme(*folder(L"a"), L"alt");
  for (bool overwrite : {true, false}) {
    const std::wstring to = overwrite ? L"b" : L"c";
    try {
      manager->moveFolder(*from, *folder(to), overwrite);
      ADD_FAILURE() << "moved entries that have no place";
    } catch (const CFileError& e) {
      EXPECT_EQ(wide(e.getDescription()),
                L"Error moving folder '" + textOf(*from) + L"' to '" + textOf(*folder(to)) + L"'.");
    }
  }
  expectTree(L"a");
  EXPECT_EQ(namesIn(at(L"b")), std::vector<std::wstring>{L"old.txt"});
  EXPECT_EQ(namesIn(temp.path()), (std::vector<std::wstring>{L"a", L"b"}));
}

}  // namespace
}  // namespace ovra
