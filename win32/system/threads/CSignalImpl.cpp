#include "win32/system/threads/CSignalImpl.h"

#include <windows.h>

#include "core/win32/Win32Error.h"

namespace ovra::win32 {

P<CSignalImpl> CSignalImpl::create() {
  return P<CSignalImpl>::adopt(new CSignalImpl());
}

CSignalImpl::CSignalImpl() : event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!event) {
    // Read at once: building the error's texts may call Windows again.
    const DWORD error = GetLastError();
    throwError(error, String("Error creating event (%ERRORDESC%)."), nullptr);
  }
}

CSignalImpl::~CSignalImpl() {
  CloseHandle(event);
}

void CSignalImpl::set() {
  SetEvent(event);
}

void CSignalImpl::reset() {
  ResetEvent(event);
}

bool CSignalImpl::isSet() {
  return wait(0);
}

bool CSignalImpl::wait(int64_t milliseconds) {
  return WaitForSingleObject(event, waitTimeout(milliseconds)) == WAIT_OBJECT_0;
}

uint32_t CSignalImpl::waitTimeout(int64_t milliseconds) {
  // Cutting the value to 32 bits would turn a long wait into a short one (2^32 + 5 into
  // 5 ms) or into no limit at all (2^32 - 1 is INFINITE): a time-out too long for
  // Windows becomes the longest finite one instead.
  if (milliseconds < 0) return INFINITE;
  constexpr int64_t kLongest = INFINITE - 1;
  return static_cast<uint32_t>(milliseconds > kLongest ? kLongest : milliseconds);
}

}  // namespace ovra::win32
