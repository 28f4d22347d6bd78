#pragma once

#include "streams/IStreamFactory.h"

namespace ovra {

// A stream factory that asks the factories registered with it, in the order they were
// added, and hands back the first stream one of them makes. The global one is
// getStreamManager() (core/registry/Services.h); it starts with the disk stream factory.
//
//   getStreamManager()->addFactory(myFactory.get());   // asked after the disk factory
//   P<ISeekableInStream> in = getStreamManager()->openSeekableInStream(*uri, 1);
class IStreamManager : public virtual IStreamFactory {
public:
  // Registers the factory, with a reference, after those already there; a factory added
  // twice is asked twice. Throws CInvalidArgError for a null factory.
  virtual void addFactory(IStreamFactory* factory) = 0;
  // Takes the first registration of that very object off the list and releases it;
  // nothing happens when it is not registered.
  virtual void removeFactory(IStreamFactory* factory) = 0;
};

}  // namespace ovra
