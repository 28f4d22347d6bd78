#include "win32/system/CSignalImpl.h"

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
  const DWORD timeout = static_cast<DWORD>(static_cast<uint64_t>(milliseconds) & 0xFFFFFFFFu);
  return WaitForSingleObject(event, timeout) == WAIT_OBJECT_0;
}

}  // namespace ovra::win32
