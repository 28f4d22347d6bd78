#include "tests/support/CommittedMemory.h"

#include <windows.h>

namespace testsupport {

uint64_t committedPrivateBytes() {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    // The last region ends at the top of the address space.
    if (next <= at) break;
    at = next;
  }
  return total;
}

}  // namespace testsupport
