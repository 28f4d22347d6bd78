/*
 * Reaches the global time manager through the registry, with a static variable's address as key
 * and createTimeManager as maker.
 */
#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "win32/system/time/CTimeManager.h"

namespace ovra {

P<ITimeManager>& getTimeManager() {
  static char key;
  return getGlobalObject<ITimeManager>(&key, &createTimeManager);
}

P<ITimeManager> createTimeManager() {
  return win32::CTimeManager::create();
}

}  // namespace ovra
