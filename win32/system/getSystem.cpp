#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "win32/system/CSystem.h"

namespace ovra {

P<ISystem>& getSystem() {
  static char key;
  return getGlobalObject<ISystem>(&key, &createSystem);
}

P<ISystem> createSystem() {
  return win32::CSystem::create();
}

}  // namespace ovra
