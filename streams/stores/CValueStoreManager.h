#pragma once

#include <cstdint>

#include "core/collections/TCleaningSimpleArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/IURI.h"
#include "streams/stores/IValueStore.h"
#include "streams/stores/IValueStoreFactory.h"
#include "streams/stores/IValueStoreManager.h"

namespace ovra {

// The value-store manager: openValueStore asks the registered factories, first
// registered first, and returns the first store one opens, or null when none serves the
// URI (also when none is registered). A factory's error ends the search and passes on
// unchanged. Its mutex guards the list and is held for the whole search, the factories'
// work included, so opens through one manager run one at a time.
//
//   P<CValueStoreManager> manager = CValueStoreManager::create();
//   manager->addFactory(CXmlValueStoreFactory::create().get());
//   P<IValueStore> store = manager->openValueStore(*uri, kValueStoreReadWrite);
class CValueStoreManager : public CObject, public virtual IValueStoreManager {
public:
  // A manager without factories.
  static P<CValueStoreManager> create();

  CValueStoreManager();
  CValueStoreManager(const CValueStoreManager&) = delete;
  CValueStoreManager& operator=(const CValueStoreManager&) = delete;

  // Throws what the factory that serves the URI throws.
  P<IValueStore> openValueStore(const IURI& uri, int32_t mode) override;

  void addFactory(IValueStoreFactory* factory) override;
  void removeFactory(IValueStoreFactory* factory) override;

  // The registered factories, first registered first, for diagnostics and tests: how
  // many, and the one at `index` (null outside 0 to count - 1).
  int getFactoryCount() const;
  P<IValueStoreFactory> getFactoryAt(int index) const;

private:
  P<IMutex> mutex;
  // Each registered factory with a reference, first registered first.
  TCleaningSimpleArray<P<IValueStoreFactory>> factories;
};

}  // namespace ovra
