#pragma once

#include "streams/stores/IValueStoreFactory.h"

namespace ovra {

// A value-store factory that asks the factories registered with it, in the order they
// were added, and hands back the first store one of them opens. The global one is
// getValueStoreManager() (core/registry/Services.h); it starts with the registry store
// factory, then the XML store factory.
//
//   getValueStoreManager()->addFactory(myFactory.get());   // asked after those two
class IValueStoreManager : public virtual IValueStoreFactory {
public:
  // Registers the factory, with a reference, after those already there. Throws
  // CInvalidArgError for a null factory.
  virtual void addFactory(IValueStoreFactory* factory) = 0;
  // Takes the first registration of that very object off the list and releases it;
  // nothing happens when it is not registered.
  virtual void removeFactory(IValueStoreFactory* factory) = 0;
};

}  // namespace ovra
