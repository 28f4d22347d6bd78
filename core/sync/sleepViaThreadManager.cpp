#include "core/sync/sleepViaThreadManager.h"

#include "core/registry/Services.h"
#include "win32/system/threads/IThreadManager.h"

namespace ovra {

void sleepViaThreadManager(uint32_t milliseconds) {
  getThreadManager()->sleep(milliseconds);
}

}  // namespace ovra
