#include "core/CGlobalObjFactory.h"
#include "core/CThreadLocalStorage.h"
#include "core/Services.h"

namespace ovra {

P<CThreadLocalStorage>& getThreadLocalStorage() {
  static char key;
  return getGlobalObject<CThreadLocalStorage>(&key, &CThreadLocalStorage::create);
}

}  // namespace ovra
