/*
 * Exercises the disk streams on real files: opening, sharing, 64-bit positions, short reads,
 * skips, markers, closing, deletion and use from several threads. The fixture owns a temporary
 * folder, builds paths in it and can hand out a stream on a file it has just written. Tests then
 * compare what the stream reports with what the file holds when it is read from outside, often
 * while the stream is still open, which is why openWith shares everything. The input and output
 * classes appear where they should answer as the combined stream does.
 */
#include "streams/win32/CDiskIOStream.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/CCastError.h"
#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CError.h"
#include "core/errors/CFileAccessDeniedError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CStreamClosedError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/memory/CMemoryBlock.h"
#include "core/win32/Win32Error.h"
#include "streams/memory/CMemoryIOStream.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CDiskInStream.h"
#include "streams/win32/CDiskOutStream.h"
#include "tests/support/Files.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

namespace ovra::win32 {
namespace {

using testsupport::exists;
using testsupport::narrow;
using testsupport::readFile;
using testsupport::textOf;
using testsupport::uriOf;
using testsupport::wide;
using testsupport::writeFile;

constexpr int32_t kNone = CDiskIOStream::kShareNone;
constexpr int32_t kShareRead = CDiskIOStream::kShareRead;
constexpr int32_t kShareAll = CDiskIOStream::kShareReadWrite;
constexpr int32_t kExisting = CDiskIOStream::kOpenExisting;
constexpr int32_t kCreate = CDiskIOStream::kCreateAlways;
constexpr int32_t kOpenAlways = CDiskIOStream::kOpenAlways;
constexpr int32_t kRead = CDiskIOStream::kRead;
constexpr int32_t kWrite = CDiskIOStream::kWrite;
// Access is a set of flags, so both directions are joined with a bitwise or.
constexpr int32_t kReadWrite = kRead | kWrite;

// The first position that needs the high 32-bit half. The operand is widened before the shift,
// since shifting a 32-bit int by 32 is undefined.
constexpr int64_t k4GiB = int64_t{1} << 32;

// Makes a buffer of `count` zero bytes and cuts it to what readLax returned, so a short read shows
// as a shorter string. `count` must not be negative: the cast to size_t would turn it into a huge
// length.
std::string readLaxOf(IInStream& stream, int32_t count) {
  std::string got(static_cast<size_t>(count), '\0');
  got.resize(static_cast<size_t>(stream.readLax(&got[0], count)));
  return got;
}

// A marker that no disk stream made.
class CForeignMarker : public CObject, public virtual IStreamMarker {
public:
  void noOperation() override {}
};

// GoogleTest builds a new fixture for each test, so each has its own folder object and fixed file
// names do not clash between tests.
class CDiskIOStreamTest : public ::testing::Test {
protected:
  std::wstring file(const wchar_t* name) const { return folder.path() + L"\\" + name; }

  // A file with the bytes, and a stream on it.
  P<CDiskIOStream> openWith(const std::string& bytes, int32_t access = kReadWrite) {
    const std::wstring path = file(L"data.bin");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one. The file has to be there first: kExisting does not create it.
    EXPECT_TRUE(writeFile(path, bytes));
    return CDiskIOStream::create(*uriOf(path), kShareAll, kExisting, access, false);
  }

  // Streams that are locals of a test body are destroyed before the fixture, so their handles are
  // closed by the time this member goes.
  testsupport::TempFolder folder;
};

TEST_F(CDiskIOStreamTest, CreationModes) {
  struct Case {
    int32_t creation;
    bool existsBefore;
    const char* bytesAfter;  // null: the open throws CFileNotFoundError
  } cases[] = {
      {kExisting, true, "old"}, {kExisting, false, nullptr}, {kCreate, true, ""},
      {kCreate, false, ""},     {kOpenAlways, true, "old"},  {kOpenAlways, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("creation " + std::to_string(c.creation) +
                 (c.existsBefore ? ", existing" : ", missing"));
    const std::wstring path = file(L"made.bin");
    // Each case starts from a missing file. The result is ignored because there may be nothing to
    // delete, and the stream of the case before was released at the end of its iteration.
    DeleteFileW(path.c_str());
    if (c.existsBefore) {
      ASSERT_TRUE(writeFile(path, "old"));
    }
    if (!c.bytesAfter) {
      EXPECT_THROW(CDiskIOStream(*uriOf(path), kShareAll, c.creation, kReadWrite, false),
                   CFileNotFoundError);
      // A refused open must not leave an empty file behind.
      EXPECT_FALSE(exists(path));
      continue;
    }
    P<CDiskIOStream> stream =
        CDiskIOStream::create(*uriOf(path), kShareAll, c.creation, kReadWrite, false);
    // Three views of the same bytes: the size, a read through the stream, and the file from
    // outside. For kCreate on an existing file "old" is gone as soon as the open returns, so all
    // three are empty.
    EXPECT_EQ(stream->getSize(), static_cast<int64_t>(std::string(c.bytesAfter).size()));
    EXPECT_EQ(readLaxOf(*stream, 10), c.bytesAfter);
    EXPECT_EQ(readFile(path), c.bytesAfter);
  }
}

TEST_F(CDiskIOStreamTest, ShareModesDecideWhatASecondOpenMayDo) {
  // The second open shares everything, so a refusal can only come from the share mode of the first
  // stream, which stays open through the iteration.
  struct Case {
    int32_t share;   // of the first stream, which reads
    int32_t access;  // of the second, which shares everything
    bool allowed;
  } cases[] = {
      {kNone, kRead, false},       {kNone, kWrite, false},   {kShareRead, kRead, true},
      {kShareRead, kWrite, false}, {kShareAll, kRead, true}, {kShareAll, kWrite, true},
  };
  const std::wstring path = file(L"shared.bin");
  ASSERT_TRUE(writeFile(path, "shared"));
  for (const Case& c : cases) {
    SCOPED_TRACE("share " + std::to_string(c.share) + ", access " + std::to_string(c.access));
    P<CDiskIOStream> first = CDiskIOStream::create(*uriOf(path), c.share, kExisting, kRead, false);
    if (c.allowed) {
      EXPECT_NO_THROW(CDiskIOStream(*uriOf(path), kShareAll, kExisting, c.access, false));
      continue;
    }
    // The handler for CFileError stands first, as the one for CError would otherwise take it too.
    // A sharing violation must arrive as the general error with the Windows text, not as a missing
    // or refused file.
    try {
      CDiskIOStream second(*uriOf(path), kShareAll, kExisting, c.access, false);
      ADD_FAILURE() << "the second open was allowed";
    } catch (const CFileError&) {
      ADD_FAILURE() << "a file error in place of the sharing violation";
    } catch (const CError& e) {
      EXPECT_EQ(wide(e.getDescription()), wide(getErrorText(ERROR_SHARING_VIOLATION)));
    }
  }
}

TEST_F(CDiskIOStreamTest, TwoStreamsSharingEverythingReadWhatTheOtherWrote) {
  const std::wstring path = file(L"both.bin");
  P<CDiskIOStream> writer = CDiskIOStream::create(*uriOf(path), kShareAll, kCreate, kWrite, false);
  P<CDiskIOStream> reader = CDiskIOStream::create(*uriOf(path), kShareAll, kExisting, kRead, false);
  // The writer is neither flushed nor closed before the reader looks, so write must not hold bytes
  // back inside the stream.
  writer->write("abc", 3);
  EXPECT_EQ(reader->getSize(), 3);
  EXPECT_EQ(readLaxOf(*reader, 10), "abc");
}

TEST_F(CDiskIOStreamTest, BadOpenParametersAreRefusedBeforeAnyFileIsTouched) {
  const std::wstring existing = file(L"kept.bin");
  ASSERT_TRUE(writeFile(existing, "kept"));
  const std::wstring missing = file(L"never.bin");
  // A share of 3 would be read plus write in the flags of CreateFile, and 4 is its OPEN_ALWAYS.
  // Both are refused here: the stream's constants are its own numbering and Windows values cannot
  // be passed in their place.
  struct Case {
    int32_t share, creation;
  } cases[] = {{5, kCreate}, {-1, kCreate}, {3, kOpenAlways},
               {kNone, 0},   {kNone, 4},    {kShareAll, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("share " + std::to_string(c.share) + ", creation " + std::to_string(c.creation));
    EXPECT_THROW(CDiskIOStream(*uriOf(existing), c.share, c.creation, kReadWrite, false),
                 CInvalidArgError);
    EXPECT_THROW(CDiskIOStream(*uriOf(missing), c.share, c.creation, kReadWrite, false),
                 CInvalidArgError);
  }
  // Several cases pass kCreate, which would have emptied the first file and made the second. Both
  // being unchanged shows that the parameters are checked before Windows is asked to open
  // anything.
  EXPECT_EQ(readFile(existing), "kept");
  EXPECT_FALSE(exists(missing));
}

TEST_F(CDiskIOStreamTest, OnlyFileURIsWithAPathAreOpened) {
  // A null string means that the URI lacks the component, while an empty one means it is present
  // with no text. Below, `upper` has an empty host and `relative` has none.
  const String none{String::Null()};
  const CURI registry(String(L"registry:HKEY_CURRENT_USER/Software"));
  const CURI withoutPath(String(L"file"), none, String(L"server"), none, none, none, none);
  // kOpenAlways creates what is missing, so a missing file cannot be the reason for these errors.
  // One URI has another scheme, the other has the file scheme and a host but a null path.
  EXPECT_THROW(CDiskIOStream(registry, kShareAll, kOpenAlways, kReadWrite, false),
               CFileNotFoundError);
  EXPECT_THROW(CDiskIOStream(withoutPath, kShareAll, kOpenAlways, kReadWrite, false),
               CFileNotFoundError);

  // The scheme in any letter case, and no scheme at all, name the same file.
  const std::wstring path = file(L"named.bin");
  ASSERT_TRUE(writeFile(path, "named"));
  const String uriPath = uriOf(path)->getPath();
  const CURI upper(String(L"FILE"), uriPath, String(L""), none, none, none, none);
  const CURI relative(none, uriPath, none, none, none, none, none);
  for (const IURI* uri : {static_cast<const IURI*>(&upper), static_cast<const IURI*>(&relative)}) {
    CDiskIOStream stream(*uri, kShareAll, kExisting, kRead, false);
    EXPECT_EQ(readLaxOf(stream, 10), "named") << narrow(textOf(*uri));
  }
}

TEST_F(CDiskIOStreamTest, MissingAndRefusedFilesRaiseTheFileErrorsWithTheWindowsPath) {
  const std::wstring missing = file(L"missing.bin");
  const std::wstring inMissingFolder = file(L"no-such-folder\\missing.bin");
  // Windows reports a missing file and a missing folder with different error codes; both must end
  // in the same class, with the backslash path in the message.
  for (const std::wstring& path : {missing, inMissingFolder}) {
    try {
      CDiskIOStream stream(*uriOf(path), kShareRead, kExisting, kRead, false);
      ADD_FAILURE() << "opened";
    } catch (const CFileNotFoundError& e) {
      EXPECT_EQ(wide(e.getDescription()), L"The file '" + path + L"' was not found.");
    }
  }
  // Windows refuses to open a folder as a file.
  const std::wstring folderPath = file(L"a-folder");
  ASSERT_TRUE(CreateDirectoryW(folderPath.c_str(), nullptr));
  try {
    CDiskIOStream stream(*uriOf(folderPath), kShareRead, kExisting, kRead, false);
    ADD_FAILURE() << "opened";
  } catch (const CFileAccessDeniedError& e) {
    EXPECT_EQ(wide(e.getDescription()),
              L"The access of the file '" + folderPath + L"' was denied.");
  }
}

// Runs `step` under a watchdog: a step still running after ten seconds ends the
// program, its step printed (the blocked call cannot be taken back).
void returnsAtOnce(const std::string& what, const std::function<void()>& step) {
  testsupport::Watchdog dog("opening and reading " + what, 10000);
  step();
}

TEST_F(CDiskIOStreamTest, SomethingThatIsNotADiskFileIsRefusedAtOnce) {
  // A pipe whose server never writes: a read on it would wait for ever.
  const std::wstring name = L"qbvnflac-disk-" + std::to_wstring(GetCurrentProcessId());
  // The process id in the name keeps runs side by side apart. The server end stays open until
  // after the loop, so the first case finds a pipe that exists but never sends.
  HANDLE server = CreateNamedPipeW((L"\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // Host "." and path "/pipe/name" become the Windows path \\.\pipe\name. Copying the wide name
  // unit by unit is enough because it is pure ASCII.
  const std::string pipe = "file://./pipe/" + std::string(name.begin(), name.end());
  struct Case {
    std::string uri;
    bool found;  // false: nothing answers there (a pipe without a server)
  } cases[] = {{pipe, true}, {"file:///c:/NUL", true}, {pipe + "-without-server", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const CURI uri(String::copyOf(c.uri.c_str()));
    returnsAtOnce(c.uri, [&] {
      try {
        // The constructor is expected to throw. The read after it matters only if the open wrongly
        // succeeds: on the silent pipe it would block, and the watchdog would then end the
        // program.
        CDiskIOStream stream(uri, kShareAll, kExisting, kRead, false);
        char byte;
        stream.readLax(&byte, 1);
        ADD_FAILURE() << "opened and read";
      } catch (const CURITypeNotSupportedError& e) {
        // `found` separates the two errors: a pipe or device that answers is an unsupported type
        // and the error carries its URI, while a name nobody serves counts as not found.
        EXPECT_TRUE(c.found);
        EXPECT_EQ(narrow(textOf(*e.getURI())), c.uri);
      } catch (const CFileNotFoundError&) {
        EXPECT_FALSE(c.found);
      }
    });
  }
  CloseHandle(server);
}

TEST_F(CDiskIOStreamTest, PositionsAndSizesPastFourGiBJoinBothHalves) {
  // A sparse file: Windows (and the Unix file under Wine) store only the bytes written.
  const std::wstring path = file(L"big.bin");
  // Deleting on close keeps a file of more than 4 GiB in apparent size from staying behind.
  P<CDiskIOStream> stream = CDiskIOStream::create(*uriOf(path), kNone, kCreate, kReadWrite, true);
  // The low half of this position is 0xFFFFFFFF, the value SetFilePointer also returns on failure;
  // only the last error tells the two apart.
  stream->seekFromStart(k4GiB - 1);
  EXPECT_EQ(stream->getPosition(), k4GiB - 1) << "low part 0xFFFFFFFF with no error";
  stream->write("A", 1);
  EXPECT_EQ(stream->getSize(), k4GiB) << "exactly 4 GiB: low part 0, high part 1";
  EXPECT_EQ(stream->getPosition(), k4GiB);
  // From 4 GiB on to 4 GiB + 4, so "B" lands there and the size becomes 4 GiB + 5. The four bytes
  // passed over read as zeros.
  stream->seekFromCurrent(4);
  stream->write("B", 1);
  EXPECT_EQ(stream->getSize(), k4GiB + 5);

  // 4 GiB + 5 less 6 is 4 GiB - 1, the place of "A". Six bytes are left from there, so the read of
  // 10 and the skip of 100 both stop after 6.
  stream->seekFromEnd(-6);
  EXPECT_EQ(stream->getPosition(), k4GiB - 1);
  P<IStreamMarker> marker = stream->createMarker();
  EXPECT_EQ(readLaxOf(*stream, 10), std::string("A\0\0\0\0B", 6));
  EXPECT_TRUE(stream->isEOF());
  stream->resetToMarker(marker.get());
  EXPECT_EQ(stream->getPosition(), k4GiB - 1);
  EXPECT_EQ(stream->skipLax(100), 6);
  EXPECT_EQ(stream->getPosition(), k4GiB + 5);
  // Going back below 4 GiB must clear the high half as well, or the position would be 4 GiB + 2.
  stream->seekFromStart(2);
  EXPECT_EQ(stream->getPosition(), 2);
}

TEST_F(CDiskIOStreamTest, AnExactReadThatComesUpShortRaisesAfterTakingWhatWasThere) {
  P<CDiskIOStream> stream = openWith("0123456789");
  char bytes[10];
  EXPECT_EQ(stream->read(bytes, 6), 6);
  EXPECT_EQ(std::string(bytes, 6), "012345");
  try {
    // Ten bytes are asked for with four left. Those four are copied to the front of the buffer and
    // the position moves to the end before the error is raised, so a failed read still consumes
    // data.
    stream->read(bytes, 10);
    ADD_FAILURE() << "no error";
  } catch (const CEndOfStreamError& e) {
    EXPECT_EQ(e.getURI(), nullptr);
    EXPECT_EQ(wide(e.getDescription()), L"Unexpected end of data stream.");
  }
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_EQ(stream->getPosition(), 10);
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(stream->readLax(bytes, 10), 0);
  EXPECT_EQ(stream->readSome(bytes, 10), 0);
  // Zero bytes asked for and zero delivered is a full read, even at the end.
  EXPECT_NO_THROW(stream->read(bytes, 0));
}

TEST_F(CDiskIOStreamTest, SkipsAtTheEnd) {
  P<CDiskIOStream> stream = openWith(std::string(20, 'x'));
  stream->seekFromStart(10);
  // 10 + 100 gives 110 in a file of 20 bytes. From there the distance to the end is -90, which the
  // lax skips must treat as 0 instead of moving back.
  EXPECT_EQ(stream->skip(100), 100) << "skip moves without looking at the end";
  EXPECT_EQ(stream->getPosition(), 110);
  EXPECT_TRUE(stream->isEOF());
  char byte;
  EXPECT_EQ(stream->readLax(&byte, 1), 0);
  EXPECT_EQ(stream->skipLax(5), 0) << "past the end there is nothing to pass over";
  EXPECT_EQ(stream->skipSome(5), 0);
  EXPECT_EQ(stream->getPosition(), 110);

  stream->seekFromStart(10);
  EXPECT_EQ(stream->skipLax(100), 10);
  EXPECT_EQ(stream->getPosition(), 20);
  stream->seekFromStart(10);
  EXPECT_EQ(stream->skipSome(4), 4);
  // A negative count is ignored by skipLax, whereas skip takes it as a move: 14 - 4 gives 10.
  EXPECT_EQ(stream->skipLax(-3), 0) << "no count makes skipLax go back";
  EXPECT_EQ(stream->getPosition(), 14);
  EXPECT_EQ(stream->skip(-4), -4);
  EXPECT_EQ(stream->getPosition(), 10);
}

TEST_F(CDiskIOStreamTest, NegativeCountsNeitherReadNorWrite) {
  P<CDiskIOStream> stream = openWith("abc");
  // The dashes would show any byte written to the buffer. Lax reads answer a negative count with
  // 0; the exact read and both writes raise. Taken as unsigned, -1 would ask for 4294967295 bytes.
  char bytes[4] = {'-', '-', '-', '-'};
  EXPECT_EQ(stream->readLax(bytes, -1), 0);
  EXPECT_EQ(stream->readSome(bytes, INT32_MIN), 0);
  EXPECT_THROW(stream->read(bytes, -1), CInvalidArgError);
  EXPECT_THROW(stream->write(bytes, -1), CInvalidArgError);
  EXPECT_THROW(stream->writeLax(bytes, INT32_MIN), CInvalidArgError);
  EXPECT_EQ(std::string(bytes, 4), "----");
  EXPECT_EQ(stream->getPosition(), 0);
  stream->close();
  EXPECT_EQ(readFile(file(L"data.bin")), "abc");
}

TEST_F(CDiskIOStreamTest, WritesAndSeeksPastTheEnd) {
  P<CDiskIOStream> stream = openWith("abc");
  // Two past the end of "abc" is position 5. Writing "de" there makes the size 7 and leaves bytes
  // 3 and 4 as zeros; the later "B" replaces only byte 1.
  stream->seekFromEnd(2);
  EXPECT_EQ(stream->getPosition(), 5);
  EXPECT_EQ(stream->getSize(), 3) << "a seek alone does not grow the file";
  EXPECT_EQ(stream->writeLax("de", 2), 2);
  stream->seekFromStart(1);
  stream->write("B", 1);
  stream->flush();
  EXPECT_EQ(readFile(file(L"data.bin")), std::string("aBc\0\0de", 7));
  EXPECT_THROW(stream->seekFromStart(-1), CError) << "before the start";
}

TEST_F(CDiskIOStreamTest, AClosedStreamRefusesItsDataOperations) {
  P<CDiskIOStream> stream = openWith("abc");
  stream->close();
  EXPECT_TRUE(stream->isClosed());
  // Closing twice is allowed, and the URI stays available after it; the operations listed below
  // need the open handle and must raise.
  EXPECT_NO_THROW(stream->close());
  EXPECT_NE(stream->getURI(), nullptr);
  char byte;
  const std::function<void()> operations[] = {
      [&] { stream->readLax(&byte, 1); }, [&] { stream->read(&byte, 1); },
      [&] { stream->skipLax(1); },        [&] { stream->skip(1); },
      [&] { stream->isEOF(); },           [&] { stream->getPosition(); },
      [&] { stream->getSize(); },         [&] { stream->write("x", 1); },
      [&] { stream->flush(); },           [&] { stream->seekFromStart(0); },
      [&] { stream->seekFromEnd(0); },    [&] { stream->seekFromCurrent(0); },
      [&] { stream->createMarker(); },
  };
  for (size_t i = 0; i < sizeof operations / sizeof operations[0]; ++i) {
    EXPECT_THROW(operations[i](), CStreamClosedError) << "operation " << i;
  }
  // The stream object is still alive here, so it is close, not the destructor, that must have
  // released the handle.
  EXPECT_TRUE(DeleteFileW(file(L"data.bin").c_str())) << "close let the handle go";
}

TEST_F(CDiskIOStreamTest, MarkersHoldOnlyAPosition) {
  P<CDiskIOStream> stream = openWith("0123456789");
  stream->seekFromStart(3);
  P<IStreamMarker> atThree = stream->createMarker();
  EXPECT_EQ(readLaxOf(*stream, 4), "3456");
  // The read took the position from 3 to 7; the marker brings it back to 3 and can be used again,
  // as it is not tied to later reads.
  stream->resetToMarker(atThree.get());
  EXPECT_EQ(readLaxOf(*stream, 2), "34");

  // A marker of another disk stream, of another class of disk stream too, moves this one
  // to that marker's position.
  const std::wstring other = file(L"other.bin");
  ASSERT_TRUE(writeFile(other, "abcdefgh"));
  P<CDiskInStream> in = CDiskInStream::create(*uriOf(other), kShareAll);
  in->seekFromStart(7);
  P<IStreamMarker> atSeven = in->createMarker();
  // The stream that made the marker is gone before the marker is used. Only its number, 7, counts,
  // and it is applied to a different file.
  in.reset();
  stream->resetToMarker(atSeven.get());
  EXPECT_EQ(stream->getPosition(), 7);

  P<CMemoryIOStream> memory =
      CMemoryIOStream::create(P<IMemoryBlock>::adopt(new CMemoryBlock(4, "wxyz")));
  P<IStreamMarker> memoryMarker = memory->createMarker();
  CForeignMarker foreign;
  // A marker of the wrong class and a null marker raise different errors, and none of the three
  // failed calls may move the stream from 7.
  EXPECT_THROW(stream->resetToMarker(memoryMarker.get()), CCastError);
  EXPECT_THROW(stream->resetToMarker(&foreign), CCastError);
  EXPECT_THROW(stream->resetToMarker(nullptr), CInvalidArgError);
  EXPECT_EQ(stream->getPosition(), 7);
}

TEST_F(CDiskIOStreamTest, DeleteOnCloseLeavesNoFileOnceTheLastReferenceGoes) {
  const std::wstring path = file(L"scratch.bin");
  P<CDiskOutStream> out = CDiskOutStream::create(*uriOf(path), kShareAll, kCreate, true);
  out->write("scratch", 7);
  EXPECT_TRUE(exists(path));
  EXPECT_EQ(readFile(path), "scratch");
  // No close was called: dropping the last reference must close the handle and so delete the file.
  // The second half does the reverse, closing while `io` still holds the stream.
  out.reset();
  EXPECT_FALSE(exists(path));

  P<CDiskIOStream> io = CDiskIOStream::create(*uriOf(path), kNone, kCreate, kReadWrite, true);
  io->close();
  EXPECT_FALSE(exists(path)) << "close alone lets it go too";
}

TEST_F(CDiskIOStreamTest, TheInAndOutStreamsAnswerThroughTheirOwnDiskStream) {
  const std::wstring path = file(L"pair.bin");
  P<CDiskOutStream> out = CDiskOutStream::create(*uriOf(path), kShareRead, kCreate, false);
  out->write("hello world", 11);
  // "WORLD" overwrites bytes 6 to 10, so the size stays 11, and the marker taken at 6 brings the
  // position back there.
  out->seekFromStart(6);
  P<IStreamMarker> marker = out->createMarker();
  out->write("WORLD", 5);
  out->resetToMarker(marker.get());
  EXPECT_EQ(out->getPosition(), 6);
  EXPECT_EQ(out->getSize(), 11);
  EXPECT_THROW(CDiskOutStream(*uriOf(path), kShareAll, kExisting, false), CError)
      << "the out stream shares reading only";
  out->flush();
  out->close();
  EXPECT_TRUE(out->isClosed());

  P<CDiskInStream> in = CDiskInStream::create(*uriOf(path), kShareRead);
  EXPECT_EQ(narrow(textOf(*in->getURI())), narrow(textOf(*uriOf(path))));
  EXPECT_EQ(in->skipLax(6), 6);
  EXPECT_EQ(readLaxOf(*in, 20), "WORLD");
  EXPECT_TRUE(in->isEOF());
  // Eleven back from the end is the start. After "hello" six bytes remain, so the exact read of 10
  // must raise.
  in->seekFromEnd(-11);
  char bytes[5];
  in->read(bytes, 5);
  EXPECT_EQ(std::string(bytes, 5), "hello");
  EXPECT_THROW(in->read(bytes, 10), CEndOfStreamError);
  EXPECT_THROW(CDiskInStream(*uriOf(file(L"absent.bin")), kShareRead), CFileNotFoundError);

  // The default copy runs on the outer stream.
  in->seekFromStart(0);
  P<CMemoryIOStream> memory = CMemoryIOStream::create(nullptr);
  // The failed read left the stream at its end, hence the seek to 0 first. All 11 bytes arrive
  // although 4 is passed, so that argument does not limit the total.
  in->copyTo(*memory, nullptr, 4, nullptr);
  EXPECT_EQ(memory->getSize(), 11);
}

TEST_F(CDiskIOStreamTest, TheStreamKeepsACopyOfItsURI) {
  const std::wstring path = file(L"copy.bin");
  ASSERT_TRUE(writeFile(path, ""));
  CURI uri(*uriOf(path));
  P<CDiskIOStream> stream = CDiskIOStream::create(uri, kShareAll, kExisting, kRead, false);
  const std::string before = narrow(textOf(uri));
  uri = CURI(String(L"file:///elsewhere/x.bin"));
  // Guards the last check: if the assignment had not changed the text, comparing with `before`
  // would prove nothing.
  ASSERT_NE(narrow(textOf(uri)), before);
  EXPECT_NE(stream->getURI().get(), static_cast<IURI*>(&uri));
  EXPECT_EQ(narrow(textOf(*stream->getURI())), before);
}

// Threads that read and skip whole records of one stream together: with each operation
// under the stream's mutex every record is taken exactly once, the counts add up to the
// size, and no skip runs past the end.
TEST_F(CDiskIOStreamTest, ThreadsSharingAStreamTakeEachRecordOnce) {
  constexpr int kRecords = 200;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20;
  std::string bytes;
  // Record i is the number i in the machine's own byte order, so reading 8 bytes straight into an
  // int64_t gives i back.
  for (int64_t i = 0; i < kRecords; ++i) bytes.append(reinterpret_cast<const char*>(&i), 8);
  P<CDiskIOStream> stream = openWith(bytes, kRead);

  for (int round = 0; round < kRounds; ++round) {
    stream->seekFromStart(0);
    std::vector<std::vector<int64_t>> seen(kThreads);
    std::vector<int64_t> counted(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // `t` is captured by value because the loop goes on changing it. Each thread writes only its
      // own elements of `seen` and `counted`, which are sized beforehand, so they need no lock.
      threads.emplace_back([&, t] {
        for (int step = 0;; ++step) {
          // Stays -1 on a skip, so only reads are noted below; 0 cannot serve as the mark because
          // it is a real record.
          int64_t record = -1;
          // Even steps read and odd steps skip, so both kinds of operation compete for the
          // position. A result of 0 means the end and stops the thread.
          const int32_t n = step % 2 ? stream->skipLax(8) : stream->readLax(&record, 8);
          if (n == 0) break;
          counted[t] += n;
          if (record >= 0) seen[t].push_back(record);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();

    int64_t total = 0;
    std::set<int64_t> records;
    size_t reads = 0;
    for (int t = 0; t < kThreads; ++t) {
      total += counted[t];
      reads += seen[t].size();
      records.insert(seen[t].begin(), seen[t].end());
    }
    // 200 records of 8 bytes make 1600, read or skipped. A set drops duplicates, so fewer records
    // than reads means that two threads got the same one. A position above 1600 would mean a skip
    // that measured the rest before another thread moved.
    ASSERT_EQ(total, 8 * kRecords) << "round " << round;
    ASSERT_EQ(records.size(), reads) << "a record was read twice in round " << round;
    ASSERT_EQ(stream->getPosition(), 8 * kRecords) << "round " << round;
  }
}

}  // namespace
}  // namespace ovra::win32
