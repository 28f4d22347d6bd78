#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/ISimpleThreadLocalStorage.h"

namespace ovra::win32 {

// A native thread-local slot over one TLS index, freed with the object. When the
// system has no index left the slot keeps nothing: every thread reads null.
class CSimpleThreadLocalStorage : public CObject, public virtual ISimpleThreadLocalStorage {
public:
  static P<CSimpleThreadLocalStorage> create();

  CSimpleThreadLocalStorage();
  ~CSimpleThreadLocalStorage() override;
  CSimpleThreadLocalStorage(const CSimpleThreadLocalStorage&) = delete;
  CSimpleThreadLocalStorage& operator=(const CSimpleThreadLocalStorage&) = delete;

  void set(void* value) override;
  // Leaves the thread's last Win32 error as it was, so that reading thread-local
  // state between a failed call and GetLastError cannot hide the error.
  void* get() const override;

private:
  uint32_t index;
};

}  // namespace ovra::win32
