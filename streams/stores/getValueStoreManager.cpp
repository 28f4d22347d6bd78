#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "streams/stores/CValueStoreManager.h"
#include "streams/stores/CXmlValueStoreFactory.h"
#include "streams/win32/CRegistryValueStoreFactory.h"

namespace ovra {

P<IValueStoreManager>& getValueStoreManager() {
  static char key;
  return getGlobalObject<IValueStoreManager>(&key, &createValueStoreManager);
}

P<IValueStoreManager> createValueStoreManager() {
  P<IValueStoreManager> manager = CValueStoreManager::create();
  // The registry factory is asked first; the manager keeps its own references.
  manager->addFactory(win32::CRegistryValueStoreFactory::create().get());
  manager->addFactory(CXmlValueStoreFactory::create().get());
  return manager;
}

}  // namespace ovra
