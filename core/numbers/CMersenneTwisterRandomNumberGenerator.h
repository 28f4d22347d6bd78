#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"

namespace ovra {

// The process-wide source of pseudo-random 32-bit numbers: the MT19937 Mersenne
// Twister, seeded from the time manager's clock when it is made. Reach the shared one
// through getRandomNumberGenerator(); callers reduce the numbers to their ranges
// themselves.
//
//   uint32_t n = getRandomNumberGenerator()->next();
//
// Any thread may use it: the state is guarded by a lock of its own, so concurrent calls
// each receive a different number of the one sequence.
class CMersenneTwisterRandomNumberGenerator : public CObject {
public:
  // Seeded with the low 32 bits of the time manager's milliseconds.
  CMersenneTwisterRandomNumberGenerator();
  static P<CMersenneTwisterRandomNumberGenerator> create();

  // Starts the reference sequence of seed `s` again.
  void seed(uint32_t s);
  uint32_t next();

private:
  static constexpr int32_t kStateSize = 624;
  static constexpr int32_t kNeverSeeded = kStateSize + 1;

  void seedLocked(uint32_t s);
  void regenerate();

  uint32_t state[kStateSize];
  // The next word to temper; kStateSize: regenerate first; kNeverSeeded: seed first.
  int32_t index;
  P<IMutex> mutex;
};

}  // namespace ovra
