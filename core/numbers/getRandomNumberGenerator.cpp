#include "core/Services.h"

#include "core/CGlobalObjFactory.h"
#include "core/CMersenneTwisterRandomNumberGenerator.h"

namespace ovra {

P<CMersenneTwisterRandomNumberGenerator>& getRandomNumberGenerator() {
  static char key;
  return getGlobalObject<CMersenneTwisterRandomNumberGenerator>(
      &key, &CMersenneTwisterRandomNumberGenerator::create);
}

}  // namespace ovra
