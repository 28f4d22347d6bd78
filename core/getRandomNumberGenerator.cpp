#include "core/getRandomNumberGenerator.h"

#include "core/CGlobalObjFactory.h"

namespace ovra {

P<CMersenneTwisterRandomNumberGenerator>& getRandomNumberGenerator() {
  static char key;
  return getGlobalObject<CMersenneTwisterRandomNumberGenerator>(
      &key, &CMersenneTwisterRandomNumberGenerator::create);
}

}  // namespace ovra
