#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "streams/manager/CStreamManager.h"
#include "streams/win32/CDiskStreamFactory.h"

namespace ovra {

P<IStreamManager>& getStreamManager() {
  static char key;
  return getGlobalObject<IStreamManager>(&key, &createStreamManager);
}

P<IStreamManager> createStreamManager() {
  P<IStreamManager> manager = CStreamManager::create();
  // The manager keeps its own reference; ours goes at the end of the statement.
  manager->addFactory(win32::CDiskStreamFactory::create().get());
  return manager;
}

}  // namespace ovra
