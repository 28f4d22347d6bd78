#include "streams/win32/CRegistryValueStoreFactory.h"

#include "streams/win32/CRegistryValueStore.h"
#include "text/String.h"

namespace ovra::win32 {

P<CRegistryValueStoreFactory> CRegistryValueStoreFactory::create() {
  return P<CRegistryValueStoreFactory>::adopt(new CRegistryValueStoreFactory());
}

P<IValueStore> CRegistryValueStoreFactory::openValueStore(const IURI& uri, int32_t mode) {
  if (!uri.isScheme(String(L"registry"))) return P<IValueStore>();
  const String path = uri.getPath();
  const IString::Position slash = path->find(static_cast<unsigned int>(L'/'));
  if (slash.isEnd()) {
    return CRegistryValueStore::create(CRegistryValueStore::parseBaseKey(path), String(L""), mode);
  }
  const String baseName = path.substring(IString::Position(), slash);
  const String subKeys(
      path.substring(path->advance(slash, 1), IString::Position::end())
          ->replaceAll(static_cast<unsigned int>(L'/'), static_cast<unsigned int>(L'\\')));
  return CRegistryValueStore::create(CRegistryValueStore::parseBaseKey(baseName), subKeys, mode);
}

}  // namespace ovra::win32
