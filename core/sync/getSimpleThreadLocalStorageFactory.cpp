#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "core/win32/CSimpleThreadLocalStorageFactory.h"

namespace ovra {

P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory() {
  static char key;
  return getGlobalObject<ISimpleThreadLocalStorageFactory>(&key,
                                                           &createSimpleThreadLocalStorageFactory);
}

P<ISimpleThreadLocalStorageFactory> createSimpleThreadLocalStorageFactory() {
  return P<ISimpleThreadLocalStorageFactory>::adopt(new win32::CSimpleThreadLocalStorageFactory());
}

}  // namespace ovra
