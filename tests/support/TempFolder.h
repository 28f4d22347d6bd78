#pragma once

#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its contents when
// the object goes.
//
//   TempFolder folder;
//   std::wstring file = folder.path() + L"\\a.txt";
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, without a trailing backslash.
  const std::wstring& path() const { return folder; }

private:
  std::wstring folder;
};

}  // namespace testsupport
