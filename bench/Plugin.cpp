#include "bench/Plugin.h"

#include <cstdio>
#include <stdexcept>

#include "audio/plugin/IHVFAudioStream.h"
#include "bench/Timing.h"

namespace bench {

namespace {

void check(HRESULT result, const char* call) {
  if (FAILED(result)) {
    char text[80];
    std::snprintf(text, sizeof text, "%s failed: HRESULT 0x%08lX", call,
                  static_cast<unsigned long>(result));
    throw std::runtime_error(text);
  }
}

// The stream's reference, released when it goes.
struct StreamRef {
  IHVFAudioStream* stream = nullptr;
  ~StreamRef() {
    if (stream) stream->Release();
  }
};

}  // namespace

Plugin::Plugin(const std::wstring& path) {
  Stopwatch watch;
  library = LoadLibraryW(path.c_str());
  loadTime = watch.ms();
  if (!library) throw std::runtime_error("cannot load qbvnFLAC.dll");
  watch.restart();
  FARPROC found = GetProcAddress(library, HVF_CREATE_AUDIO_SOURCE_EXPORT);
  if (found)
    source = reinterpret_cast<HVFCreateAudioSourceFn>(reinterpret_cast<void (*)()>(found))();
  createTime = watch.ms();
  if (!source) {
    FreeLibrary(library);
    throw std::runtime_error(found ? "HVFCreateAudioSource returned null"
                                   : "qbvnFLAC.dll has no export HVFCreateAudioSource");
  }
}

Plugin::~Plugin() {
  source->Release();
  FreeLibrary(library);
}

double Plugin::openOnly(const std::wstring& uri) const {
  StreamRef ref;
  Stopwatch watch;
  check(source->OpenStream(uri.c_str(), &ref.stream), "OpenStream");
  return watch.ms();
}

Plugin::Run Plugin::decode(const std::wstring& uri, std::vector<unsigned char>& buffer, bool hash,
                           const std::function<void(uint64_t)>& afterRead) const {
  Run run;
  if (hash) run.hash = kFnvStart;
  Stopwatch watch;
  {
    StreamRef ref;
    check(source->OpenStream(uri.c_str(), &ref.stream), "OpenStream");
    run.openMs = watch.ms();
    if (afterRead) afterRead(0);
    UINT32 got = 0;
    const UINT32 size = UINT32(buffer.size());
    for (;;) {
      check(ref.stream->Read(buffer.data(), size, &got, run.format), "Read");
      if (got == 0) break;
      run.bytes += got;
      if (hash) run.hash = fnv1a(run.hash, buffer.data(), got);
      if (afterRead) afterRead(run.bytes);
    }
    UINT32 error = 0;
    check(ref.stream->HasError(&error), "HasError");
    if (error) throw std::runtime_error("the stream reports an error after its last Read");
  }
  run.totalMs = watch.ms();
  return run;
}

uint64_t fnv1a(uint64_t hash, const void* bytes, size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

std::wstring programPath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) throw std::runtime_error("cannot find the program's own path");
    if (length < path.size()) return std::wstring(path.data(), length);
    path.resize(path.size() * 2);
  }
}

std::wstring besideProgram(const std::wstring& name) {
  const std::wstring own = programPath();
  return own.substr(0, own.find_last_of(L"\\/") + 1) + name;
}

std::wstring fileUri(const std::wstring& path) {
  std::wstring uri = L"file:///" + path;
  for (wchar_t& c : uri)
    if (c == L'\\') c = L'/';
  return uri;
}

}  // namespace bench
