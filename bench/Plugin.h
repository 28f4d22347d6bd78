#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"

namespace bench {

// qbvnFLAC.dll loaded as a host loads it (LoadLibraryW by full path, GetProcAddress of
// its one export, the interfaces alone), with the audio source the export made, until
// the object goes: the source is released, then the library freed.
//
//   Plugin plugin(L"C:\\bench\\qbvnFLAC.dll");
//   Plugin::Run run = plugin.decode(L"file:///C:/a.flac", buffer, false);
class Plugin {
public:
  // Throws std::runtime_error when the DLL cannot be loaded, has no export or the export
  // returns null.
  explicit Plugin(const std::wstring& path);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  HMODULE module() const { return library; }
  // What LoadLibraryW and the export took.
  double loadMs() const { return loadTime; }
  double createMs() const { return createTime; }

  // Opens the URI and releases the stream again; the milliseconds OpenStream took.
  // Throws std::runtime_error when OpenStream fails.
  double openOnly(const std::wstring& uri) const;

  // Opens the URI and reads it to the end in reads of buffer.size() bytes, then releases
  // the stream. `afterRead`, when given, sees the bytes delivered so far after the open
  // (with 0) and after each read. Throws std::runtime_error when a call fails or the
  // stream reports an error.
  struct Run {
    double openMs = 0;   // OpenStream
    double totalMs = 0;  // OpenStream, every Read, Release
    uint64_t bytes = 0;
    uint64_t hash = 0;  // FNV-1a of the PCM, when asked for
    UINT32 format[HVF_FORMAT_FIELDS] = {};
  };
  Run decode(const std::wstring& uri, std::vector<unsigned char>& buffer, bool hash,
             const std::function<void(uint64_t)>& afterRead = nullptr) const;

private:
  HMODULE library = nullptr;
  IHVFAudioSource* source = nullptr;
  double loadTime = 0;
  double createTime = 0;
};

// The 64-bit FNV-1a hash of bytes, continued from `hash` (start with kFnvStart).
constexpr uint64_t kFnvStart = 14695981039346656037ull;
uint64_t fnv1a(uint64_t hash, const void* bytes, size_t count);

// The running program's full path, and that of a file beside it. Both throw
// std::runtime_error when the program's own path cannot be found.
std::wstring programPath();
std::wstring besideProgram(const std::wstring& name);

// "file:///C:/dir/a.flac" for C:\dir\a.flac.
std::wstring fileUri(const std::wstring& path);

}  // namespace bench
