#include "core/win32/CSimpleThreadLocalStorage.h"

#include <windows.h>

namespace ovra::win32 {

P<CSimpleThreadLocalStorage> CSimpleThreadLocalStorage::create() {
  return P<CSimpleThreadLocalStorage>::adopt(new CSimpleThreadLocalStorage());
}

CSimpleThreadLocalStorage::CSimpleThreadLocalStorage() : index(TlsAlloc()) {}

CSimpleThreadLocalStorage::~CSimpleThreadLocalStorage() {
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
}

void CSimpleThreadLocalStorage::set(void* value) {
  if (index != TLS_OUT_OF_INDEXES) TlsSetValue(index, value);
}

void* CSimpleThreadLocalStorage::get() const {
  if (index == TLS_OUT_OF_INDEXES) return nullptr;
  // TlsGetValue sets the last error to 0 when it succeeds.
  const DWORD lastError = GetLastError();
  void* value = TlsGetValue(index);
  SetLastError(lastError);
  return value;
}

}  // namespace ovra::win32
