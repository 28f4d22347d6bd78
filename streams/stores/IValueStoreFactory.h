#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "streams/stores/IValueStore.h"

namespace ovra {

// Opens value stores for the URIs it serves.
//
//   P<IValueStore> store = factory->openValueStore(*uri, kValueStoreRead);
//   if (!store) ...  // not a URI this factory serves
class IValueStoreFactory : public virtual IBase {
public:
  // A store on the URI with the mode bits (IValueStore.h), or null when the factory does
  // not serve the URI. Once it serves it, a failure to open throws its error.
  virtual P<IValueStore> openValueStore(const IURI& uri, int32_t mode) = 0;
};

}  // namespace ovra
