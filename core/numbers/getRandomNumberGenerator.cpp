#include "core/registry/Services.h"

#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"
#include "core/registry/CGlobalObjFactory.h"

namespace ovra {

P<CMersenneTwisterRandomNumberGenerator>& getRandomNumberGenerator() {
  static char key;
  return getGlobalObject<CMersenneTwisterRandomNumberGenerator>(
      &key, &CMersenneTwisterRandomNumberGenerator::create);
}

}  // namespace ovra
