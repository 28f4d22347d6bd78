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

// Removes a folder with everything in it, read-only files too; what cannot be removed
// stays, and a missing folder is no error.
void removeTree(const std::wstring& path);

}  // namespace testsupport
