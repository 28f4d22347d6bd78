#include "win32/system/nativePathToURIViaSystem.h"

#include "core/registry/Services.h"
#include "win32/system/ISystem.h"

namespace ovra {

P<IURI> nativePathToURIViaSystem(const String& path) {
  return getSystem()->nativePathToURI(path);
}

}  // namespace ovra
