#include "tests/support/Files.h"

#include <algorithm>

#include "tests/support/StringConversions.h"

namespace testsupport {

namespace {

::testing::AssertionResult refused(const char* what, const std::wstring& path) {
  const DWORD error = GetLastError();
  return ::testing::AssertionFailure()
         << what << " " << narrow(path) << ": Windows error " << error;
}

}  // namespace

::testing::AssertionResult writeFile(const std::wstring& path, const std::string& bytes,
                                     DWORD attributes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return refused("cannot make", path);
  DWORD written = 0;
  const BOOL wrote =
      bytes.empty() ||
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (!wrote) result = refused("cannot write", path);
  CloseHandle(file);
  if (!wrote) return result;
  if (written != bytes.size())
    return ::testing::AssertionFailure()
           << "wrote " << written << " of " << bytes.size() << " bytes to " << narrow(path);
  if (attributes && !SetFileAttributesW(path.c_str(), attributes))
    return refused("cannot set the attributes of", path);
  return ::testing::AssertionSuccess();
}

std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kMissingFile;
  std::string bytes;
  char piece[4096];
  DWORD got = 0;
  while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
  CloseHandle(file);
  return bytes;
}

std::vector<std::wstring> namesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
