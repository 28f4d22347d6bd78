#include "core/CGlobalObjFactory.h"
#include "core/IStringLocalizer.h"
#include "core/Services.h"

namespace ovra {

P<IStringLocalizer>& getStringLocalizer() {
  static char key;
  return getGlobalObject<IStringLocalizer>(&key, &createStringLocalizer);
}

}  // namespace ovra
