#include "win32/system/CSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/CFileError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/IPathes.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/filesystem/IProgressListener.h"

namespace ovra::win32 {
namespace {

using testsupport::exists;
using testsupport::kMissingFile;
using testsupport::namesIn;
using testsupport::readFile;
using testsupport::wide;
using testsupport::writeFile;

std::wstring text(const P<IURI>& uri) {
  if (!uri) return L"(null)";
  String out;
  return wide(uri->toString(out));
}

// The entry's name as the file system keeps it, whatever the letter case asked for.
std::wstring storedName(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(path.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return L"(missing)";
  FindClose(search);
  return entry.cFileName;
}

// Hears progress; answers false from call `cancelAt` on (0: never).
class CProgress : public CObject, public virtual IProgressListener {
public:
  bool onProgress(int64_t done, int64_t total) override {
    calls.emplace_back(done, total);
    return cancelAt == 0 || static_cast<int>(calls.size()) < cancelAt;
  }
  bool onFileProgress(const String& name, int64_t done, int64_t total) override {
    names.push_back(wide(name));
    return onProgress(done, total);
  }

  int cancelAt = 0;
  std::vector<std::pair<int64_t, int64_t>> calls;
  std::vector<std::wstring> names;
};

class CSystemFilesTest : public ::testing::Test {
protected:
  std::wstring at(const std::wstring& name) const { return temp.path() + L"\\" + name; }
  P<IURI> uri(const std::wstring& name) const {
    return getPathes()->nativePathToURI(String(at(name).c_str()));
  }
  P<IURI> folder(const std::wstring& name) const {
    return getPathes()->nativePathToURI(String((at(name) + L"\\").c_str()));
  }

  testsupport::TempFolder temp;
  P<CSystem> system = CSystem::create();
};

TEST_F(CSystemFilesTest, ExistenceAndFolders) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "a"));
  ASSERT_TRUE(CreateDirectoryW(at(L"dir").c_str(), nullptr));
  EXPECT_TRUE(system->exists(*uri(L"a.txt")));
  EXPECT_FALSE(system->exists(*uri(L"missing.txt")));
  EXPECT_FALSE(system->exists(CURI(String(L"shellid:/1f50/"))));

  EXPECT_TRUE(system->isFolder(*folder(L"dir")));
  EXPECT_TRUE(system->isFolder(*uri(L"dir")));
  EXPECT_FALSE(system->isFolder(*uri(L"a.txt")));
  EXPECT_FALSE(system->isFolder(*folder(L"a.txt")));
  EXPECT_FALSE(system->isFolder(*folder(L"missing")));
  EXPECT_TRUE(system->isFolder(CURI(String(L"file:///C:/"))));
  EXPECT_TRUE(system->isFolder(CURI(String(L"file:///C:"))));

  // A folder deep enough to take the long form (\\?\C:\...).
  std::wstring deep = temp.path();
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(50, L'd');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
  }
  const P<IURI> deepFolder = getPathes()->nativePathToURI(String((deep + L"\\").c_str()));
  ASSERT_EQ(wide(system->uriToNativePath(*deepFolder, false)).rfind(L"\\\\?\\", 0), 0u);
  EXPECT_TRUE(system->isFolder(*deepFolder));
  EXPECT_TRUE(
      system->deleteFolderTree(*folder(L"dddddddddddddddddddddddddddddddddddddddddddddddddd")));
  EXPECT_FALSE(exists(at(L"dddddddddddddddddddddddddddddddddddddddddddddddddd")));
}

TEST_F(CSystemFilesTest, DeletionsOfAnEmptyURIAskNoFileSystem) {
  EXPECT_FALSE(system->deleteFile(CURI()));
  EXPECT_FALSE(system->deleteFolder(CURI()));
  EXPECT_FALSE(system->deleteFolderTree(CURI()));
  // These ask the manager, where no file system serves an empty URI.
  EXPECT_FALSE(system->deleteFileToRecycleBin(CURI()));
  EXPECT_FALSE(system->deleteFolderToRecycleBin(CURI()));
  EXPECT_THROW(system->createFolder(CURI(), false), CURITypeNotSupportedError);

  ASSERT_TRUE(writeFile(at(L"a.txt"), "a"));
  EXPECT_TRUE(system->deleteFile(*uri(L"a.txt")));
  EXPECT_FALSE(system->deleteFile(*uri(L"a.txt")));
  EXPECT_TRUE(system->createFolder(*folder(L"x\\y"), true));
  EXPECT_FALSE(system->createFolder(*folder(L"x\\y"), false));
  ASSERT_TRUE(writeFile(at(L"x\\y\\b.txt"), "b"));
  EXPECT_TRUE(system->deleteFolderTree(*folder(L"x")));
  EXPECT_FALSE(exists(at(L"x")));
}

TEST_F(CSystemFilesTest, MovingFiles) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "new"));
  ASSERT_TRUE(writeFile(at(L"b.txt"), "old"));
  try {
    system->moveFile(*uri(L"a.txt"), *uri(L"b.txt"), false);
    ADD_FAILURE() << "moved over an existing file";
  } catch (const CFileError& e) {
    String source, destination;
    EXPECT_EQ(wide(e.getDescription()), L"Error moving file '" +
                                            wide(uri(L"a.txt")->toString(source)) + L"' to '" +
                                            wide(uri(L"b.txt")->toString(destination)) + L"'.");
  }
  EXPECT_EQ(readFile(at(L"a.txt")), "new");
  EXPECT_EQ(readFile(at(L"b.txt")), "old");

  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  system->moveFile(*uri(L"a.txt"), *uri(L"b.txt"), true, progress.get());
  EXPECT_FALSE(exists(at(L"a.txt")));
  EXPECT_EQ(readFile(at(L"b.txt")), "new");
  EXPECT_EQ(progress->calls, (std::vector<std::pair<int64_t, int64_t>>{{0, 3}, {3, 3}}));

  system->moveFile(*uri(L"b.txt"), *uri(L"c.txt"), false);
  EXPECT_EQ(readFile(at(L"c.txt")), "new");
  // A file moved onto itself stays.
  system->moveFile(*uri(L"c.txt"), *uri(L"c.txt"), true);
  EXPECT_EQ(readFile(at(L"c.txt")), "new");

  EXPECT_THROW(system->moveFile(*uri(L"missing.txt"), *uri(L"c.txt"), true), CFileNotFoundError);
  EXPECT_EQ(readFile(at(L"c.txt")), "new");
}

// The move went on after its listener had said to stop.
TEST_F(CSystemFilesTest, AStoppedMoveLeavesTheSource) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "new"));
  ASSERT_TRUE(writeFile(at(L"b.txt"), "old"));
  for (const bool overwrite : {false, true}) {
    P<CProgress> progress = P<CProgress>::adopt(new CProgress());
    progress->cancelAt = 1;
    system->moveFile(*uri(L"a.txt"), *uri(L"b.txt"), overwrite, progress.get());
    system->moveFile(*uri(L"a.txt"), *uri(L"c.txt"), overwrite, progress.get());
    EXPECT_EQ(progress->calls, (std::vector<std::pair<int64_t, int64_t>>{{0, 3}, {0, 3}}));
    EXPECT_EQ(namesIn(temp.path()), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
    EXPECT_EQ(readFile(at(L"b.txt")), "old");
  }
}

// A file that goes to another volume is copied, as the copies are, and its source
// deleted; a stop in the middle of the copy leaves both files as they were.
TEST_F(CSystemFilesTest, AMoveToAnotherVolumeCopiesAndStopsAsACopyDoes) {
  std::wstring other = L"Z:\\dev\\shm\\qbvn-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(GetTickCount());
  ASSERT_TRUE(writeFile(at(L"probe.txt"), "p"));
  const bool made = CreateDirectoryW(other.c_str(), nullptr) != FALSE;
  const bool elsewhere =
      made && !MoveFileExW(at(L"probe.txt").c_str(), (other + L"\\probe.txt").c_str(), 0) &&
      GetLastError() == ERROR_NOT_SAME_DEVICE;
  if (!elsewhere) {
    DeleteFileW((other + L"\\probe.txt").c_str());
    RemoveDirectoryW(other.c_str());
    GTEST_SKIP() << "no folder on another volume";
  }
  const P<IURI> target = getPathes()->nativePathToURI(String((other + L"\\big.bin").c_str()));
  const std::string bytes(200000, 'b');
  ASSERT_TRUE(writeFile(at(L"big.bin"), bytes));
  ASSERT_TRUE(writeFile(other + L"\\big.bin", "old"));
  for (int cancelAt : {2, 3}) {
    P<CProgress> progress = P<CProgress>::adopt(new CProgress());
    progress->cancelAt = cancelAt;
    system->moveFile(*uri(L"big.bin"), *target, true, progress.get());
    EXPECT_TRUE(readFile(at(L"big.bin")) == bytes);
    EXPECT_EQ(readFile(other + L"\\big.bin"), "old");
    EXPECT_EQ(namesIn(other), std::vector<std::wstring>{L"big.bin"});
  }
  EXPECT_THROW(system->moveFile(*uri(L"big.bin"), *target, false), CFileError);
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  system->moveFile(*uri(L"big.bin"), *target, true, progress.get());
  EXPECT_FALSE(exists(at(L"big.bin")));
  EXPECT_TRUE(readFile(other + L"\\big.bin") == bytes);
  EXPECT_EQ(progress->calls.back(), std::make_pair(int64_t{200000}, int64_t{200000}));
  DeleteFileW((other + L"\\big.bin").c_str());
  RemoveDirectoryW(other.c_str());
}

// The old destination went first, and was lost with the move that then failed.
TEST_F(CSystemFilesTest, AFailedMoveKeepsTheDestination) {
  ASSERT_TRUE(writeFile(at(L"source.txt"), "source"));
  ASSERT_TRUE(writeFile(at(L"target.txt"), "target"));
  HANDLE open = CreateFileW(at(L"source.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  EXPECT_THROW(system->moveFile(*uri(L"source.txt"), *uri(L"target.txt"), true), CFileError);
  CloseHandle(open);
  EXPECT_EQ(readFile(at(L"source.txt")), "source");
  EXPECT_EQ(readFile(at(L"target.txt")), "target");
}

TEST_F(CSystemFilesTest, MovingFolders) {
  for (const wchar_t* name : {L"a", L"a\\sub", L"b"}) {
    ASSERT_TRUE(CreateDirectoryW(at(name).c_str(), nullptr));
  }
  ASSERT_TRUE(writeFile(at(L"a\\sub\\a.txt"), "a"));
  ASSERT_TRUE(writeFile(at(L"b\\b.txt"), "b"));
  EXPECT_THROW(system->moveFolder(*folder(L"a"), *folder(L"b"), false), CFileError);
  EXPECT_EQ(readFile(at(L"b\\b.txt")), "b");

  // With overwrite the old folder goes once the new one is in place.
  system->moveFolder(*folder(L"a"), *folder(L"b"), true);
  EXPECT_FALSE(exists(at(L"a")));
  EXPECT_EQ(readFile(at(L"b\\sub\\a.txt")), "a");
  EXPECT_FALSE(exists(at(L"b\\b.txt")));
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(at(L"*").c_str(), &entry);
  std::vector<std::wstring> names;
  do {
    names.push_back(entry.cFileName);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  EXPECT_EQ(names, (std::vector<std::wstring>{L".", L"..", L"b"}));

  system->moveFolder(*folder(L"b"), *folder(L"c"), false);
  EXPECT_EQ(readFile(at(L"c\\sub\\a.txt")), "a");
}

// A folder's own ancestor was deleted as the destination that was in the way, taking
// the folder with it; a folder moved into itself is refused too.
TEST_F(CSystemFilesTest, AFolderDoesNotMoveIntoItselfNorOverItsAncestor) {
  for (const wchar_t* name : {L"a", L"a\\sub"}) {
    ASSERT_TRUE(CreateDirectoryW(at(name).c_str(), nullptr));
  }
  ASSERT_TRUE(writeFile(at(L"a\\top.txt"), "top"));
  ASSERT_TRUE(writeFile(at(L"a\\sub\\inner.txt"), "inner"));
  EXPECT_THROW(system->moveFolder(*folder(L"a\\sub"), *folder(L"a"), true), CFileError);
  EXPECT_THROW(system->moveFolder(*folder(L"a"), *folder(L"a\\sub\\deeper"), true), CFileError);
  EXPECT_THROW(system->moveFolder(*folder(L"a"), *folder(L"a"), true), CFileError);
  EXPECT_EQ(readFile(at(L"a\\top.txt")), "top");
  EXPECT_EQ(readFile(at(L"a\\sub\\inner.txt")), "inner");
}

// The nesting check took a new letter case for the folder itself and refused it. Wine
// answers success to such a rename and keeps the old name, so the name is read back.
TEST_F(CSystemFilesTest, ANewLetterCaseRenames) {
  ASSERT_TRUE(CreateDirectoryW(at(L"music").c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(L"music\\song.flac"), "song"));
  for (const bool overwrite : {false, true}) {
    const wchar_t* from = overwrite ? L"Music" : L"music";
    const wchar_t* to = overwrite ? L"music" : L"Music";
    system->moveFolder(*folder(from), *folder(to), overwrite);
    EXPECT_EQ(storedName(at(L"music")), to);
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::wstring>{to});
    EXPECT_EQ(readFile(at(L"music\\song.flac")), "song");
  }
  // Without the final "/", under another spelling of the parent, and for a file too.
  std::wstring parent = temp.path();
  CharUpperBuffW(&parent[0], static_cast<DWORD>(parent.size()));
  system->moveFolder(*uri(L"music"),
                     *getPathes()->nativePathToURI(String((parent + L"\\MUSIC").c_str())), false);
  EXPECT_EQ(storedName(at(L"music")), L"MUSIC");
  system->moveFile(*uri(L"music\\song.flac"), *uri(L"music\\Song.FLAC"), false);
  EXPECT_EQ(storedName(at(L"music\\song.flac")), L"Song.FLAC");
  EXPECT_EQ(namesIn(at(L"music")), std::vector<std::wstring>{L"Song.FLAC"});
}

// The old folder had been replaced when its deletion failed: the move threw all the
// same, and left the old folder under a made-up name.
TEST_F(CSystemFilesTest, AMoveOverAFolderThatWillNotGoEntirelySucceeds) {
  for (const wchar_t* name : {L"a", L"b", L"b\\sub"}) {
    ASSERT_TRUE(CreateDirectoryW(at(name).c_str(), nullptr));
  }
  ASSERT_TRUE(writeFile(at(L"a\\new.txt"), "new"));
  ASSERT_TRUE(writeFile(at(L"b\\held.txt"), "held"));
  ASSERT_TRUE(writeFile(at(L"b\\free.txt"), "free"));
  ASSERT_TRUE(writeFile(at(L"b\\sub\\deeper.txt"), "deeper"));
  HANDLE held = CreateFileW(at(L"b\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  testsupport::DebugOutputCapture capture;
  system->moveFolder(*folder(L"a"), *folder(L"b"), true);
  const std::vector<std::string> lines = capture.lines();
  CloseHandle(held);
  EXPECT_EQ(namesIn(at(L"b")), std::vector<std::wstring>{L"new.txt"});
  EXPECT_FALSE(exists(at(L"a")));
  // The rest of the old folder went; what is left is named.
  const std::vector<std::wstring> names = namesIn(temp.path());
  ASSERT_EQ(names.size(), 2u);
  const std::wstring left = names[1];
  EXPECT_TRUE(std::regex_match(left, std::wregex(L"b\\.old-[0-9A-F]{8}"))) << left;
  EXPECT_EQ(namesIn(at(left)), std::vector<std::wstring>{L"held.txt"});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "CSystem::moveFolder -> the old folder '" +
                          testsupport::utf8(String(at(left).c_str())) +
                          "' could not be deleted entirely\n");
}

TEST_F(CSystemFilesTest, CopyingFiles) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "abc"));
  system->copyFile(*uri(L"a.txt"), *uri(L"b.txt"), false);
  EXPECT_EQ(readFile(at(L"b.txt")), "abc");
  EXPECT_THROW(system->copyFile(*uri(L"a.txt"), *uri(L"b.txt"), false), CFileError);
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  ASSERT_TRUE(writeFile(at(L"a.txt"), "abcd"));
  system->copyFile(*uri(L"a.txt"), *uri(L"b.txt"), true, progress.get());
  EXPECT_EQ(readFile(at(L"b.txt")), "abcd");
  EXPECT_EQ(progress->calls.back(), std::make_pair(int64_t{4}, int64_t{4}));
}

// "FILE" is not "file" to the local copy, which then copies through the file-system
// manager and the streams as for any other scheme.
class CSystemLocalCopyTest : public CSystemFilesTest {
protected:
  P<IURI> other(const std::wstring& name) const {
    String text;
    uri(name)->toString(text);
    return P<IURI>::adopt(new CURI(String(L"FILE") + text.substring(4)));
  }
};

TEST_F(CSystemLocalCopyTest, AFileURIIsItsOwnLocalCopy) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "a"));
  const P<IURI> copy = system->copyToLocalFile(*folder(L"local"), *uri(L"a.txt"), nullptr);
  EXPECT_EQ(text(copy), text(uri(L"a.txt")));
  EXPECT_FALSE(exists(at(L"local")));
}

TEST_F(CSystemLocalCopyTest, CopiesGetFreeNames) {
  const std::string bytes(150000, 'x');
  ASSERT_TRUE(writeFile(at(L"song.flac"), bytes));
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  const P<IURI> first =
      system->copyToLocalFile(*folder(L"local"), *other(L"song.flac"), progress.get());
  EXPECT_EQ(text(first), text(uri(L"local\\song.flac")));
  EXPECT_EQ(readFile(at(L"local\\song.flac")), bytes);
  ASSERT_FALSE(progress->calls.empty());
  EXPECT_EQ(progress->calls.back(), std::make_pair(int64_t{150000}, int64_t{150000}));
  EXPECT_EQ(progress->names.front(), L"song.flac");

  const P<IURI> second = system->copyToLocalFile(*folder(L"local"), *other(L"song.flac"), nullptr);
  ASSERT_TRUE(second);
  const std::wstring name = wide(second->getName());
  EXPECT_TRUE(std::regex_match(name, std::wregex(L"song-[0-9]{1,5}\\.flac"))) << name;
  EXPECT_EQ(readFile(at(L"local\\" + name)), bytes);

  // A cancelled copy gives nothing and leaves its part.
  P<CProgress> cancel = P<CProgress>::adopt(new CProgress());
  cancel->cancelAt = 1;
  EXPECT_FALSE(system->copyToLocalFile(*folder(L"local"), *other(L"song.flac"), cancel.get()));
  EXPECT_THROW(system->copyToLocalFile(*folder(L"local"), *other(L"missing.flac"), nullptr),
               CFileNotFoundError);
}

// The folder was made, and then the name was blamed: "no file name in the folder".
TEST_F(CSystemLocalCopyTest, AFolderURIWithoutItsSlashNamesTheFolder) {
  ASSERT_TRUE(writeFile(at(L"song.flac"), "song"));
  const P<IURI> copy = system->copyToLocalFile(*uri(L"local"), *other(L"song.flac"), nullptr);
  EXPECT_EQ(text(copy), text(uri(L"local\\song.flac")));
  EXPECT_EQ(readFile(at(L"local\\song.flac")), "song");
}

// The object's name is one literal file name: its escapes are not read again, so it
// cannot climb out of the folder.
TEST_F(CSystemLocalCopyTest, ANameStaysInsideTheFolder) {
  ASSERT_TRUE(CreateDirectoryW(at(L"deep").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(at(L"deep\\local").c_str(), nullptr));
  for (const wchar_t* name : {L"..%2F..%2Fescaped.txt", L"a%3Fb#c.txt", L"100%25.txt"}) {
    ASSERT_TRUE(writeFile(at(name), "x"));
    const P<IURI> copy = system->copyToLocalFile(*folder(L"deep\\local"), *other(name), nullptr);
    ASSERT_TRUE(copy) << name;
    EXPECT_EQ(wide(copy->getName()), name);
    EXPECT_EQ(readFile(at(std::wstring(L"deep\\local\\") + name)), "x") << name;
  }
  EXPECT_FALSE(exists(at(L"escaped.txt")));
  EXPECT_FALSE(exists(temp.path() + L"\\..\\escaped.txt"));
}

TEST_F(CSystemFilesTest, ComposeURIRebasesUnderTheTarget) {
  const struct {
    const wchar_t* uri;
    const wchar_t* sourceBase;
    const wchar_t* targetBase;
    const wchar_t* composed;  // null: no result
  } cases[] = {
      {L"x://h/base/b.txt", L"x://h/base/", L"file:///C:/t/", L"file:///C:/t/b.txt"},
      {L"x://h/base/sub/a:b.txt", L"x://h/base/", L"file:///C:/t/", L"file:///C:/t/sub/a_3Ab.txt"},
      {L"x://h/base/a%5Cb%25.txt", L"x://h/base/", L"file:///C:/t/", L"file:///C:/t/a_5Cb_.txt"},
      {L"file:///C:/a/sub/x.txt", L"file:///C:/a/", L"file:///D:/b/", L"file:///D:/b/sub/x.txt"},
      {L"sub/x.txt", L"", L"file:///C:/t/", L"file:///C:/t/sub/x.txt"},
      {L"x://h/base/b.txt", L"x://h/base/", L"wpd://device/store/#object7",
       L"wpd://device/store/b.txt#object7"},
      // Unsuitable bases, or a uri outside the source base.
      {L"x://h/base/b.txt", L"x://h/base/", L"file:///C:/t", nullptr},
      {L"x://h/base/b.txt", L"x://h/base", L"file:///C:/t/", nullptr},
      {L"x://h/base/b.txt", L"base/", L"file:///C:/t/", nullptr},
      {L"x://h/base/b.txt", L"x://h/base/", L"t/", nullptr},
      {L"x://h/other/b.txt", L"x://h/base/", L"file:///C:/t/", nullptr},
      {L"y://h/base/b.txt", L"x://h/base/", L"file:///C:/t/", nullptr},
      {L"", L"x://h/base/", L"file:///C:/t/", nullptr},
      // What would land outside the target tree.
      {L"../../x.txt", L"", L"file:///C:/t/sub/", nullptr},
      {L"file:///C:/a/..%2F..%2Fx.txt", L"file:///C:/a/", L"file:///D:/b/", nullptr},
      {L"x://h/base/..%2F..%2Fx.txt", L"x://h/base/", L"file:///C:/t/", nullptr},
      {L"x://h/base/..%5C..%5Cx.txt", L"x://h/base/", L"y://h/t/", nullptr},
      {L"//other/C:/t/x.txt", L"file:///C:/s/", L"file:///C:/t/", nullptr},
      // Windows reads "//" as one separator: C:\probe\target\\..\x.txt is C:\probe\x.txt.
      {L"%2F..%5Cx.txt", L"file:///C:/probe/source/", L"file:///C:/probe/target/", nullptr},
      {L"file:///C:/probe/source//..%5Cx.txt", L"file:///C:/probe/source/",
       L"file:///C:/probe/target/", nullptr},
      {L"a//..%5Cx.txt", L"file:///C:/probe/source/", L"file:///C:/probe/target/",
       L"file:///C:/probe/target/a//..%5Cx.txt"},
      {L"//other/C:/t/x.txt", L"", L"file:///C:/t/", L"file:///C:/t/C_3A/t/x.txt"},
  };
  for (const auto& c : cases) {
    const P<IURI> composed = system->composeURI(CURI(String(c.uri)), CURI(String(c.sourceBase)),
                                                CURI(String(c.targetBase)));
    EXPECT_EQ(text(composed), c.composed ? c.composed : L"(null)")
        << c.uri << " from " << c.sourceBase << " to " << c.targetBase;
  }
}

}  // namespace
}  // namespace ovra::win32
