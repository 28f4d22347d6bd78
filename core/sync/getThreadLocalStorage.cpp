#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorage.h"

namespace ovra {

P<CThreadLocalStorage>& getThreadLocalStorage() {
  static char key;
  return getGlobalObject<CThreadLocalStorage>(&key, &CThreadLocalStorage::create);
}

}  // namespace ovra
