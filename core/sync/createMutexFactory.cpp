#include "core/Mutex.h"
#include "core/win32/CMutexFactory.h"

namespace ovra {

P<IMutexFactory> createMutexFactory() {
  return win32::CMutexFactory::create();
}

}  // namespace ovra
