#include "streams/win32/FileReplacement.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <string>

#include "core/errors/localize.h"
#include "core/win32/Win32Error.h"
#include "streams/win32/NativePaths.h"
#include "text/NumberText.h"
#include "text/String.h"

namespace ovra::win32 {

namespace {

const wchar_t* terminated(const String& text) {
  return static_cast<const wchar_t*>(text->data());
}

// Reads one to ten decimal digits at `at` into `value`; returns the place behind them,
// or null when there are none or their value passes 32 bits.
const wchar_t* readNumber(const wchar_t* at, unsigned long long& value) {
  const wchar_t* start = at;
  value = 0;
  while (*at >= L'0' && *at <= L'9' && at - start < 11) value = value * 10 + (*at++ - L'0');
  return at > start && at - start <= 10 && value <= 0xFFFFFFFFull ? at : nullptr;
}

// The process id in `name` when it is `file`, ".", a process id, "-", a counter and
// ".tmp", as temporarySiblingOf writes it; false for any other name.
bool writerOf(const std::wstring& name, const std::wstring& file, DWORD& process) {
  if (name.size() <= file.size() ||
      CompareStringOrdinal(name.c_str(), static_cast<int>(file.size()), file.c_str(),
                           static_cast<int>(file.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  const wchar_t* at = name.c_str() + file.size();
  unsigned long long id = 0;
  unsigned long long counter = 0;
  if (*at++ != L'.' || !(at = readNumber(at, id)) || *at++ != L'-' ||
      !(at = readNumber(at, counter)) ||
      CompareStringOrdinal(at, -1, L".tmp", -1, TRUE) != CSTR_EQUAL) {
    return false;
  }
  process = static_cast<DWORD>(id);
  return true;
}

// Ends a file search on every way out of its scope.
class CSearchCloser {
public:
  explicit CSearchCloser(HANDLE search) : search(search) {}
  ~CSearchCloser() { FindClose(search); }
  CSearchCloser(const CSearchCloser&) = delete;
  CSearchCloser& operator=(const CSearchCloser&) = delete;

private:
  HANDLE search;
};

// False only when Windows knows no such process, or it has ended; a process that this
// one may not look at runs as far as it can tell.
bool processRuns(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace

P<IURI> temporarySiblingOf(const IURI& file) {
  static std::atomic<unsigned int> counter{0};
  const unsigned int serial = ++counter;
  const String name = uriToNativePath(file, false) + L"." +
                      int64ToString(static_cast<long long>(GetCurrentProcessId())) + L"-" +
                      int64ToString(serial) + L".tmp";
  return nativePathToURI(name);
}

void replaceFile(const IURI& file, const IURI& replacement) {
  // The long form where a path needs it comes from the converter, for both paths alike.
  const String target = toWCharString(uriToNativePath(file, false));
  const String source = toWCharString(uriToNativePath(replacement, false));
  if (!MoveFileExW(terminated(source), terminated(target),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    const String text = localize(String("ovra.win32.replaceFile.Error"),
                                 String("The file '%FILE%' cannot be replaced: %ERRORDESC%"));
    throwError(code, text.replaceAll(String("%FILE%"), target), nullptr);
  }
}

void deleteFileQuietly(const IURI& file) noexcept {
  try {
    const String path = toWCharString(uriToNativePath(file, false));
    DeleteFileW(terminated(path));
  } catch (...) {
    // The path cannot be had: there is nothing that could be deleted.
  }
}

void deleteStaleSiblingsOf(const IURI& file) noexcept {
  try {
    const std::wstring path = terminated(toWCharString(uriToNativePath(file, false)));
    const size_t separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos) return;
    const std::wstring folder = path.substr(0, separator + 1);
    const std::wstring name = path.substr(separator + 1);
    // The pattern also meets short names and looser spellings: each long name is
    // checked exactly.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L".*-*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    const CSearchCloser closing(search);
    do {
      DWORD writer = 0;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          writerOf(found.cFileName, name, writer) && !processRuns(writer)) {
        DeleteFileW((folder + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found));
  } catch (...) {
    // The path cannot be had, or no room for a name: what is left stays.
  }
}

}  // namespace ovra::win32
