#include "core/win32/CSimpleThreadLocalStorageFactory.h"

#include "core/win32/CSimpleThreadLocalStorage.h"

namespace ovra::win32 {

P<ISimpleThreadLocalStorage> CSimpleThreadLocalStorageFactory::create() {
  return CSimpleThreadLocalStorage::create();
}

}  // namespace ovra::win32
