#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "win32/filesystem/CIconFactory.h"

namespace ovra {

P<IIconFactory>& getIconFactory() {
  static char key;
  return getGlobalObject<IIconFactory>(&key, &createIconFactory);
}

P<IIconFactory> createIconFactory() {
  return win32::CIconFactory::create();
}

}  // namespace ovra
