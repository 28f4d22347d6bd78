#pragma once

#include <cstdint>

namespace ovra {

// Suspends the calling thread for that many milliseconds through the global thread
// manager (made on the first call). For the layers that may not name the thread
// manager's interface themselves; never raises beyond the registry's own errors.
//
//   sleepViaThreadManager(100);
void sleepViaThreadManager(uint32_t milliseconds);

}  // namespace ovra
