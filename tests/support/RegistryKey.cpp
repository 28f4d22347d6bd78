#include "tests/support/RegistryKey.h"

#include <windows.h>

#include <stdexcept>

namespace testsupport {

RegistryKey::RegistryKey() {
  for (unsigned attempt = 0;; ++attempt) {
    std::wstring candidate = L"Software\\qbvntest-" + std::to_wstring(GetCurrentProcessId()) +
                             L"-" + std::to_wstring(GetTickCount()) + L"-" +
                             std::to_wstring(attempt);
    HKEY key;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, candidate.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
      throw std::runtime_error("cannot make a registry key");
    RegCloseKey(key);
    if (disposition == REG_CREATED_NEW_KEY) {
      path = candidate;
      return;
    }
    if (attempt > 1000) throw std::runtime_error("no unique registry key");
  }
}

RegistryKey::~RegistryKey() {
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

}  // namespace testsupport
