#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "streams/stores/IValueStore.h"
#include "streams/stores/IValueStoreFactory.h"

namespace ovra {

// The factory of XML value stores: it serves "file" URIs whose extension is ".xml", both
// in any letter case, with a new CXmlValueStore at each call. It keeps no state.
//
//   P<IValueStore> store = CXmlValueStoreFactory::create()->openValueStore(*uri, kValueStoreRead);
class CXmlValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
  static P<CXmlValueStoreFactory> create();

  // Null for other URIs; throws what CXmlValueStore::create throws.
  P<IValueStore> openValueStore(const IURI& uri, int32_t mode) override;
};

}  // namespace ovra
