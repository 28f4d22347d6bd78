#pragma once

#include <string>

namespace testsupport {

// A unique key under HKCU\Software, made on construction and deleted with everything
// below it when the object goes.
//
//   RegistryKey key;
//   RegSetKeyValueW(HKEY_CURRENT_USER, key.subKey().c_str(), L"Name", REG_SZ, L"x", 4);
class RegistryKey {
public:
  RegistryKey();
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // The path below HKEY_CURRENT_USER, such as "Software\qbvntest-12-34-0".
  const std::wstring& subKey() const { return path; }

private:
  std::wstring path;
};

}  // namespace testsupport
