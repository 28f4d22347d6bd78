// flac2wav.exe run as a user runs it, against a stand-in plug-in (FakeAudioSource.cpp)
// and against plug-ins that cannot be used: its exit status, what it prints and the WAV
// file it leaves.
#include "tools/host/WavWriter.h"

#include "tests/support/DecodedFlac.h"
#include "tests/support/FakeAudioSource.h"
#include "tests/support/Files.h"
#include "tests/support/FlacFileMaker.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLibrary.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::besideTestProgram;
using testsupport::exists;
using testsupport::narrow;
using testsupport::readFile;
using testsupport::TempFolder;

// The exit code starts with all bits set, so a program that did not start is not taken for one
// that ended with 0, 1 or 2.
struct Outcome {
  DWORD exitCode = ~DWORD(0);
  std::string out, err;
};

// The TRUE makes the handle inheritable, without which the child could not write to it.
// CREATE_ALWAYS empties the output of an earlier run in the same folder.
HANDLE inheritableFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs the program with these arguments, its output going to files in the folder; a
// run that takes over a minute is ended and fails the test.
Outcome run(const TempFolder& folder, const std::wstring& program,
            const std::vector<std::wstring>& args) {
  // Arguments are put in quotes but not escaped, so none may contain a quote or end in a
  // backslash.
  std::wstring line = L"\"" + program + L"\"";
  for (const std::wstring& arg : args) line += L" \"" + arg + L"\"";
  const std::wstring outPath = folder.path() + L"\\stdout.txt";
  const std::wstring errPath = folder.path() + L"\\stderr.txt";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = inheritableFile(outPath);
  startup.hStdError = inheritableFile(errPath);
  PROCESS_INFORMATION process{};
  Outcome outcome;
  // CreateProcessW may write to the command line, so it gets the string's own buffer. The folder
  // becomes the current directory, which is where a relative "out.wav" ends up.
  const BOOL started = CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.path().c_str(), &startup, &process);
  // The child has its own copies of these handles. They are closed before the result is looked at,
  // so a failed start does not leak them.
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  // ASSERT_TRUE cannot be used in a function that returns a value, hence the check and the
  // separate return.
  EXPECT_TRUE(started) << "cannot start " << narrow(program);
  if (!started) return outcome;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
    // TerminateProcess returns before the process is gone; the second wait lets it end before its
    // output files are read.
    WaitForSingleObject(process.hProcess, 10000);
    ADD_FAILURE() << "flac2wav did not end within a minute";
  }
  GetExitCodeProcess(process.hProcess, &outcome.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The program writes text: lines end in "\r\n".
  for (auto [text, path] : {std::pair{&outcome.out, outPath}, std::pair{&outcome.err, errPath}})
    for (char c : readFile(path))
      if (c != '\r') *text += c;
  return outcome;
}

class Flac2WavTest : public ::testing::Test {
protected:
  Outcome flac2wav(const std::vector<std::wstring>& args) { return run(folder, program, args); }

  // The input is only a name. The tests create no such file, because the fake chooses what it does
  // from the end of the URI.
  Outcome withFake(const std::wstring& input) {
    return flac2wav({L"--dll", besideTestProgram(L"fake_audio_source.dll"),
                     folder.path() + L"\\" + input, wav});
  }

  // The WAV file that flac2wav writes for this much of the fake's PCM.
  static std::string expectedWav(uint64_t dataBytes) {
    // No pad byte is added, so this holds for an even number of bytes only, as with kLength and
    // kMostPerRead.
    const std::array<uint8_t, 44> header = WavWriter::header({2, 16, 44100}, dataBytes);
    std::string bytes(header.begin(), header.end());
    for (uint64_t at = 0; at < dataBytes; ++at) bytes += char(testsupport::fake::patternByte(at));
    return bytes;
  }

  // Must stay before `wav`, whose initial value uses the folder's path: members are initialised in
  // the order of their declaration.
  TempFolder folder;
  const std::wstring program = besideTestProgram(L"flac2wav.exe");
  const std::wstring wav = folder.path() + L"\\out.wav";
};

TEST_F(Flac2WavTest, WritesThePcmThePluginDelivers) {
  const Outcome outcome = withFake(L"a.flac");
  EXPECT_EQ(0u, outcome.exitCode) << outcome.err;
  std::string uri = "file:///" + narrow(folder.path()) + "/a.flac";
  for (char& c : uri)
    if (c == '\\') c = '/';
  // 7,056,004 bytes at 176,400 a second are 40 seconds, so 10% is reported at 0:04 and 90% at
  // 0:36.
  for (const std::string& line : {
           std::string("plug-in \"FakeAudioSource\""),
           std::string("file types Fake FLAC (.flac .fla)\n"),
           "opening " + uri + "\n",
           std::string("duration 40.000 s, length 7056004 bytes\n"),
           std::string("format 2 channels, 16 bits, 44100 Hz\n"),
           std::string("flac2wav: 10% (0:04 of 0:40)\n"),
           std::string("flac2wav: 90% (0:36 of 0:40)\n"),
           std::string("wrote 7056004 bytes of PCM (40.000 s)"),
       })
    EXPECT_NE(std::string::npos, outcome.out.find(line)) << line << "\nin:\n" << outcome.out;
  // The progress lines stop short of the end; the "wrote" line reports the finished file.
  EXPECT_EQ(std::string::npos, outcome.out.find("100%"));
  EXPECT_EQ("", outcome.err);  // nothing left unreleased either
  // Compared inside EXPECT_TRUE, so that a difference does not print two strings of seven million
  // bytes.
  EXPECT_TRUE(readFile(wav) == expectedWav(testsupport::fake::kLength));
}

// The real plug-in, qbvnFLAC.dll beside flac2wav.exe, decodes a FLAC file as libFLAC does.
TEST_F(Flac2WavTest, TheRealPluginDecodesAFlacFileAsLibFlacDoes) {
  const std::wstring flac = folder.path() + L"\\a.flac";
  testsupport::FlacFileMaker(44100, 2, 16, 3 * 44100).write(flac);
  // libFLAC's own decoding of the same file is the reference, so the test does not depend on what
  // the file maker puts into it.
  const std::vector<int16_t> pcm = testsupport::decodeFlacFile(flac).pcm16();
  // Without --dll, so this covers finding the plug-in beside the program as well.
  const Outcome outcome = flac2wav({flac, wav});
  EXPECT_EQ(0u, outcome.exitCode) << outcome.err;
  EXPECT_EQ("", outcome.err);
  // Three seconds are 132,300 frames of 4 bytes, which makes 529,200 bytes.
  for (const std::string& line : {
           std::string("plug-in \"FlacAudioSource\""),
           std::string("file types FLAC (.flac)\n"),
           std::string("duration 3.000 s, length 529200 bytes\n"),
           std::string("format 2 channels, 16 bits, 44100 Hz\n"),
           std::string("wrote 529200 bytes of PCM (3.000 s)"),
       })
    EXPECT_NE(std::string::npos, outcome.out.find(line)) << line << "\nin:\n" << outcome.out;
  const std::array<uint8_t, 44> header = WavWriter::header({2, 16, 44100}, pcm.size() * 2);
  std::string expected(header.begin(), header.end());
  expected.resize(header.size() + pcm.size() * 2);
  // The samples are copied as they lie in memory, which matches the WAV file because both are
  // little-endian.
  std::memcpy(&expected[header.size()], pcm.data(), pcm.size() * 2);
  EXPECT_TRUE(readFile(wav) == expected);
}

TEST_F(Flac2WavTest, AFailedReadIsReportedAndTheWavKeepsWhatCameBefore) {
  const Outcome outcome = withFake(L"failing.flac");
  EXPECT_EQ(1u, outcome.exitCode);
  EXPECT_NE(std::string::npos,
            outcome.err.find("flac2wav: Read failed: HRESULT 0x80004005 (E_FAIL)"))
      << outcome.err;
  EXPECT_NE(std::string::npos, outcome.err.find("holds the 10000 bytes")) << outcome.err;
  EXPECT_EQ(std::string::npos, outcome.err.find("not released")) << outcome.err;
  // The header is expected to hold the size of the 10,000 bytes from the first Read, so flac2wav
  // must finish the file after the failure too.
  EXPECT_TRUE(readFile(wav) == expectedWav(testsupport::fake::kMostPerRead));
}

// The real plug-in on a file cut between frames: flac2wav says which call failed and
// exits with 1, and the WAV file holds the PCM delivered before the failure, or is not
// made when the first Read fails.
TEST_F(Flac2WavTest, TheRealPluginsFailureLeavesThePcmBeforeItInTheWav) {
  // With 13 whole frames there are 13 * 4096 * 2 = 106,496 samples, or 212,992 bytes, before the
  // failure. With 0 the file ends where its first frame would start.
  for (size_t frame : {size_t(13), size_t(0)}) {
    SCOPED_TRACE(frame);
    const std::wstring flac = folder.path() + L"\\cut.flac";
    const testsupport::FlacLayout layout =
        testsupport::FlacFileMaker(44100, 2, 16, 20 * 4096).write(flac);
    testsupport::truncateFile(flac, layout.frameStarts[frame]);
    const std::vector<int16_t> pcm = testsupport::decodeFlacFile(flac).pcm16();
    // Confirms that the cut fell between frames of 4096 before the expected byte count is built on
    // it.
    ASSERT_EQ(frame * 4096 * 2, pcm.size());
    // The first round leaves a WAV file, which would otherwise be found by the check that the
    // second round makes none.
    DeleteFileW(wav.c_str());

    const Outcome outcome = flac2wav({flac, wav});
    EXPECT_EQ(1u, outcome.exitCode);
    EXPECT_EQ(0u, outcome.err.find("flac2wav: Read failed: HRESULT 0x80004005 (E_FAIL)"))
        << outcome.err;
    if (frame == 0) {
      EXPECT_FALSE(exists(wav));
      continue;
    }
    EXPECT_NE(std::string::npos, outcome.err.find("holds the " + std::to_string(pcm.size() * 2) +
                                                  " bytes of PCM delivered before"))
        << outcome.err;
    const std::array<uint8_t, 44> header = WavWriter::header({2, 16, 44100}, pcm.size() * 2);
    std::string expected(header.begin(), header.end());
    expected.resize(header.size() + pcm.size() * 2);
    std::memcpy(&expected[header.size()], pcm.data(), pcm.size() * 2);
    EXPECT_TRUE(readFile(wav) == expected);
  }
}

TEST_F(Flac2WavTest, ARefusedUriIsReportedWithItsResultCode) {
  const Outcome outcome = withFake(L"refused.flac");
  EXPECT_EQ(1u, outcome.exitCode);
  EXPECT_NE(std::string::npos,
            outcome.err.find("OpenStream failed: HRESULT 0x80044242 (HVF_E_UNSUPPORTED_URI"))
      << outcome.err;
  EXPECT_EQ(std::string::npos, outcome.err.find("not released")) << outcome.err;
  // The output file may be made only after the stream has opened.
  EXPECT_FALSE(exists(wav));
}

TEST_F(Flac2WavTest, PluginsThatCannotBeUsedFailClearly) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  // A library that loads on any Windows system but lacks the export, so the second case gets past
  // loading and fails at the lookup.
  const std::wstring kernel32 = std::wstring(system, length) + L"\\kernel32.dll";
  const std::wstring missing = folder.path() + L"\\missing\\qbvnFLAC.dll";
  struct Case {
    std::wstring dll;
    std::string message;
  };
  const Case cases[] = {
      {missing, "flac2wav: cannot load the plug-in " + narrow(missing) + " (Windows error 126"},
      {kernel32,
       "flac2wav: the plug-in " + narrow(kernel32) + " has no export HVFCreateAudioSource"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = flac2wav({L"--dll", c.dll, L"in.flac", L"out.wav"});
    EXPECT_EQ(1u, outcome.exitCode);
    EXPECT_EQ(0u, outcome.err.find(c.message)) << outcome.err;
    // The relative "out.wav" would be made in the run's current directory, which is the folder
    // `wav` points into.
    EXPECT_FALSE(exists(wav));
  }
}

// Without --dll the plug-in is qbvnFLAC.dll beside flac2wav.exe.
TEST_F(Flac2WavTest, WithoutTheDllBesideItItSaysWhereItLooked) {
  const std::wstring copy = folder.path() + L"\\flac2wav.exe";
  // Only the program is copied, so the folder it starts from has no plug-in.
  ASSERT_TRUE(CopyFileW(program.c_str(), copy.c_str(), FALSE));
  const Outcome outcome = run(folder, copy, {L"in.flac", L"out.wav"});
  EXPECT_EQ(1u, outcome.exitCode);
  EXPECT_EQ(0u, outcome.err.find("flac2wav: cannot load the plug-in " + narrow(folder.path()) +
                                 "\\qbvnFLAC.dll ("))
      << outcome.err;
  EXPECT_FALSE(exists(wav));
}

TEST_F(Flac2WavTest, WrongArgumentsShowTheUsage) {
  // Nothing, one file, three files, and an option without its value after two good files. Wrong
  // usage exits with 2, other failures with 1.
  for (const std::vector<std::wstring>& args : {std::vector<std::wstring>{},
                                                {L"in.flac"},
                                                {L"a", L"b", L"c"},
                                                {L"in.flac", L"out.wav", L"--dll"}}) {
    const Outcome outcome = flac2wav(args);
    EXPECT_EQ(2u, outcome.exitCode) << args.size();
    EXPECT_NE(std::string::npos,
              outcome.err.find("usage: flac2wav [--dll PATH] input.flac output.wav"));
  }
  // Both names mean one file, since the run starts in the folder and Windows ignores case in
  // names. There is no x.dll either, so the two files must be compared before the plug-in is
  // loaded.
  const Outcome same = flac2wav({L"--dll", L"x.dll", L"a.flac", folder.path() + L"\\A.FLAC"});
  EXPECT_EQ(1u, same.exitCode);
  EXPECT_NE(std::string::npos, same.err.find("the output would replace the input")) << same.err;
}

}  // namespace
