#include "streams/stores/CValueStoreManager.h"

#include "core/errors/CInvalidArgError.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "text/String.h"

namespace ovra {

P<CValueStoreManager> CValueStoreManager::create() {
  return P<CValueStoreManager>::adopt(new CValueStoreManager());
}

CValueStoreManager::CValueStoreManager() : factories(4) {
  initMutex(mutex);
}

P<IValueStore> CValueStoreManager::openValueStore(const IURI& uri, int32_t mode) {
  CMutexLock lock(mutex);
  const int count = factories.getSize();
  // A factory may take factories off the list on this thread while it works: the list is
  // not walked past its end, and the factory asked is held for the length of its call.
  for (int i = 0; i < count && i < factories.getSize(); ++i) {
    const P<IValueStoreFactory> factory = factories.getAt(i);
    P<IValueStore> store = factory->openValueStore(uri, mode);
    if (store) return store;
  }
  return P<IValueStore>();
}

void CValueStoreManager::addFactory(IValueStoreFactory* factory) {
  // A null entry would be called by every later open.
  if (!factory) {
    throw CInvalidArgError(String("factory"), String("CValueStoreManager::addFactory"), this,
                           nullptr);
  }
  CMutexLock lock(mutex);
  factories.append(P<IValueStoreFactory>(factory));
}

void CValueStoreManager::removeFactory(IValueStoreFactory* factory) {
  CMutexLock lock(mutex);
  factories.remove(factory);
}

int CValueStoreManager::getFactoryCount() const {
  CMutexLock lock(mutex);
  return factories.getSize();
}

P<IValueStoreFactory> CValueStoreManager::getFactoryAt(int index) const {
  CMutexLock lock(mutex);
  if (index < 0 || index >= factories.getSize()) return P<IValueStoreFactory>();
  return factories.getAt(index);
}

}  // namespace ovra
