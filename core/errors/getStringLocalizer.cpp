#include "core/errors/CStringLocalizer.h"
#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"

namespace ovra {

P<IStringLocalizer>& getStringLocalizer() {
  static char key;
  return getGlobalObject<IStringLocalizer>(&key, &createStringLocalizer);
}

P<IStringLocalizer> createStringLocalizer() {
  return CStringLocalizer::create();
}

}  // namespace ovra
