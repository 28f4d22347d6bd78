#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"

#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "win32/system/time/ITimeManager.h"

namespace ovra {

namespace {

const uint32_t kDefaultSeed = 5489;
const int32_t kShift = 397;

}  // namespace

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator()
    : state(), index(kNeverSeeded) {
  initMutex(mutex);
  seed(static_cast<uint32_t>(getTimeManager()->getTimeMs()));
}

P<CMersenneTwisterRandomNumberGenerator> CMersenneTwisterRandomNumberGenerator::create() {
  return P<CMersenneTwisterRandomNumberGenerator>::adopt(
      new CMersenneTwisterRandomNumberGenerator());
}

void CMersenneTwisterRandomNumberGenerator::seed(uint32_t s) {
  CMutexLock lock(mutex);
  seedLocked(s);
}

uint32_t CMersenneTwisterRandomNumberGenerator::next() {
  // Unguarded, two threads could both take the last word and push the index past the
  // state, which would read beyond it and then reseed with the default seed.
  CMutexLock lock(mutex);
  if (index >= kStateSize) {
    if (index == kNeverSeeded) seedLocked(kDefaultSeed);
    regenerate();
  }
  uint32_t y = state[index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

void CMersenneTwisterRandomNumberGenerator::seedLocked(uint32_t s) {
  state[0] = s;
  for (int32_t i = 1; i < kStateSize; ++i) {
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
  }
  index = kStateSize;
}

void CMersenneTwisterRandomNumberGenerator::regenerate() {
  for (int32_t k = 0; k < kStateSize; ++k) {
    const uint32_t y = (state[k] & 0x80000000u) | (state[(k + 1) % kStateSize] & 0x7FFFFFFFu);
    state[k] = state[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  index = 0;
}

}  // namespace ovra
