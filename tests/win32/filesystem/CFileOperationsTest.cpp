/*
 * Runs the copying, deleting and folder creation of CFileOperations on real files in a temporary
 * folder, and checks what is on the disk afterwards. The fixture turns names into URIs, and shares
 * its `cancel` flag with the object under test by pointer, so setting it stops a copy. Subclasses
 * replace the virtual steps copyFileEx, isLink and removeLink, to imitate system behaviour that
 * Wine lacks and to record the calls. The rule behind most copy tests is that a stopped or failed
 * copy leaves the destination as it was, with no temporary file beside it.
 */
#include "win32/filesystem/CFileOperations.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CFileError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CURIFormatError.h"
#include "core/object/CObject.h"
#include "core/win32/Win32Error.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CPathes.h"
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

std::string bytesOf(size_t count) {
  std::string bytes(count, '\0');
  // The second term shifts the pattern every 251 bytes. With i * 7 alone all 64 KB blocks would be
  // equal, as 65536 * 7 is a multiple of 256; with it byte 65536 is 5 where byte 0 is 0, so blocks
  // in the wrong order show.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// A path that ends in a backslash gives the URI of a folder, which copyFile refuses.
P<IURI> uriOf(const std::wstring& path) {
  return CPathes::create()->nativePathToURI(String(path.c_str()));
}

std::wstring description(const CException& e) {
  return wide(e.getDescription());
}

// Hears a copy's progress; answers false from call `cancelAt` on (0: never), throws at
// call `throwAt`.
class CProgress : public CObject, public virtual IProgressListener {
public:
  // The call is recorded before it is answered, so the size is the number of the current call,
  // from 1. With cancelAt 2 the first call answers true and the second false, and `calls` holds
  // both.
  bool onProgress(int64_t done, int64_t total) override {
    calls.emplace_back(done, total);
    if (throwAt != 0 && static_cast<int>(calls.size()) == throwAt)
      throw CError(String("stop"), String("t"));
    return cancelAt == 0 || static_cast<int>(calls.size()) < cancelAt;
  }
  // Goes into the same record, so the tests need not care which of the two methods a copy calls.
  bool onFileProgress(const String& /*name*/, int64_t done, int64_t total) override {
    return onProgress(done, total);
  }

  int cancelAt = 0;
  int throwAt = 0;
  std::vector<std::pair<int64_t, int64_t>> calls;
};

class CFileOperationsTest : public ::testing::Test {
protected:
  std::wstring at(const std::wstring& name) const { return temp.path() + L"\\" + name; }
  P<IURI> uri(const std::wstring& name) const { return uriOf(at(name)); }

  // The order matters: `files` keeps the address of `cancel` and, being declared last, is
  // destroyed before the flag and the folder.
  testsupport::TempFolder temp;
  BOOL cancel = FALSE;
  CFileOperations files{CPathes::create(), &cancel};
};

TEST_F(CFileOperationsTest, CopiesWithoutListenerRespectOverwrite) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "new"));
  ASSERT_TRUE(writeFile(at(L"b.txt"), "old"));
  try {
    files.copyFile(*uri(L"a.txt"), *uri(L"b.txt"), false, nullptr);
    ADD_FAILURE() << "copied over an existing file";
  } catch (const CFileError& e) {
    // Two files are involved, so the error carries no URI of its own and names both in its text.
    EXPECT_EQ(e.getURI(), nullptr);
    String source, destination;
    const std::wstring expected = L"Error copying file '" + wide(uri(L"a.txt")->toString(source)) +
                                  L"' to '" + wide(uri(L"b.txt")->toString(destination)) + L"' (";
    // rfind from position 0 tests for the beginning only. The system's error text follows the
    // bracket and depends on the system's language.
    EXPECT_EQ(description(e).rfind(expected, 0), 0u) << description(e);
  }
  EXPECT_EQ(readFile(at(L"b.txt")), "old");
  files.copyFile(*uri(L"a.txt"), *uri(L"b.txt"), true, nullptr);
  EXPECT_EQ(readFile(at(L"b.txt")), "new");
  files.copyFile(*uri(L"a.txt"), *uri(L"c.txt"), false, nullptr);
  EXPECT_EQ(readFile(at(L"c.txt")), "new");
}

TEST_F(CFileOperationsTest, ACopyWithAListenerReportsEveryBlock) {
  const std::string bytes = bytesOf(200000);
  ASSERT_TRUE(writeFile(at(L"big.bin"), bytes));
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  files.copyFile(*uri(L"big.bin"), *uri(L"copy.bin"), false, progress.get());
  EXPECT_EQ(readFile(at(L"copy.bin")), bytes);
  // The start, at least one report on the way, and the end.
  ASSERT_GE(progress->calls.size(), 3u);
  EXPECT_EQ(progress->calls.front(), std::make_pair(int64_t{0}, int64_t{200000}));
  EXPECT_EQ(progress->calls.back(), std::make_pair(int64_t{200000}, int64_t{200000}));
  for (size_t i = 1; i < progress->calls.size(); ++i) {
    EXPECT_GT(progress->calls[i].first, progress->calls[i - 1].first);
  }
  // adopt took over the object's first reference, so 1 means that copyFile kept none.
  EXPECT_EQ(progress->getReferenceCount(), 1);

  // An existing destination: refused without overwrite, replaced with it.
  ASSERT_TRUE(writeFile(at(L"small.bin"), "x"));
  EXPECT_THROW(files.copyFile(*uri(L"small.bin"), *uri(L"copy.bin"), false, progress.get()),
               CFileError);
  EXPECT_EQ(readFile(at(L"copy.bin")), bytes);
  files.copyFile(*uri(L"small.bin"), *uri(L"copy.bin"), true, progress.get());
  EXPECT_EQ(readFile(at(L"copy.bin")), "x");

  // An empty file is copied after one report.
  ASSERT_TRUE(writeFile(at(L"empty.bin"), ""));
  P<CProgress> once = P<CProgress>::adopt(new CProgress());
  files.copyFile(*uri(L"empty.bin"), *uri(L"empty-copy.bin"), false, once.get());
  EXPECT_EQ(readFile(at(L"empty-copy.bin")), "");
  // Start and end are the same moment here, so 0 of 0 is reported once and not twice.
  EXPECT_EQ(once->calls, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));
}

TEST_F(CFileOperationsTest, ACancelledOrFailedCopyLeavesNoDestination) {
  ASSERT_TRUE(writeFile(at(L"big.bin"), bytesOf(300000)));
  // The first call comes before any data is copied, the others with part of it written. All are
  // well before the end of 300,000 bytes.
  for (int cancelAt : {1, 2, 3}) {
    P<CProgress> progress = P<CProgress>::adopt(new CProgress());
    progress->cancelAt = cancelAt;
    // A stop is no error: copyFile returns normally, and only the missing file and the number of
    // calls show it.
    files.copyFile(*uri(L"big.bin"), *uri(L"copy.bin"), false, progress.get());
    EXPECT_FALSE(exists(at(L"copy.bin"))) << cancelAt;
    EXPECT_EQ(progress->calls.size(), static_cast<size_t>(cancelAt));
  }
  // The owner's cancel flag stops the copy as well.
  cancel = TRUE;
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  files.copyFile(*uri(L"big.bin"), *uri(L"copy.bin"), false, progress.get());
  EXPECT_FALSE(exists(at(L"copy.bin")));
  cancel = FALSE;
  // A listener's exception passes, after the partial file is gone.
  progress->throwAt = 2;
  // This listener already served the copy stopped by the flag, and its count goes on. Call 2 can
  // throw only because that copy made one report at most.
  EXPECT_THROW(files.copyFile(*uri(L"big.bin"), *uri(L"copy.bin"), false, progress.get()), CError);
  EXPECT_FALSE(exists(at(L"copy.bin")));
  EXPECT_EQ(readFile(at(L"big.bin")), bytesOf(300000));
}

// Stand-ins for CopyFileExW. `windows` does what Windows does, which Wine's own does not:
// the routine hears the start of the stream and each 64 KB chunk, and a stop from it or
// from the cancel flag fails the copy with ERROR_REQUEST_ABORTED and deletes the new
// file. `ignoring` copies without a call of the routine, `unstoppable` calls it once and
// copies whatever it answers.
class CFileOperationsWithCopyFileEx : public CFileOperations {
public:
  enum class Kind { windows, ignoring, unstoppable };
  struct Call {
    std::wstring destination;
    DWORD flags;
  };

  CFileOperationsWithCopyFileEx(BOOL* cancel, Kind kind)
      : CFileOperations(CPathes::create(), cancel), kind(kind) {}

  std::vector<Call> calls;

protected:
  BOOL copyFileEx(const wchar_t* source, const wchar_t* destination, LPPROGRESS_ROUTINE progress,
                  void* data, BOOL* cancel, DWORD flags) override {
    // Recorded before anything else, so the probe and copies that fail are counted too.
    calls.push_back({destination, flags});
    const BOOL failIfExists = (flags & COPY_FILE_FAIL_IF_EXISTS) != 0;
    LARGE_INTEGER total, done;
    total.QuadPart = done.QuadPart = 0;
    if (kind == Kind::ignoring) return CopyFileW(source, destination, failIfExists);
    if (kind == Kind::unstoppable) {
      // The answer is dropped, which is what makes this kind unstoppable: the copy below happens
      // even after PROGRESS_CANCEL.
      progress(total, done, total, done, 1, CALLBACK_STREAM_SWITCH, nullptr, nullptr, data);
      return CopyFileW(source, destination, failIfExists);
    }
    // Checked before the destination is touched, so a missing source leaves no new file.
    if (!exists(source)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    if (failIfExists && exists(destination)) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    const std::string bytes = readFile(source);
    total.QuadPart = static_cast<LONGLONG>(bytes.size());
    // An old destination is emptied here when overwriting is allowed, and the stop below deletes
    // it. The old file therefore survives a stopped copy only if CFileOperations copies to another
    // name first.
    EXPECT_TRUE(writeFile(destination, ""));
    DWORD reason = CALLBACK_STREAM_SWITCH;
    for (;;) {
      // The flag is looked at before the routine is called, so a flag that is already set stops
      // the copy without a report.
      const bool stop = (cancel && *cancel) ||
                        progress(total, done, total, done, 1, reason, nullptr, nullptr, data) !=
                            PROGRESS_CONTINUE;
      if (stop) {
        DeleteFileW(destination);
        SetLastError(ERROR_REQUEST_ABORTED);
        return FALSE;
      }
      // Tested after the report, so an empty file is reported once, and a stop at the last report
      // still deletes the file.
      if (done.QuadPart == total.QuadPart) break;
      // For 150,000 bytes this gives 65,536, then 131,072, then 150,000 in place of 196,608.
      done.QuadPart = std::min<LONGLONG>(done.QuadPart + 65536, total.QuadPart);
      reason = CALLBACK_CHUNK_FINISHED;
    }
    EXPECT_TRUE(writeFile(destination, bytes));
    return TRUE;
  }

private:
  Kind kind;
};

// Where the system's copy drives its progress routine, copies with a listener go
// through it: CopyFileExW keeps what a copy of the bytes loses (other data streams,
// security, compressed, encrypted and sparse state).
TEST_F(CFileOperationsTest, ACopyWithAListenerGoesThroughCopyFileExWhereItDrivesTheRoutine) {
  const std::string bytes = bytesOf(150000);
  ASSERT_TRUE(writeFile(at(L"big.bin"), bytes));
  CFileOperationsWithCopyFileEx windows(&cancel, CFileOperationsWithCopyFileEx::Kind::windows);
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  windows.copyFile(*uri(L"big.bin"), *uri(L"copy.bin"), false, progress.get());
  EXPECT_TRUE(readFile(at(L"copy.bin")) == bytes);
  // First the probe, in the temporary folder; then the copy itself, onto the new file.
  ASSERT_EQ(windows.calls.size(), 2u);
  // The probe must not leave traces beside the user's files, so its destination lies outside the
  // test's folder.
  EXPECT_EQ(windows.calls[0].destination.find(temp.path()), std::wstring::npos);
  EXPECT_EQ(windows.calls[1].destination, at(L"copy.bin"));
  // Without overwrite the system itself refuses an existing file, so one that appears at the last
  // moment is not replaced. The other flag allows the copy of an encrypted file where encryption
  // cannot be kept.
  EXPECT_EQ(windows.calls[1].flags,
            DWORD{COPY_FILE_ALLOW_DECRYPTED_DESTINATION | COPY_FILE_FAIL_IF_EXISTS});
  // Only the reports of the copy itself arrive; the probe's calls of the routine do not reach the
  // listener.
  EXPECT_EQ(progress->calls,
            (std::vector<std::pair<int64_t, int64_t>>{
                {0, 150000}, {65536, 150000}, {131072, 150000}, {150000, 150000}}));
  EXPECT_EQ(progress->getReferenceCount(), 1);

  // Replacing, it copies onto a new sibling, which then takes the old file's place.
  ASSERT_TRUE(writeFile(at(L"small.bin"), "small"));
  windows.copyFile(*uri(L"small.bin"), *uri(L"copy.bin"), true, progress.get());
  EXPECT_EQ(readFile(at(L"copy.bin")), "small");
  // One call more than before: the object remembers what the probe found.
  ASSERT_EQ(windows.calls.size(), 3u) << "the system is probed once";
  // The new file lies in the destination's own folder, so taking the old file's place is a rename
  // on the same volume.
  const std::wstring sibling = windows.calls[2].destination;
  EXPECT_EQ(sibling.rfind(at(L"copy.bin."), 0), 0u) << sibling;
  EXPECT_EQ(sibling.substr(sibling.size() - 4), L".tmp");
  EXPECT_FALSE(exists(sibling));
  EXPECT_THROW(windows.copyFile(*uri(L"missing.bin"), *uri(L"copy.bin"), false, progress.get()),
               CFileError);
}

TEST_F(CFileOperationsTest, WhereCopyFileExDoesNotDriveTheRoutineTheCopyGoesInBlocks) {
  const std::string bytes = bytesOf(150000);
  ASSERT_TRUE(writeFile(at(L"big.bin"), bytes));
  for (const auto kind : {CFileOperationsWithCopyFileEx::Kind::ignoring,
                          CFileOperationsWithCopyFileEx::Kind::unstoppable}) {
    // A new object for each kind, since each object probes only once.
    CFileOperationsWithCopyFileEx other(&cancel, kind);
    // Round 0 copies everything; round 1 stops at the second report. The probe's result has to
    // last for both.
    for (int round = 0; round < 2; ++round) {
      DeleteFileW(at(L"copy.bin").c_str());
      P<CProgress> progress = P<CProgress>::adopt(new CProgress());
      progress->cancelAt = round == 0 ? 0 : 2;
      other.copyFile(*uri(L"big.bin"), *uri(L"copy.bin"), false, progress.get());
      // kMissingFile is what readFile gives when there is no file, so the stopped round must leave
      // none.
      EXPECT_TRUE(readFile(at(L"copy.bin")) == (round == 0 ? bytes : kMissingFile)) << round;
      EXPECT_EQ(progress->calls.front(), std::make_pair(int64_t{0}, int64_t{150000}));
      // Four reports fit blocks of 64 KB: 0, 65,536, 131,072 and 150,000. The stopped round ends
      // with the call that answered false.
      EXPECT_EQ(progress->calls.size(), round == 0 ? 4u : 2u);
    }
    EXPECT_EQ(other.calls.size(), 1u) << "only the probe";
  }
}

// The old destination was truncated first, and deleted when the copy stopped or failed.
TEST_F(CFileOperationsTest, AStoppedOrFailedCopyLeavesTheOldDestination) {
  ASSERT_TRUE(writeFile(at(L"big.bin"), bytesOf(300000)));
  CFileOperationsWithCopyFileEx windows(&cancel, CFileOperationsWithCopyFileEx::Kind::windows);
  // The whole contents of the folder, so a temporary sibling that was left behind would show up as
  // a third name.
  const std::vector<std::wstring> before{L"big.bin", L"old.bin"};
  // The block copy on Wine, the copy through CopyFileExW as Windows makes it.
  for (CFileOperations* route : {&files, static_cast<CFileOperations*>(&windows)}) {
    ASSERT_TRUE(writeFile(at(L"old.bin"), "old"));
    // Before the first data, early, and in the middle: the fourth report comes at 196,608 of
    // 300,000 bytes.
    for (int cancelAt : {1, 2, 4}) {
      P<CProgress> progress = P<CProgress>::adopt(new CProgress());
      progress->cancelAt = cancelAt;
      // Overwriting is allowed in all these copies, so nothing but the stop or the failure
      // protects the old file.
      route->copyFile(*uri(L"big.bin"), *uri(L"old.bin"), true, progress.get());
      EXPECT_EQ(readFile(at(L"old.bin")), "old") << cancelAt;
      EXPECT_EQ(progress->calls.size(), static_cast<size_t>(cancelAt));
      EXPECT_EQ(namesIn(temp.path()), before);
    }
    // The owner's cancel flag.
    cancel = TRUE;
    P<CProgress> progress = P<CProgress>::adopt(new CProgress());
    route->copyFile(*uri(L"big.bin"), *uri(L"old.bin"), true, progress.get());
    cancel = FALSE;
    EXPECT_EQ(readFile(at(L"old.bin")), "old");
    // A listener's exception.
    P<CProgress> throwing = P<CProgress>::adopt(new CProgress());
    throwing->throwAt = 2;
    EXPECT_THROW(route->copyFile(*uri(L"big.bin"), *uri(L"old.bin"), true, throwing.get()), CError);
    EXPECT_EQ(readFile(at(L"old.bin")), "old");
    EXPECT_EQ(namesIn(temp.path()), before);
    // A destination that is open without delete sharing cannot be replaced; the whole
    // copy goes again.
    for (IProgressListener* listener : {static_cast<IProgressListener*>(nullptr),
                                        static_cast<IProgressListener*>(progress.get())}) {
      // While this handle is open the file can be read and written by others, but neither deleted
      // nor renamed over, so the last step of the copy fails.
      HANDLE open =
          CreateFileW(at(L"old.bin").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(open, INVALID_HANDLE_VALUE);
      // Both ways must fail here, without a listener too, so a plain replacing copy also has to
      // clean up its temporary file.
      EXPECT_THROW(route->copyFile(*uri(L"big.bin"), *uri(L"old.bin"), true, listener), CError);
      CloseHandle(open);
      EXPECT_EQ(readFile(at(L"old.bin")), "old");
      EXPECT_EQ(namesIn(temp.path()), before);
    }
    // Nor is a read-only one, as Windows's own copy refuses it.
    SetFileAttributesW(at(L"old.bin").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_THROW(route->copyFile(*uri(L"big.bin"), *uri(L"old.bin"), true, progress.get()),
                 CFileError);
    // The flag has to go again, or the whole copy below would be refused as well.
    SetFileAttributesW(at(L"old.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(at(L"old.bin")), "old");
    // A whole copy replaces it.
    route->copyFile(*uri(L"big.bin"), *uri(L"old.bin"), true, progress.get());
    EXPECT_TRUE(readFile(at(L"old.bin")) == bytesOf(300000));
    EXPECT_EQ(namesIn(temp.path()), before);
  }
}

// The source is opened first: a missing one leaves the destination, and a file copied
// onto itself is not truncated.
TEST_F(CFileOperationsTest, CopyingAMissingFileOrAFileOntoItselfDestroysNothing) {
  ASSERT_TRUE(writeFile(at(L"keep.txt"), "keep"));
  P<CProgress> progress = P<CProgress>::adopt(new CProgress());
  // Once without and once with a listener, because copyFile takes different ways for the two.
  for (IProgressListener* listener : {static_cast<IProgressListener*>(nullptr),
                                      static_cast<IProgressListener*>(progress.get())}) {
    EXPECT_THROW(files.copyFile(*uri(L"missing.txt"), *uri(L"keep.txt"), true, listener),
                 CFileError);
    EXPECT_EQ(readFile(at(L"keep.txt")), "keep");
    EXPECT_THROW(files.copyFile(*uri(L"keep.txt"), *uri(L"keep.txt"), true, listener), CFileError);
    EXPECT_EQ(readFile(at(L"keep.txt")), "keep");
  }
  // Both failures come before the first report, so a listener does not hear of a copy that cannot
  // start.
  EXPECT_TRUE(progress->calls.empty());
}

TEST_F(CFileOperationsTest, CopiesRefuseFoldersOtherSchemesAndWildcards) {
  // The source exists, so the refusals below cannot come from a missing file.
  ASSERT_TRUE(writeFile(at(L"a.txt"), "a"));
  // The slash at the end makes this one a folder; the next URI is the same item without it and
  // counts as a file.
  const CURI shell(String(L"shellid:/1f50/"));
  const CURI shellFile(String(L"shellid:/1f50"));
  const P<IURI> folder = uriOf(temp.path() + L"\\");
  // A folder is refused before the scheme is looked at.
  EXPECT_THROW(files.copyFile(*folder, shell, false, nullptr), CInvalidArgError);
  EXPECT_THROW(files.copyFile(*uri(L"a.txt"), *folder, false, nullptr), CInvalidArgError);
  EXPECT_THROW(files.copyFile(CURI(), *uri(L"b.txt"), false, nullptr), CInvalidArgError);
  try {
    // With files on both sides the scheme decides: what is not on a disk is reported as not
    // implemented, and the text names CFileSystem::copyFile.
    files.copyFile(*uri(L"a.txt"), shellFile, false, nullptr);
    ADD_FAILURE() << "copied to a shell item";
  } catch (const CMethodNotImplementedError& e) {
    EXPECT_NE(description(e).find(L"CFileSystem::copyFile"), std::wstring::npos) << description(e);
  }
  EXPECT_THROW(files.copyFile(*uri(L"a*.txt"), *uri(L"b.txt"), false, nullptr), CInvalidArgError);
  EXPECT_THROW(files.copyFile(*uri(L"a.txt"), *uri(L"b?.txt"), false, nullptr), CInvalidArgError);
  EXPECT_FALSE(exists(at(L"b.txt")));
}

TEST_F(CFileOperationsTest, DeletingFiles) {
  ASSERT_TRUE(writeFile(at(L"a.txt"), "a"));
  // Windows refuses to delete a read-only file, so deleteFile has to take the flag away first.
  SetFileAttributesW(at(L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(files.deleteFile(*uri(L"a.txt"), false));
  EXPECT_FALSE(exists(at(L"a.txt")));
  // What is not there gives false and no exception, and so do a missing folder, an empty URI and
  // another scheme.
  EXPECT_FALSE(files.deleteFile(*uri(L"a.txt"), false));
  EXPECT_FALSE(files.deleteFile(*uri(L"missing\\a.txt"), false));
  EXPECT_FALSE(files.deleteFile(CURI(), false));
  EXPECT_FALSE(files.deleteFile(CURI(String(L"shellid:/1f50")), false));
  EXPECT_FALSE(files.deleteFile(CURI(String(L"shellid:/1f50")), true));

  // A file that cannot go keeps its read-only flag.
  ASSERT_TRUE(writeFile(at(L"open.txt"), "o"));
  SetFileAttributesW(at(L"open.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  // Without delete sharing the deletion fails, but only after the read-only flag has been taken
  // away, so the flag must be put back.
  HANDLE open = CreateFileW(at(L"open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  try {
    files.deleteFile(*uri(L"open.txt"), false);
    ADD_FAILURE() << "deleted an open file";
  } catch (const CError& e) {
    // This text names the native path, where the text of a failed copy names URIs.
    EXPECT_EQ(description(e).rfind(L"Error deleting the file '" + at(L"open.txt") + L"' (", 0), 0u)
        << description(e);
  }
  CloseHandle(open);
  EXPECT_TRUE(GetFileAttributesW(at(L"open.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(files.deleteFile(*uri(L"open.txt"), false));
}

// "*" and "?" would reach Windows as patterns, U+0000 would end the path early: each
// would delete other files than the one named.
TEST_F(CFileOperationsTest, PathsThatNameOtherFilesAreRefused) {
  // Each is a file that one of the targets could hit: "a*.txt" matches a1.txt and a2.txt, and a
  // path cut at U+0000 turns "a%00.txt" into "a".
  for (const wchar_t* name : {L"a1.txt", L"a2.txt", L"a", L"sub"})
    ASSERT_TRUE(writeFile(at(name), "x"));
  const struct {
    const wchar_t* reference;
    bool wildcard;
  } cases[] = {{L"a*.txt", true},   {L"a%3F.txt", true},  {L"*", true},
               {L"a%2A.txt", true}, {L"a%00.txt", false}, {L"a%00", false}};
  for (const auto& c : cases) {
    const P<IURI> base = uriOf(temp.path() + L"\\");
    // Resolved against the folder's URI, so "%3F" stays escaped in the URI and turns into "?" only
    // when the path is made. The check has to look at the decoded path.
    const CURI target(*base, CURI(String(c.reference)));
    // All four operations must refuse a target, the deletion to the recycle bin included, since
    // each makes its own path from the URI.
    for (int operation = 0; operation < 4; ++operation) {
      const std::function<void()> calls[] = {
          [&] { files.deleteFile(target, false); },
          [&] { files.deleteFile(target, true); },
          [&] { files.deleteFolderTree(target, false); },
          [&] { files.createFolder(target, false); },
      };
      if (c.wildcard) {
        EXPECT_THROW(calls[operation](), CInvalidArgError) << c.reference << " " << operation;
      } else {
        EXPECT_THROW(calls[operation](), CURIFormatError) << c.reference << " " << operation;
      }
    }
  }
  for (const wchar_t* name : {L"a1.txt", L"a2.txt", L"a", L"sub"}) EXPECT_TRUE(exists(at(name)));
}

TEST_F(CFileOperationsTest, DeletingFoldersAndTrees) {
  ASSERT_TRUE(CreateDirectoryW(at(L"empty").c_str(), nullptr));
  EXPECT_TRUE(files.deleteFolder(*uriOf(at(L"empty") + L"\\"), false));
  EXPECT_FALSE(exists(at(L"empty")));
  // A folder that is already gone gives false, as a missing file does.
  EXPECT_FALSE(files.deleteFolder(*uriOf(at(L"empty") + L"\\"), false));
  EXPECT_FALSE(files.deleteFolderTree(*uriOf(at(L"empty") + L"\\"), false));

  ASSERT_TRUE(CreateDirectoryW(at(L"tree").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(at(L"tree\\sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(at(L"tree\\sub\\deeper").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(at(L"tree\\none").c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(L"tree\\a.txt"), "a"));
  // The name holds "%25", a space and "#". If the walk put names into URIs without escaping them,
  // "%25" would turn into "%" and the "#" would cut the name off.
  ASSERT_TRUE(writeFile(at(L"tree\\sub\\b 100%25 #1.txt"), "b"));
  ASSERT_TRUE(writeFile(at(L"tree\\sub\\deeper\\c.txt"), "c"));
  // A hidden, read-only file at the deepest level: the walk has to find it, and has to clear its
  // flag before the deletion.
  SetFileAttributesW(at(L"tree\\sub\\deeper\\c.txt").c_str(),
                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(writeFile(at(L"beside.txt"), "beside"));
  try {
    // Without the tree form a folder must be empty. The refusal leaves everything in place for the
    // next call.
    files.deleteFolder(*uriOf(at(L"tree") + L"\\"), false);
    ADD_FAILURE() << "deleted a full folder";
  } catch (const CError& e) {
    EXPECT_EQ(description(e).rfind(L"Error deleting the folder '", 0), 0u) << description(e);
  }
  EXPECT_TRUE(files.deleteFolderTree(*uriOf(at(L"tree") + L"\\"), false));
  EXPECT_FALSE(exists(at(L"tree")));
  EXPECT_EQ(readFile(at(L"beside.txt")), "beside");
}

// Links stand in for Windows's junctions and symbolic links, which Wine cannot make:
// a folder named "link" counts as one, and removing it moves it out of the tree.
class CFileOperationsWithLinks : public CFileOperations {
public:
  // `outside` must not exist yet, because MoveFileW does not replace it; one object can therefore
  // remove a single link.
  CFileOperationsWithLinks(BOOL* cancel, std::wstring outside)
      : CFileOperations(CPathes::create(), cancel), outside(std::move(outside)) {}

  std::vector<std::wstring> removed;

protected:
  bool isLink(const String& path, DWORD attributes) override {
    std::wstring text = wide(path);
    // The root of a tree arrives with a backslash at the end and the folders inside without one,
    // so it is dropped before the name is compared.
    if (!text.empty() && text.back() == L'\\') text.pop_back();
    const bool named = text.size() >= 5 && text.compare(text.size() - 5, 5, L"\\link") == 0;
    // The base class is still asked about other names, so its own test of the attributes runs as
    // well.
    return named || CFileOperations::isLink(path, attributes);
  }
  bool removeLink(const String& path, bool folder) override {
    removed.push_back(wide(path));
    EXPECT_TRUE(folder);
    std::wstring text = wide(path);
    if (text.back() == L'\\') text.pop_back();
    // Moving the folder away takes it out of the tree as removing a link would, and keeps its
    // contents where the test can read them.
    return MoveFileW(text.c_str(), outside.c_str()) != FALSE;
  }

private:
  std::wstring outside;
};

TEST_F(CFileOperationsTest, ATreeDeleteRemovesLinksNotWhatTheyPointAt) {
  ASSERT_TRUE(CreateDirectoryW(at(L"tree").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(at(L"tree\\sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(at(L"tree\\sub\\link").c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(L"tree\\a.txt"), "a"));
  ASSERT_TRUE(writeFile(at(L"tree\\sub\\link\\target.txt"), "target"));
  CFileOperationsWithLinks links(&cancel, at(L"target"));
  EXPECT_TRUE(links.deleteFolderTree(*uriOf(at(L"tree") + L"\\"), false));
  // Exactly one removal, by the link's own path: had the walk entered the folder, target.txt would
  // have been deleted.
  EXPECT_EQ(links.removed, std::vector<std::wstring>{at(L"tree\\sub\\link")});
  EXPECT_FALSE(exists(at(L"tree")));
  EXPECT_EQ(readFile(at(L"target\\target.txt")), "target");

  // A tree that is itself a link goes without its contents.
  ASSERT_TRUE(CreateDirectoryW(at(L"link").c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(L"link\\inside.txt"), "inside"));
  CFileOperationsWithLinks root(&cancel, at(L"moved"));
  EXPECT_TRUE(root.deleteFolderTree(*uriOf(at(L"link") + L"\\"), false));
  // The path keeps the backslash that the URI of the root gave it.
  EXPECT_EQ(root.removed, std::vector<std::wstring>{at(L"link\\")});
  EXPECT_EQ(readFile(at(L"moved\\inside.txt")), "inside");
}

TEST_F(CFileOperationsTest, CreatingFolders) {
  // None of the three levels exists, so createFolder has to make the parents too.
  const P<IURI> deep = uriOf(at(L"one\\two\\three") + L"\\");
  EXPECT_TRUE(files.createFolder(*deep, false));
  EXPECT_TRUE(GetFileAttributesW(at(L"one\\two\\three").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // False means that the folder was there already; with true as second argument the same situation
  // is an error.
  EXPECT_FALSE(files.createFolder(*deep, false));
  try {
    files.createFolder(*deep, true);
    ADD_FAILURE() << "made an existing folder";
  } catch (const CError& e) {
    String text;
    const std::wstring expected = L"Error creating the folder '" + wide(deep->toString(text)) +
                                  L"' (" + wide(getErrorText(ERROR_ALREADY_EXISTS)) + L").";
    EXPECT_EQ(description(e), expected);
  }
  // A path without a backslash at the end names a folder here just as well.
  EXPECT_TRUE(files.createFolder(*uriOf(at(L"plain")), false));
  EXPECT_TRUE(GetFileAttributesW(at(L"plain").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // A path without separator, and a drive that is not there.
  EXPECT_THROW(files.createFolder(CURI(String(L"justaname")), false), CError);
  // The root of a drive cannot be created, yet it counts as success with either flag, unlike other
  // folders that exist.
  EXPECT_TRUE(files.createFolder(CURI(String(L"file:///C:/")), false));
  EXPECT_TRUE(files.createFolder(CURI(String(L"file:///C:/")), true));
  const DWORD drives = GetLogicalDrives();
  // Bit 0 is drive A, so the search runs from Z down to C and stops at the first letter that is
  // free. If all are in use, this part checks nothing.
  for (int bit = 25; bit >= 2; --bit) {
    if (drives & (1u << bit)) continue;
    const wchar_t letter[] = {static_cast<wchar_t>(L'A' + bit), L'\0'};
    EXPECT_THROW(files.createFolder(CURI(String(L"file:///") + letter + L":/"), false), CError);
    break;
  }
}

// Wine's shell moves what goes to the recycle bin into $XDG_DATA_HOME/Trash; the test
// gives each program a data folder of its own.
class CRecycleBinTest : public CFileOperationsTest {
protected:
  // The trash's "files" folder, empty when the system's recycle bin is not a folder.
  static std::wstring trashFiles() {
    // A value that does not begin with a slash is no Unix path, so the answer is empty and the
    // checks of the trash are left out.
    const char* home = std::getenv("XDG_DATA_HOME");
    if (!home || home[0] != '/') return L"";
    // Wine shows the root of the Unix file system as drive Z, so "/a/b" turns into "Z:\a\b".
    // Characters are widened one by one, which suits plain ASCII paths.
    std::wstring path = L"Z:";
    for (const char* c = home; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path + L"\\Trash\\files";
  }

  // Whether the trash holds `name`; takes it out of the trash again.
  static bool takeFromTrash(const std::wstring& name) {
    const std::wstring files = trashFiles();
    // Where the trash cannot be looked at, the answer is true, so that the caller's expectation
    // holds.
    if (files.empty()) return true;
    const std::wstring path = files + L"\\" + name;
    const bool there = exists(path);
    // One of the two calls fits what is there and the other just fails. RemoveDirectoryW needs an
    // empty folder, so the contents have to be deleted before.
    DeleteFileW(path.c_str());
    RemoveDirectoryW(path.c_str());
    // Cuts the five letters of "files" off and puts "info" in their place: each item in the trash
    // has a description there, which must go as well.
    const std::wstring info = files.substr(0, files.size() - 5) + L"info\\" + name + L".trashinfo";
    DeleteFileW(info.c_str());
    return there;
  }

  // A name that no other run puts in the trash.
  std::wstring unique(const std::wstring& name) const {
    // Puts the last part of the temporary folder's path in front: in a folder ending in "\abc" the
    // name "file.txt" turns into "abc-file.txt".
    return temp.path().substr(temp.path().rfind(L'\\') + 1) + L"-" + name;
  }
};

TEST_F(CRecycleBinTest, UndoableDeletesGoToTheRecycleBin) {
  const std::wstring file = unique(L"file.txt");
  ASSERT_TRUE(writeFile(at(file), "f"));
  EXPECT_TRUE(files.deleteFile(*uri(file), true));
  EXPECT_FALSE(exists(at(file)));
  EXPECT_TRUE(takeFromTrash(file));

  // A folder that is not empty goes whole.
  const std::wstring folder = unique(L"folder");
  ASSERT_TRUE(CreateDirectoryW(at(folder).c_str(), nullptr));
  ASSERT_TRUE(writeFile(at(folder + L"\\inside.txt"), "i"));
  EXPECT_TRUE(files.deleteFolder(*uriOf(at(folder) + L"\\"), true));
  EXPECT_FALSE(exists(at(folder)));
  if (!trashFiles().empty()) {
    EXPECT_EQ(readFile(trashFiles() + L"\\" + folder + L"\\inside.txt"), "i");
    // The file inside and then the folder go first; takeFromTrash is left with the description
    // only.
    DeleteFileW((trashFiles() + L"\\" + folder + L"\\inside.txt").c_str());
    RemoveDirectoryW((trashFiles() + L"\\" + folder).c_str());
    takeFromTrash(folder);
  }

  const std::wstring tree = unique(L"tree");
  ASSERT_TRUE(CreateDirectoryW(at(tree).c_str(), nullptr));
  EXPECT_TRUE(files.deleteFolderTree(*uriOf(at(tree) + L"\\"), true));
  EXPECT_FALSE(exists(at(tree)));
  takeFromTrash(tree);

  // Undoable or not, a missing file gives false.
  EXPECT_FALSE(files.deleteFile(*uri(L"missing.txt"), true));
}

TEST_F(CRecycleBinTest, OnlyAbsolutePathsOnADriveGoToTheRecycleBin) {
  // Two relative paths, a path without a drive, and one on a server. These are refused with an
  // exception, while a URI of another scheme gives false from the same call.
  for (const wchar_t* text :
       {L"relative.txt", L"dir/relative.txt", L"/rooted.txt", L"file://server/share/x.txt"}) {
    EXPECT_THROW(files.deleteFile(CURI(String(text)), true), CInvalidArgError) << text;
  }
}

}  // namespace
}  // namespace ovra::win32
