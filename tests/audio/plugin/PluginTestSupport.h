#pragma once

#include "audio/plugin/IHVFAudioSource.h"
#include "audio/plugin/IHVFAudioStream.h"

#include "tests/support/TestLibrary.h"

#include <windows.h>

#include <string>

// Helpers of the plug-in's tests, which load the real qbvnFLAC.dll from beside the test
// program and use it through its export and interfaces alone, as a host does.
namespace plugintest {

// One reference to an interface, released when it goes.
template <class T>
class Ref {
public:
  Ref() = default;
  explicit Ref(T* pointer) : pointer(pointer) {}
  ~Ref() { reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : pointer(other.detach()) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      reset();
      pointer = other.detach();
    }
    return *this;
  }

  // For an out-parameter: drops the reference held first.
  T** out() {
    reset();
    return &pointer;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }
  T* get() const { return pointer; }
  T* operator->() const { return pointer; }
  explicit operator bool() const { return pointer != nullptr; }
  // Hands the reference to the caller.
  T* detach() {
    T* result = pointer;
    pointer = nullptr;
    return result;
  }
  void reset() {
    if (pointer) pointer->Release();
    pointer = nullptr;
  }

private:
  T* pointer = nullptr;
};

// The plug-in, loaded for the life of the object: qbvnFLAC.dll, or another build of it
// beside the test program.
class Plugin {
public:
  explicit Plugin(const wchar_t* dll = L"qbvnFLAC.dll")
      : library(testsupport::besideTestProgram(dll)) {}

  HMODULE module() const { return GetModuleHandleW(L"qbvnFLAC.dll"); }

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
  testsupport::TestLibrary library;
};

// "file:///C:/dir/a.flac" for C:\dir\a.flac.
inline std::wstring fileUri(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return L"file:///" + path;
}

}  // namespace plugintest
