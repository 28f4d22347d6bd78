#include "core/CGlobalObjFactory.h"
#include "core/CThreadLocalStorageManager.h"
#include "core/Services.h"

namespace ovra {

P<CThreadLocalStorageManager>& getThreadLocalStorageManager() {
  static char key;
  return getGlobalObject<CThreadLocalStorageManager>(&key, &CThreadLocalStorageManager::create);
}

}  // namespace ovra
