#pragma once

#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"

#include "tests/support/TestLibrary.h"
#include "tools/host/Ref.h"

#include <windows.h>

#include <string>

// The real qbvnFLAC.dll, loaded from beside the test program for tests that use it through
// its export and interfaces alone, as a host does (with host::Ref of tools/host/Ref.h),
// and the host's "file" URI of a Windows path.
//
//   testsupport::Plugin plugin;
//   host::Ref<IHVFAudioSource> source(plugin.createSource());
namespace testsupport {

// The plug-in, loaded for the life of the object: qbvnFLAC.dll, or another build of it
// beside the test program.
class Plugin {
public:
  explicit Plugin(const wchar_t* dll = L"qbvnFLAC.dll")
      : dll(dll), library(besideTestProgram(dll)) {}

  HMODULE module() const { return GetModuleHandleW(dll); }

  // A new audio source through the export.
  IHVFAudioSource* createSource() const {
    return library.function<HVFCreateAudioSourceFn>(HVF_CREATE_AUDIO_SOURCE_EXPORT)();
  }

  // Another export of the DLL.
  template <class F>
  F function(const char* name) const {
    return library.function<F>(name);
  }

private:
  const wchar_t* dll;
  TestLibrary library;
};

// "file:///C:/dir/a.flac" for C:\dir\a.flac.
inline std::wstring fileUri(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return L"file:///" + path;
}

}  // namespace testsupport
