#include "streams/stores/CXmlValueStoreFactory.h"

#include "streams/stores/CXmlValueStore.h"
#include "text/String.h"

namespace ovra {

P<CXmlValueStoreFactory> CXmlValueStoreFactory::create() {
  return P<CXmlValueStoreFactory>::adopt(new CXmlValueStoreFactory());
}

P<IValueStore> CXmlValueStoreFactory::openValueStore(const IURI& uri, int32_t mode) {
  if (!uri.isScheme(String(L"file")) || !uri.isExtension(String(L".xml"))) {
    return P<IValueStore>();
  }
  return CXmlValueStore::create(uri, mode);
}

}  // namespace ovra
