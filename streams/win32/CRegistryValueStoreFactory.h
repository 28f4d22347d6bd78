#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "streams/stores/IValueStore.h"
#include "streams/stores/IValueStoreFactory.h"

namespace ovra::win32 {

// The factory of registry value stores: it serves "registry" URIs (the scheme in any
// letter case), a base-key name and, after a "/", a "/"-separated path of sub keys
// (decoded from the URI), with a new CRegistryValueStore at each call. A store whose key
// does not exist is returned all the same; it reads as empty. It keeps no state.
//
//   CURI uri(String(L"registry:HKEY_CURRENT_USER/Software/Example"));
//   P<IValueStore> store =
//       CRegistryValueStoreFactory::create()->openValueStore(uri, kValueStoreRead);
class CRegistryValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
  static P<CRegistryValueStoreFactory> create();

  // Null for other URIs. Throws CError for an unknown base-key name, and what
  // CRegistryValueStore::create throws.
  P<IValueStore> openValueStore(const IURI& uri, int32_t mode) override;
};

}  // namespace ovra::win32
