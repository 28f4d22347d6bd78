#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorageManager.h"

namespace ovra {

P<CThreadLocalStorageManager>& getThreadLocalStorageManager() {
  static char key;
  return getGlobalObject<CThreadLocalStorageManager>(&key, &CThreadLocalStorageManager::create);
}

}  // namespace ovra
