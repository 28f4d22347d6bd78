// flac2wav: the reference host of qbvnFLAC.dll. It loads the plug-in as any host does (by
// path, through its one export and its interfaces alone), decodes a FLAC file through it
// and writes the PCM it delivers to a WAV file.
//
// Usage: flac2wav [--dll PATH] input.flac output.wav
//        (the DLL defaults to qbvnFLAC.dll beside flac2wav.exe)
// Exit status: 0 done, 1 the plug-in or a file failed, 2 wrong arguments.
#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"
#include "audio/plugin/IHVFFileType.h"
#include "audio/plugin/IHVFFileTypeSet.h"
#include "tools/host/Ref.h"
#include "tools/host/WavWriter.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using host::Ref;

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr uint32_t kReadBytes = 64 * 1024;
// Files with more audio than this get progress lines, one at each tenth.
constexpr uint64_t kProgressSeconds = 30;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], size, nullptr, nullptr);
  return out;
}

std::string hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

std::string resultText(HRESULT result) {
  switch (result) {
    case E_FAIL: return hex(result) + " (E_FAIL)";
    case E_INVALIDARG: return hex(result) + " (E_INVALIDARG)";
    case E_NOINTERFACE: return hex(result) + " (E_NOINTERFACE)";
    case E_POINTER: return hex(result) + " (E_POINTER)";
    case E_OUTOFMEMORY: return hex(result) + " (E_OUTOFMEMORY)";
    case HVF_E_UNSUPPORTED_URI:
      return hex(result) + " (HVF_E_UNSUPPORTED_URI: not a file: URI of a file type it takes)";
    default: return hex(result);
  }
}

std::string systemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L'.' || message.back() == L' '))
    message.pop_back();
  std::string out = "Windows error " + std::to_string(error);
  return message.empty() ? out : out + ": " + utf8(message);
}

// What went wrong, for the one line that main prints before it exits with kFailed.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void check(HRESULT result, const std::string& call) {
  if (FAILED(result)) throw Failure(call + " failed: HRESULT " + resultText(result));
}

// The loaded plug-in, unloaded when it goes: declared before the references into it.
class Library {
public:
  explicit Library(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {
    if (!module)
      throw Failure("cannot load the plug-in " + utf8(path) + " (" +
                    systemErrorText(GetLastError()) + ")");
  }
  ~Library() { FreeLibrary(module); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  HVFCreateAudioSourceFn creator(const std::wstring& path) const {
    FARPROC found = GetProcAddress(module, HVF_CREATE_AUDIO_SOURCE_EXPORT);
    if (!found)
      throw Failure("the plug-in " + utf8(path) + " has no export " +
                    HVF_CREATE_AUDIO_SOURCE_EXPORT);
    return reinterpret_cast<HVFCreateAudioSourceFn>(reinterpret_cast<void (*)()>(found));
  }

private:
  HMODULE module;
};

// A size the plug-in reports for a text: whole UTF-16 units, the NUL among them.
size_t textUnits(UINT32 size, const std::string& call) {
  if (size < sizeof(wchar_t) || size % sizeof(wchar_t) != 0 || size > 64 * 1024)
    throw Failure(call + " reported an impossible size of " + std::to_string(size) + " bytes");
  return size / sizeof(wchar_t);
}

// The text of a buffer of `units` UTF-16 units, up to its first NUL.
std::wstring textOf(const wchar_t* buffer, size_t units) {
  return std::wstring(buffer, wcsnlen(buffer, units));
}

std::wstring sourceName(IHVFAudioSource* source) {
  UINT32 size = 0;
  check(source->GetName(nullptr, &size), "GetName (size)");
  const size_t units = textUnits(size, "GetName");
  wchar_t* name = nullptr;
  check(source->GetName(&name, &size), "GetName");
  if (!name) throw Failure("GetName delivered no text");
  const std::wstring text = textOf(name, units);
  CoTaskMemFree(name);
  return text;
}

// A text that the caller's buffer receives: first its size, then the text.
template <class Ask>
std::wstring askText(Ask ask, const std::string& call) {
  UINT32 size = 0;
  check(ask(nullptr, &size), call + " (size)");
  std::vector<wchar_t> text(textUnits(size, call) + 1, L'\0');
  wchar_t* buffer = text.data();
  check(ask(&buffer, &size), call);
  return textOf(text.data(), text.size() - 1);
}

// "FLAC (.flac)" for each file type the plug-in takes, separated by ", ".
std::wstring fileTypes(IHVFAudioSource* source) {
  Ref<IHVFFileTypeSet> set;
  check(source->QueryInterface(IID_IHVFFileTypeSet, set.outVoid()),
        "QueryInterface(IHVFFileTypeSet)");
  UINT32 count = 0;
  check(set->GetCount(&count), "GetCount");
  std::wstring all;
  for (UINT32 i = 0; i < count && i < 64; ++i) {
    Ref<IHVFFileType> type;
    check(set->GetFileType(i, type.out()), "GetFileType");
    if (!type) throw Failure("GetFileType delivered no file type");
    const auto description = [&](wchar_t** buffer, UINT32* size) {
      return type->GetDescription(buffer, size);
    };
    UINT32 extensions = 0;
    check(type->GetExtensionCount(&extensions), "GetExtensionCount");
    std::wstring list;
    for (UINT32 e = 0; e < extensions && e < 64; ++e) {
      const auto extension = [&](wchar_t** buffer, UINT32* size) {
        return type->GetExtension(e, buffer, size);
      };
      list += (e ? L" " : L"") + askText(extension, "GetExtension");
    }
    all +=
        (all.empty() ? L"" : L", ") + askText(description, "GetDescription") + L" (" + list + L")";
  }
  return all;
}

std::wstring fullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::vector<wchar_t> full(size + 1);
  const DWORD length = size ? GetFullPathNameW(path.c_str(), size + 1, full.data(), nullptr) : 0;
  if (length == 0 || length > size)
    throw Failure("cannot make a full path of " + utf8(path) + " (" +
                  systemErrorText(GetLastError()) + ")");
  return std::wstring(full.data(), length);
}

// "file:///C:/Music/a.flac" for C:\Music\a.flac and "file://server/share/a.flac" for
// \\server\share\a.flac: the plug-in takes the text after "file:" as the path, without
// decoding escapes.
std::wstring fileUri(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return path.compare(0, 2, L"//") == 0 ? L"file:" + path : L"file:///" + path;
}

std::wstring besideThisProgram(const std::wstring& name) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) throw Failure("cannot find flac2wav.exe's own path");
    if (length < path.size()) {
      std::wstring own(path.data(), length);
      return own.substr(0, own.find_last_of(L"\\/") + 1) + name;
    }
    path.resize(path.size() * 2);
  }
}

std::string minutes(uint64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

bool sameFormat(const UINT32 a[HVF_FORMAT_FIELDS], const WavFormat& b) {
  return a[HVF_FORMAT_CHANNELS] == b.channels && a[HVF_FORMAT_BITS_PER_SAMPLE] == b.bitsPerSample &&
         a[HVF_FORMAT_SAMPLE_RATE] == b.sampleRate;
}

std::string formatText(const WavFormat& f) {
  return std::to_string(f.channels) + " channels, " + std::to_string(f.bitsPerSample) + " bits, " +
         std::to_string(f.sampleRate) + " Hz";
}

// Reads the whole PCM into the WAV file. When the plug-in fails after the file was made,
// the file is finished with the PCM delivered before the failure, and the failure is
// raised again with what the file holds.
void convert(IHVFAudioStream* stream, const std::wstring& output) {
  UINT64 milliseconds = 0, length = 0;
  check(stream->GetDurationMs(&milliseconds), "GetDurationMs");
  check(stream->GetLength(&length), "GetLength");
  std::printf("flac2wav: duration %llu.%03llu s, length %llu bytes\n",
              static_cast<unsigned long long>(milliseconds / 1000),
              static_cast<unsigned long long>(milliseconds % 1000),
              static_cast<unsigned long long>(length));

  std::vector<uint8_t> buffer(kReadBytes);
  UINT32 got = 0, format[HVF_FORMAT_FIELDS] = {};
  check(stream->Read(buffer.data(), kReadBytes, &got, format), "Read");
  const WavFormat wavFormat{format[HVF_FORMAT_CHANNELS], format[HVF_FORMAT_BITS_PER_SAMPLE],
                            format[HVF_FORMAT_SAMPLE_RATE]};
  std::printf("flac2wav: format %s\n", formatText(wavFormat).c_str());
  WavWriter wav(output, wavFormat);
  const uint64_t bytesPerSecond =
      uint64_t(wavFormat.channels) * (wavFormat.bitsPerSample / 8) * wavFormat.sampleRate;
  const bool progress = length > kProgressSeconds * bytesPerSecond;
  unsigned tenthsShown = 0;

  try {
    while (got > 0) {
      wav.write(buffer.data(), got);
      if (progress && wav.dataBytes() * 10 / length > tenthsShown && wav.dataBytes() < length) {
        tenthsShown = unsigned(wav.dataBytes() * 10 / length);
        std::printf("flac2wav: %u%% (%s of %s)\n", tenthsShown * 10,
                    minutes(wav.dataBytes() / bytesPerSecond).c_str(),
                    minutes(length / bytesPerSecond).c_str());
        std::fflush(stdout);
      }
      check(stream->Read(buffer.data(), kReadBytes, &got, format), "Read");
      if (!sameFormat(format, wavFormat))
        throw Failure("Read changed the format to " +
                      formatText({format[HVF_FORMAT_CHANNELS], format[HVF_FORMAT_BITS_PER_SAMPLE],
                                  format[HVF_FORMAT_SAMPLE_RATE]}));
    }
    UINT32 end = 0, error = 0;
    check(stream->IsEnd(&end), "IsEnd");
    if (!end) throw Failure("Read delivered nothing more, yet IsEnd does not report the end");
    check(stream->HasError(&error), "HasError");
    if (error) throw Failure("HasError reports an error after the last Read");
  } catch (const std::exception& failure) {
    std::string what = failure.what();
    try {
      wav.finish();
      what += "; " + utf8(output) + " holds the " + std::to_string(wav.dataBytes()) +
              " bytes of PCM delivered before";
    } catch (const std::exception& also) {
      what += std::string("; ") + also.what();
    }
    throw Failure(what);
  }
  wav.finish();
  std::printf("flac2wav: wrote %llu bytes of PCM (%.3f s) to %s\n",
              static_cast<unsigned long long>(wav.dataBytes()),
              double(wav.dataBytes()) / bytesPerSecond, utf8(output).c_str());
  if (wav.dataBytes() != length)
    std::printf("flac2wav: (GetLength reported %llu bytes)\n",
                static_cast<unsigned long long>(length));
}

int run(const std::wstring& dllPath, const std::wstring& inputPath,
        const std::wstring& outputPath) {
  const std::wstring input = fullPath(inputPath), output = fullPath(outputPath);
  if (CompareStringOrdinal(input.c_str(), -1, output.c_str(), -1, TRUE) == CSTR_EQUAL)
    throw Failure("the output would replace the input " + utf8(input));

  const Library library(dllPath);
  const Ref<IHVFAudioSource> source(library.creator(dllPath)());
  if (!source) throw Failure(std::string(HVF_CREATE_AUDIO_SOURCE_EXPORT) + " returned null");
  std::printf("flac2wav: plug-in \"%s\" (%s), file types %s\n",
              utf8(sourceName(source.get())).c_str(), utf8(dllPath).c_str(),
              utf8(fileTypes(source.get())).c_str());

  const std::wstring uri = fileUri(input);
  std::printf("flac2wav: opening %s\n", utf8(uri).c_str());
  std::fflush(stdout);
  Ref<IHVFAudioStream> stream;
  check(source->OpenStream(uri.c_str(), stream.out()), "OpenStream");
  if (!stream) throw Failure("OpenStream delivered no stream");
  convert(stream.get(), output);
  return 0;
}

int usage(const char* why) {
  std::fprintf(stderr,
               "flac2wav: %s\n"
               "usage: flac2wav [--dll PATH] input.flac output.wav\n"
               "       (the DLL defaults to qbvnFLAC.dll beside flac2wav.exe)\n",
               why);
  return kUsage;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> files;
  std::wstring dll;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--dll") {
      if (++i == argc) return usage("--dll needs a path");
      dll = argv[i];
    } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
      usage("decodes a FLAC file through qbvnFLAC.dll into a WAV file");
      return 0;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return usage("expected an input and an output file");
  try {
    // A full path, so that loading never searches the system's folders for the name.
    return run(dll.empty() ? besideThisProgram(L"qbvnFLAC.dll") : fullPath(dll), files[0],
               files[1]);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "flac2wav: %s\n", e.what());
    return kFailed;
  }
}
