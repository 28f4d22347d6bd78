#include "tests/support/TestLibrary.h"

#include <windows.h>

#include <stdexcept>

namespace testsupport {

TestLibrary::TestLibrary(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {
  if (!module) throw std::runtime_error("LoadLibraryW failed");
}

TestLibrary::~TestLibrary() {
  unload();
}

void TestLibrary::unload() {
  if (module) FreeLibrary(static_cast<HMODULE>(module));
  module = nullptr;
}

void (*TestLibrary::address(const char* name) const)() {
  if (!module) throw std::runtime_error("library unloaded");
  FARPROC proc = GetProcAddress(static_cast<HMODULE>(module), name);
  if (!proc) throw std::runtime_error(std::string("no export ") + name);
  return reinterpret_cast<void (*)()>(proc);
}

std::wstring besideTestProgram(const std::wstring& fileName) {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + fileName;
}

}  // namespace testsupport
