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

// The plug-in, loaded for the life of the object.
class Plugin {
public:
  Plugin() : library(besideTestProgram(L"qbvnFLAC.dll")) {}

  HMODULE module() const { return GetModuleHandleW(L"qbvnFLAC.dll"); }

  // A new audio source through the export.
  IHVFAudioSource* createSource() const {
    return library.function<HVFCreateAudioSourceFn>(HVF_CREATE_AUDIO_SOURCE_EXPORT)();
  }

private:
  TestLibrary library;
};

// "file:///C:/dir/a.flac" for C:\dir\a.flac.
inline std::wstring fileUri(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return L"file:///" + path;
}

}  // namespace testsupport
