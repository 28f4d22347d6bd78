#include "tests/support/CCounted.h"

namespace testsupport {

CCounted::CCounted(LifeCounter* counter) : life(counter) {}

ovra::P<CCounted> CCounted::create(LifeCounter* counter) {
  return ovra::P<CCounted>::adopt(new CCounted(counter));
}

}  // namespace testsupport
