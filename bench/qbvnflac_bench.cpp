// qbvnflac_bench: times decoding FLAC files through qbvnFLAC.dll, loaded and used as a
// host does, against libFLAC (and, for 48 kHz, libswresample) used directly on the same
// files, in one run; counts the DLL's heap allocations per second of audio and times
// opening a file. The files are made here with libFLAC's encoder, in a temporary folder
// that goes with the run.
//
// Usage: qbvnflac_bench [--dll PATH] [--runs N] [--seconds S]
//        (defaults: qbvnFLAC.dll beside the program, 11 runs, 60 s files)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BuildInfo.h"
#include "bench/DirectDecoder.h"
#include "bench/HeapCounter.h"
#include "bench/Plugin.h"
#include "bench/Timing.h"
#include "tests/support/TempFolder.h"

namespace bench {
namespace {

constexpr int kUsage = 2;
constexpr uint32_t kBytesPerSecond = 44100 * 2 * 2;
// The host read sizes timed: flac2wav's, and a small one that shows the cost per call.
const uint32_t kReadSizes[] = {64 * 1024, 4 * 1024};

struct Options {
  std::wstring dll;
  int runs = 11;
  double seconds = 60;
};

std::wstring fullPath(const std::wstring& path) {
  std::vector<wchar_t> full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr) + 1);
  const DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) throw std::runtime_error("cannot make a full path");
  return std::wstring(full.data(), length);
}

std::string spreadText(const Spread& s) {
  char text[96];
  std::snprintf(text, sizeof text, "%8.2f ms (%.2f..%.2f)", s.median, s.least, s.most);
  return text;
}

std::string kib(uint32_t bytes) {
  return std::to_string(bytes / 1024) + " KiB";
}

// Verifies that both paths deliver the same amount (and, without resampling, the same
// bytes) before anything is timed.
void comparePcm(const Plugin& plugin, const BenchFile& file) {
  std::vector<unsigned char> buffer(kReadSizes[0]);
  const Plugin::Run dll = plugin.decode(fileUri(file.path), buffer, true);
  const DirectRun direct = decodeDirect(file.path, true);
  if (dll.format[HVF_FORMAT_CHANNELS] != 2 || dll.format[HVF_FORMAT_BITS_PER_SAMPLE] != 16 ||
      dll.format[HVF_FORMAT_SAMPLE_RATE] != 44100)
    throw std::runtime_error("the DLL delivers another format than 44,100 Hz 16-bit stereo");
  const bool same = dll.bytes == direct.bytes && dll.hash == direct.hash;
  std::printf("  %-22s DLL %llu bytes, direct %llu bytes: %s\n", file.name.c_str(),
              static_cast<unsigned long long>(dll.bytes),
              static_cast<unsigned long long>(direct.bytes),
              same ? "the same PCM"
                   : (file.rate == 44100 ? "DIFFERENT PCM" : "different PCM (resampled apart)"));
  if (!same && file.rate == 44100)
    throw std::runtime_error("the DLL's PCM differs from libFLAC's own decode");
}

struct Timings {
  std::vector<double> direct, directOpen;
  std::vector<std::vector<double>> dll{std::size(kReadSizes)}, dllOpen{std::size(kReadSizes)};
};

// One run of each path after the other, `runs` times over, after one untimed run each;
// each run starts one path further on, so that a place in the order favours none.
Timings timeDecoding(const Plugin& plugin, const BenchFile& file, int runs) {
  Timings t;
  std::vector<unsigned char> buffer;
  const std::wstring uri = fileUri(file.path);
  const size_t paths = 1 + std::size(kReadSizes);
  for (int r = -1; r < runs; ++r)
    for (size_t k = 0; k < paths; ++k) {
      // Path 0 is the direct one, path 1 + s the DLL with read size s.
      const size_t path = (k + size_t(r + 1)) % paths;
      if (path == 0) {
        const DirectRun direct = decodeDirect(file.path, false);
        if (r >= 0) {
          t.direct.push_back(direct.totalMs);
          t.directOpen.push_back(direct.openMs);
        }
        continue;
      }
      const size_t s = path - 1;
      buffer.resize(kReadSizes[s]);
      const Plugin::Run dll = plugin.decode(uri, buffer, false);
      if (r >= 0) {
        t.dll[s].push_back(dll.totalMs);
        t.dllOpen[s].push_back(dll.openMs);
      }
    }
  return t;
}

void reportDecoding(const BenchFile& file, const Timings& t, std::vector<std::string>& verdicts) {
  const Spread direct = spreadOf(t.direct);
  std::printf("  %s (%.0f s, %.0f kbit/s)\n", file.name.c_str(), file.seconds(),
              file.kilobitsPerSecond());
  std::printf("    %-34s %s = %.0fx real time (open %.2f ms)\n",
              file.rate == 44100 ? "direct, libFLAC" : "direct, libFLAC + swr_convert",
              spreadText(direct).c_str(), file.seconds() * 1000 / direct.median,
              spreadOf(t.directOpen).median);
  for (size_t s = 0; s < std::size(kReadSizes); ++s) {
    const Spread dll = spreadOf(t.dll[s]);
    const double ratio = direct.median / dll.median;
    const std::string label = "DLL, Read of " + kib(kReadSizes[s]);
    std::printf("    %-34s %s = %.0fx real time (open %.2f ms), ratio %.3f\n", label.c_str(),
                spreadText(dll).c_str(), file.seconds() * 1000 / dll.median,
                spreadOf(t.dllOpen[s]).median, ratio);
    const double target = file.targetRatio();
    char line[160];
    std::snprintf(line, sizeof line, "  %-22s Read of %-6s ratio %.4f: %s (%.2f)",
                  file.name.c_str(), kib(kReadSizes[s]).c_str(), ratio,
                  ratio >= target ? "meets the target" : "MISSES the target", target);
    verdicts.push_back(line);
  }
}

// The DLL's heap allocations while it opens, reads and releases the file.
void reportAllocations(const Plugin& plugin, const BenchFile& file, uint32_t readSize) {
  struct Mark {
    uint64_t count = 0, bytes = 0, pcm = 0;
  };
  HeapCounter counter(plugin.module());
  const auto mark = [&counter](uint64_t pcm) {
    return Mark{counter.allocations(), counter.bytes(), pcm};
  };
  std::vector<unsigned char> buffer(readSize);
  const Mark start = mark(0);
  Mark opened, firstSecond, last;
  plugin.decode(fileUri(file.path), buffer, false, [&](uint64_t pcm) {
    if (pcm == 0) opened = mark(0);
    if (firstSecond.pcm == 0 && pcm >= kBytesPerSecond) firstSecond = mark(pcm);
    last = mark(pcm);
  });
  const Mark released = mark(last.pcm);
  const double seconds = double(last.pcm) / kBytesPerSecond;
  const double steadySeconds = double(last.pcm - firstSecond.pcm) / kBytesPerSecond;
  std::printf(
      "  %-22s Read of %-6s open %llu (%llu bytes); reading %llu = %.2f per s of audio, "
      "after the first second %.2f per s (%.0f bytes per s); release %llu\n",
      file.name.c_str(), kib(readSize).c_str(),
      static_cast<unsigned long long>(opened.count - start.count),
      static_cast<unsigned long long>(opened.bytes - start.bytes),
      static_cast<unsigned long long>(last.count - opened.count),
      (last.count - opened.count) / seconds, (last.count - firstSecond.count) / steadySeconds,
      (last.bytes - firstSecond.bytes) / steadySeconds,
      static_cast<unsigned long long>(released.count - last.count));
}

// The probe that a child process runs: loads the DLL, opens the file twice (the first
// open makes the DLL's system object) and writes the four times to `result`.
int openProbe(const std::wstring& dll, const std::wstring& flac, const std::wstring& result) {
  Plugin plugin(dll);
  const std::wstring uri = fileUri(flac);
  const double first = plugin.openOnly(uri);
  const double second = plugin.openOnly(uri);
  std::FILE* out = _wfopen(result.c_str(), L"w");
  if (!out) throw std::runtime_error("cannot write the probe's result");
  std::fprintf(out, "%.6f %.6f %.6f %.6f\n", plugin.loadMs(), plugin.createMs(), first, second);
  return std::fclose(out) == 0 ? 0 : 1;
}

// One probe in a process of its own: the DLL pins itself once it has made its system
// object, so only a new process shows a first open again. Throws std::runtime_error when
// the probe fails or takes more than a minute.
std::vector<double> runOpenProbe(const std::wstring& dll, const std::wstring& flac,
                                 const std::wstring& result) {
  std::wstring command = L"\"" + programPath() + L"\" --open-probe \"" + flac + L"\" \"" + result +
                         L"\" --dll \"" + dll + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    throw std::runtime_error("cannot start the open probe");
  const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0 || code != 0) throw std::runtime_error("the open probe failed");
  std::vector<double> times(4);
  std::FILE* in = _wfopen(result.c_str(), L"r");
  const bool read =
      in && std::fscanf(in, "%lf %lf %lf %lf", &times[0], &times[1], &times[2], &times[3]) == 4;
  if (in) std::fclose(in);
  DeleteFileW(result.c_str());
  if (!read) throw std::runtime_error("the open probe wrote no result");
  return times;
}

void reportOpening(const Options& options, const Plugin& plugin, const BenchFile& file,
                   const std::wstring& folder) {
  std::vector<double> load, create, first, second;
  for (int r = 0; r < options.runs; ++r) {
    const std::vector<double> t = runOpenProbe(options.dll, file.path, folder + L"\\probe.txt");
    load.push_back(t[0]);
    create.push_back(t[1]);
    first.push_back(t[2]);
    second.push_back(t[3]);
  }
  const std::wstring uri = fileUri(file.path);
  std::vector<double> later, direct;
  for (int r = 0; r < options.runs; ++r) {
    later.push_back(plugin.openOnly(uri));
    direct.push_back(decodeDirect(file.path, false).openMs);
  }
  std::printf("  in a new process each time (%d processes):\n", options.runs);
  std::printf("    LoadLibraryW                          %s\n", spreadText(spreadOf(load)).c_str());
  std::printf("    HVFCreateAudioSource                  %s\n",
              spreadText(spreadOf(create)).c_str());
  std::printf("    first OpenStream (makes the system)   %s\n",
              spreadText(spreadOf(first)).c_str());
  std::printf("    second OpenStream                     %s\n",
              spreadText(spreadOf(second)).c_str());
  std::printf("  in this process, the DLL long loaded:\n");
  std::printf("    OpenStream (and Release)              %s\n",
              spreadText(spreadOf(later)).c_str());
  std::printf("    direct: libFLAC made, metadata read   %s\n",
              spreadText(spreadOf(direct)).c_str());
}

int run(const Options& options) {
  std::printf(
      "qbvnflac_bench: qbvnFLAC.dll (%ls) against libFLAC and libswresample used "
      "directly; medians of %d runs (least..most)\n",
      options.dll.c_str(), options.runs);
  std::printf("build measured:\n%s", describeBuild().c_str());
  std::fflush(stdout);

  testsupport::TempFolder folder;
  std::printf("files (libFLAC's encoder, level 5, in %ls):\n", folder.path().c_str());
  std::vector<BenchFile> files;
  files.push_back(makeBenchFile(folder.path() + L"\\music44.flac", 44100, options.seconds,
                                Signal::kTonesWithNoise));
  files.push_back(
      makeBenchFile(folder.path() + L"\\tones44.flac", 44100, options.seconds, Signal::kTones));
  files.push_back(makeBenchFile(folder.path() + L"\\music48.flac", 48000, options.seconds,
                                Signal::kTonesWithNoise));
  for (const BenchFile& file : files) {
    warmFileCache(file.path);
    std::printf("  %-22s %.1f s, 16-bit stereo, %llu bytes (%.0f kbit/s)\n", file.name.c_str(),
                file.seconds(), static_cast<unsigned long long>(file.bytes),
                file.kilobitsPerSecond());
  }
  std::fflush(stdout);

  const auto plugin = std::make_unique<Plugin>(options.dll);
  std::printf("opening %s (medians of %d):\n", files[0].name.c_str(), options.runs);
  reportOpening(options, *plugin, files[0], folder.path());
  std::fflush(stdout);

  std::printf("PCM delivered (Read of %s):\n", kib(kReadSizes[0]).c_str());
  for (const BenchFile& file : files) comparePcm(*plugin, file);
  std::fflush(stdout);

  std::printf(
      "decoding, open to end of data; direct = libFLAC's stream decoder reading with ReadFile, "
      "its write callback interleaving 16-bit PCM (at 48 kHz then swr_convert to 44.1 kHz "
      "stereo s16 with the DLL's filter: %s); ratio = direct time / DLL time:\n",
      directFilterText());
  std::vector<std::string> verdicts;
  for (const BenchFile& file : files) {
    reportDecoding(file, timeDecoding(*plugin, file, options.runs), verdicts);
    std::fflush(stdout);
  }

  {
    HeapCounter probe(plugin->module());
    std::printf("heap allocations by qbvnFLAC.dll (counted at its imports %s):\n",
                probe.patchedImports().c_str());
  }
  for (const BenchFile& file : files)
    for (uint32_t size : kReadSizes) reportAllocations(*plugin, file, size);

  std::printf("targets: the DLL at no less than the given share of the direct path's speed\n");
  for (const std::string& line : verdicts) std::printf("%s\n", line.c_str());
  return 0;
}

int usage(const char* why) {
  std::fprintf(stderr,
               "qbvnflac_bench: %s\n"
               "usage: qbvnflac_bench [--dll PATH] [--runs N] [--seconds S]\n"
               "       (defaults: qbvnFLAC.dll beside the program, 11 runs, 60 s files)\n",
               why);
  return kUsage;
}

}  // namespace
}  // namespace bench

int wmain(int argc, wchar_t** argv) {
  bench::Options options;
  std::wstring probeFlac, probeResult;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (i + 1 == argc) return bench::usage("every option takes a value");
    const wchar_t* value = argv[++i];
    wchar_t* end = nullptr;
    if (arg == L"--dll") {
      options.dll = value;
    } else if (arg == L"--open-probe") {
      // The probe's own two values: the FLAC file and the file for the result.
      if (i + 1 == argc) return bench::usage("--open-probe takes two files");
      probeFlac = value;
      probeResult = argv[++i];
    } else if (arg == L"--runs") {
      const long runs = std::wcstol(value, &end, 10);
      if (*end != L'\0' || runs < 1 || runs > 1000) return bench::usage("--runs takes 1 to 1000");
      options.runs = int(runs);
    } else if (arg == L"--seconds") {
      const double seconds = std::wcstod(value, &end);
      if (*end != L'\0' || !(seconds >= 2) || seconds > 3600)
        return bench::usage("--seconds takes 2 to 3600");
      options.seconds = seconds;
    } else {
      return bench::usage("unknown option");
    }
  }
  try {
    options.dll =
        options.dll.empty() ? bench::besideProgram(L"qbvnFLAC.dll") : bench::fullPath(options.dll);
    if (!probeFlac.empty()) return bench::openProbe(options.dll, probeFlac, probeResult);
    return bench::run(options);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "qbvnflac_bench: %s\n", e.what());
    return 1;
  }
}
