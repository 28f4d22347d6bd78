#include "streams/win32/FileReplacement.h"

#include <windows.h>

#include <atomic>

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

}  // namespace ovra::win32
