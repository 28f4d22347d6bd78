#pragma once

#include "core/CMersenneTwisterRandomNumberGenerator.h"
#include "core/P.h"

namespace ovra {

// The process-wide random number generator, a registry singleton made on first use;
// the reference stays valid until unload.
P<CMersenneTwisterRandomNumberGenerator>& getRandomNumberGenerator();

}  // namespace ovra
