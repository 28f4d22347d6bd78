/*
 * Reaches the global thread manager through the registry, with a static variable's address as key
 * and createThreadManager as maker.
 */
#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "win32/system/threads/CThreadManager.h"

namespace ovra {

P<IThreadManager>& getThreadManager() {
  static char key;
  return getGlobalObject<IThreadManager>(&key, &createThreadManager);
}

P<IThreadManager> createThreadManager() {
  return win32::CThreadManager::create();
}

}  // namespace ovra
