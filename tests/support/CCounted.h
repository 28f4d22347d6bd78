#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "tests/support/LifeCounter.h"

namespace testsupport {

// A plain library object whose life is counted: the object the tests of ownership
// hand around (counted pointers, arrays, errors, storage that keeps objects). Test
// classes that need a counted object of their own kind derive from it.
//
//   LifeCounter lives;
//   P<CCounted> object = CCounted::create(&lives);
class CCounted : public ovra::CObject {
public:
  // Without a counter the object's life is not counted.
  explicit CCounted(LifeCounter* counter = nullptr);

  static ovra::P<CCounted> create(LifeCounter* counter = nullptr);

private:
  LifeCounter::Life life;
};

}  // namespace testsupport
