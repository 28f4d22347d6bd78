/*
 * Runs folder cursors over a small temporary tree and compares what they report with the files on
 * disk. A cursor takes a folder URI and a name pattern, next() moves it, and the getters describe
 * the entry it stands on. The fixture builds the tree and starts COM before each test that uses
 * it, and keeps the folder's URI text as the base for expected URIs. The link test needs no tree,
 * since it feeds hand-made search records to a static function.
 */
#include "win32/filesystem/cursors/CFileSystemFolderCursor.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "win32/system/time/FileTime.h"

namespace ovra::win32 {
namespace {

using testsupport::textOf;
using testsupport::wide;
using testsupport::writeFile;

// What a cursor reports for one entry.
struct Entry {
  // 0 for a file, 1 for a folder.
  int kind;
  int64_t size;
  std::wstring uri;
  // Bit flags: 1 is hidden, 2 is read-only, and kFileObjectLink marks a link. The system attribute
  // has no flag here.
  int attributes;
};

// Runs the cursor to its end, so the caller cannot read entries from it afterwards. The map would
// silently swallow a name that comes twice, hence the check before each insertion.
std::map<std::wstring, Entry> walk(CFileSystemFolderCursor& cursor) {
  std::map<std::wstring, Entry> entries;
  while (cursor.next()) {
    const std::wstring name = wide(cursor.getName());
    EXPECT_EQ(entries.count(name), 0u) << "twice: " << testsupport::utf8(cursor.getName());
    entries[name] = {cursor.getKind(), cursor.getSize(), textOf(cursor.getURI()),
                     cursor.getAttributes()};
  }
  return entries;
}

// A sorted set makes the comparison independent of the order in which the file system lists its
// entries.
std::set<std::wstring> names(const std::map<std::wstring, Entry>& entries) {
  std::set<std::wstring> result;
  for (const auto& [name, entry] : entries) result.insert(name);
  return result;
}

// A folder with two files, a hidden system file, a folder with one file and an empty
// folder.
class CFileSystemFolderCursorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::wstring& root = folder.path();
    ASSERT_TRUE(writeFile(root + L"\\a.txt", "abc"));
    // 70000 bytes do not fit into 16 bits, so a size cut short would show. The blank and the
    // percent sign in the name both need escaping in a URI.
    ASSERT_TRUE(writeFile(root + L"\\b c%.flac", std::string(70000, 'x')));
    ASSERT_TRUE(
        writeFile(root + L"\\secret.txt", "s", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
    ASSERT_TRUE(writeFile(root + L"\\sub\\inner.txt", "12345"));
    CreateDirectoryW((root + L"\\empty").c_str(), nullptr);
    // This text ends in "/", so the tests can append an entry's name to it directly.
    base = textOf(folderURI());
  }
  // Cursors are locals of the test bodies and are gone by now, so none of them outlives COM.
  void TearDown() override { CoUninitialize(); }

  // The closing backslash makes the URI name a folder rather than a file.
  P<IURI> folderURI() const { return nativePathToURI(String((folder.path() + L"\\").c_str())); }

  testsupport::TempFolder folder;
  std::wstring base;
};

TEST_F(CFileSystemFolderCursorTest, ListsEveryEntryWithKindSizeAndURI) {
  CFileSystemFolderCursor cursor(*folderURI(), String());
  const std::map<std::wstring, Entry> entries = walk(cursor);
  // The whole set is compared, which also proves that the "." and ".." records of a Windows search
  // are not passed on.
  ASSERT_EQ(names(entries),
            (std::set<std::wstring>{L"a.txt", L"b c%.flac", L"secret.txt", L"sub", L"empty"}));
  EXPECT_EQ(entries.at(L"a.txt").kind, 0);
  EXPECT_EQ(entries.at(L"a.txt").size, 3);
  EXPECT_EQ(entries.at(L"a.txt").uri, base + L"a.txt");
  EXPECT_EQ(entries.at(L"b c%.flac").size, 70000);
  EXPECT_EQ(entries.at(L"b c%.flac").uri, base + L"b%20c%25.flac");
  // The file is hidden and a system file, but only the hidden flag is reported: 1.
  EXPECT_EQ(entries.at(L"secret.txt").attributes, 1);
  EXPECT_EQ(entries.at(L"sub").kind, 1);
  // A folder's URI ends in a slash, so that names can be resolved below it.
  EXPECT_EQ(entries.at(L"sub").uri, base + L"sub/");
  EXPECT_EQ(entries.at(L"empty").uri, base + L"empty/");
  // Once ended, a cursor stays ended.
  EXPECT_FALSE(cursor.next());
  EXPECT_FALSE(cursor.next());
}

// The constructor already finds the first entry. The first next() must therefore stay on it, or a
// plain while loop over next() would lose one entry.
TEST_F(CFileSystemFolderCursorTest, StandsOnTheFirstEntryBeforeTheFirstNext) {
  CFileSystemFolderCursor cursor(*folderURI(), String("a.*"));
  EXPECT_EQ(wide(cursor.getName()), L"a.txt");
  EXPECT_TRUE(cursor.isFile());
  EXPECT_FALSE(cursor.hasSubFolders());
  EXPECT_TRUE(cursor.getTypeName()->isNull());
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(wide(cursor.getName()), L"a.txt");
  EXPECT_FALSE(cursor.next());
}

// "?" stands for exactly one character here, so "?.txt" leaves out secret.txt. A pattern without a
// match is no error and gives a cursor that ends at once.
TEST_F(CFileSystemFolderCursorTest, PatternsChooseEntriesOfThisFolderOnly) {
  struct Case {
    const char* pattern;
    std::set<std::wstring> names;
  } const cases[] = {
      {"*.txt", {L"a.txt", L"secret.txt"}},
      {"?.txt", {L"a.txt"}},
      {"*", {L"a.txt", L"b c%.flac", L"secret.txt", L"sub", L"empty"}},
      {"nothing*", {}},
  };
  for (const Case& c : cases) {
    CFileSystemFolderCursor cursor(*folderURI(), String(c.pattern));
    EXPECT_EQ(names(walk(cursor)), c.names) << c.pattern;
  }
  // A pattern that steps out of the folder would list another one.
  for (const char* pattern : {"..\\*", "../*", "sub\\*", "sub/*", "C:*", "..", "*..*", "\\*"}) {
    // The constructor itself refuses these, before anything is listed. Either separator, a drive
    // letter or two dots in a row is enough, even in "*..*", which names no other folder by
    // itself.
    EXPECT_THROW(CFileSystemFolderCursor(*folderURI(), String(pattern)), CInvalidArgError)
        << pattern;
  }
}

TEST_F(CFileSystemFolderCursorTest, ChildCursorsWalkFoldersAndRefuseFiles) {
  CFileSystemFolderCursor cursor(*folderURI(), String());
  bool sawSub = false;
  while (cursor.next()) {
    if (cursor.isFile()) {
      // Caught by hand and not with EXPECT_THROW because the error's description is checked as
      // well.
      try {
        cursor.getChildCursor();
        ADD_FAILURE() << "a child cursor of a file";
      } catch (const CError& e) {
        EXPECT_EQ(wide(e.getDescription()), L"The file object is not a folder.");
      }
      continue;
    }
    // The child runs to its end while the parent is in the middle of its own walk, so each needs a
    // search and a position of its own.
    P<IFileObjectCursor> child = cursor.getChildCursor();
    if (wide(cursor.getName()) == L"empty") {
      EXPECT_FALSE(child->next());
      continue;
    }
    sawSub = true;
    ASSERT_TRUE(child->next());
    EXPECT_EQ(wide(child->getName()), L"inner.txt");
    EXPECT_EQ(child->getSize(), 5);
    EXPECT_EQ(textOf(child->getURI()), base + L"sub/inner.txt");
    EXPECT_FALSE(child->next());
  }
  // Without this the test would pass even if "sub" were never listed and the checks on its child
  // never ran.
  EXPECT_TRUE(sawSub);
}

TEST_F(CFileSystemFolderCursorTest, FoldersWithoutEntriesGiveEmptyCursors) {
  const std::wstring empty = base + L"empty/";
  const std::wstring missing = base + L"missing/";
  // An empty folder, a missing one and a URI that is no file all behave alike: construction
  // succeeds and next() returns false, however often it is called.
  for (const std::wstring& text : {empty, missing, std::wstring(L"http://host/folder/")}) {
    CFileSystemFolderCursor cursor(CURI(String(text.c_str())), String());
    EXPECT_FALSE(cursor.next()) << testsupport::utf8(String(text.c_str()));
    EXPECT_FALSE(cursor.next());
  }
}

// The search ran inside the folder, but the entries' URIs were resolved against its
// parent: "sub/inner.txt" came back as "inner.txt" beside "sub", where a caller that
// deletes or copies by URI would act on another file.
TEST_F(CFileSystemFolderCursorTest, AFolderURIWithoutItsSlashNamesTheFolderAllTheSame) {
  for (const std::wstring& sub : {base + L"sub", base + L"sub/"}) {
    CFileSystemFolderCursor cursor(CURI(String(sub.c_str())), String());
    const std::map<std::wstring, Entry> entries = walk(cursor);
    ASSERT_EQ(names(entries), std::set<std::wstring>{L"inner.txt"})
        << testsupport::utf8(String(sub.c_str()));
    EXPECT_EQ(entries.at(L"inner.txt").uri, base + L"sub/inner.txt");
  }
  const std::wstring withoutSlash = base.substr(0, base.size() - 1);
  // The same holds for the temporary folder itself: without its slash it must not be searched for
  // by name in its parent.
  CFileSystemFolderCursor cursor(CURI(String(withoutSlash.c_str())), String("a.txt"));
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(textOf(cursor.getURI()), base + L"a.txt");
}

TEST_F(CFileSystemFolderCursorTest, TimesAndSettersAreThoseOfTheEntry) {
  const std::wstring path = folder.path() + L"\\a.txt";
  CFileSystemFolderCursor cursor(*folderURI(), String("a.txt"));
  ASSERT_TRUE(cursor.next());
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  // Both sides go through the same conversion, so the values must be equal to the last digit.
  EXPECT_EQ(cursor.getLastWriteTime(), fileTimeToTime(data.ftLastWriteTime));
  EXPECT_EQ(cursor.getCreationTime(), fileTimeToTime(data.ftCreationTime));

  // 3 is hidden (1) plus read-only (2). Both the cursor's own entry and the file on disk must show
  // the change without another next().
  cursor.setAttributes(3);
  EXPECT_EQ(cursor.getAttributes(), 3);
  const DWORD both = GetFileAttributesW(path.c_str());
  EXPECT_EQ(both & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  cursor.setAttributes(0);
  EXPECT_EQ(cursor.getAttributes(), 0);
  // Only these two attributes are compared, as the file may carry others, such as archive, that
  // the setter does not control.
  EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
            0u);

  // 2001-02-03 04:05:06 UTC, in microseconds since 1900.
  const int64_t created = 3190075506LL * 1000000 + 123456;
  // Wine keeps no creation times of its own; the entry keeps the one written.
  cursor.setCreationTime(created);
  // The fraction of 123456 microseconds must come back whole. File times count in steps of 100
  // nanoseconds, so one microsecond is exactly ten steps.
  EXPECT_EQ(cursor.getCreationTime(), created);
}

// Junctions and symbolic links are links: a walk over a tree must not enter them. Wine
// makes neither (its CreateSymbolicLinkW makes nothing), so the records that Windows'
// search gives for them are written here.
TEST(CFileSystemFolderCursorAttributesTest, LinksAreTheReparsePointsThatNameAnotherItem) {
  struct Case {
    DWORD attributes;
    // Goes into dwReserved0, where a Windows search puts the reparse tag when the entry has the
    // reparse point attribute.
    DWORD tag;
    int flags;
  };
  // The directory attribute itself adds no flag; whether an entry is a folder is reported by its
  // kind.
  const DWORD folderPoint = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  const Case cases[] = {
      {folderPoint, IO_REPARSE_TAG_MOUNT_POINT, kFileObjectLink},
      {folderPoint, IO_REPARSE_TAG_SYMLINK, kFileObjectLink},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN, IO_REPARSE_TAG_SYMLINK,
       1 | kFileObjectLink},
      // A cloud folder's placeholder and a deduplicated file hold their own contents.
      {folderPoint, IO_REPARSE_TAG_CLOUD_6, 0},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY, IO_REPARSE_TAG_DEDUP, 2},
      // Without the attribute the field is no tag.
      {FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, 0},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, 0, 3},
  };
  for (const Case& each : cases) {
    // Zeroed first, so that the result depends on nothing but the two fields set below.
    WIN32_FIND_DATAW record = {};
    record.dwFileAttributes = each.attributes;
    record.dwReserved0 = each.tag;
    EXPECT_EQ(CFileSystemFolderCursor::attributesOf(record), each.flags)
        << std::hex << each.attributes << " " << each.tag;
  }
}

// The pattern matches a.txt and secret.txt, which gives the second entry that the last step needs.
TEST_F(CFileSystemFolderCursorTest, IconsAreLookedUpOncePerStateAndEntry) {
  CFileSystemFolderCursor cursor(*folderURI(), String("*.txt"));
  ASSERT_TRUE(cursor.next());
  const P<IURI> closed = cursor.getIcon(false);
  // Compares the objects and not their texts: the second call must return the stored icon. The
  // open and the closed state are each stored separately.
  EXPECT_EQ(cursor.getIcon(false).get(), closed.get());
  const P<IURI> open = cursor.getIcon(true);
  EXPECT_EQ(cursor.getIcon(true).get(), open.get());
  ASSERT_NE(closed, nullptr);
  ASSERT_TRUE(cursor.next());
  const P<IURI> next = cursor.getIcon(false);
  ASSERT_NE(next, nullptr);
  // A step to the next entry must drop the stored icon, even if both files have the same type. As
  // "closed" still holds the first object, its address cannot have been reused for the new one.
  EXPECT_NE(next.get(), closed.get());
}

}  // namespace
}  // namespace ovra::win32
