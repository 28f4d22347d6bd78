#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "streams/win32/CPathes.h"

namespace ovra {

P<IPathes>& getPathes() {
  static char key;
  return getGlobalObject<IPathes>(&key, &createPathes);
}

P<IPathes> createPathes() {
  return win32::CPathes::create();
}

}  // namespace ovra
