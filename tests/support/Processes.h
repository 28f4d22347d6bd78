#pragma once

#include <windows.h>

// Processes for the tests of names that carry a writer's process id.
//
//   std::wstring stale = path + L"." + std::to_wstring(testsupport::idOfNoProcess()) + L"-1.tmp";
namespace testsupport {

// An id that no process has now: Windows gives out small multiples of 4, so the search
// starts at the top and ends at the first id that Windows knows no process by.
inline DWORD idOfNoProcess() {
  for (DWORD id = 0xFFFFFFFCu;; id -= 4) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process && GetLastError() == ERROR_INVALID_PARAMETER) return id;
    if (process) CloseHandle(process);
  }
}

}  // namespace testsupport
