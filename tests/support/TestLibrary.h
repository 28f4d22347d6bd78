#pragma once

#include <string>

namespace testsupport {

// A DLL loaded by path for the life of the object, so that a test can watch what its
// start-up and unload do.
//
//   TestLibrary library(besideTestProgram(L"registry_probe.dll"));
//   auto start = library.function<void (*)(void (*)(const char*))>("probeStart");
class TestLibrary {
public:
  explicit TestLibrary(const std::wstring& path);
  ~TestLibrary();
  TestLibrary(const TestLibrary&) = delete;
  TestLibrary& operator=(const TestLibrary&) = delete;

  // Unloads the library now (FreeLibrary); later calls do nothing.
  void unload();

  template <class F>
  F function(const char* name) const {
    return reinterpret_cast<F>(address(name));
  }

private:
  void (*address(const char* name) const)();
  void* module;
};

// The path of a file that the build put beside the running test program.
std::wstring besideTestProgram(const std::wstring& fileName);

}  // namespace testsupport
