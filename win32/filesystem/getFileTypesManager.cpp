#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "win32/filesystem/CFileTypesManager.h"

namespace ovra {

P<IFileTypesManager>& getFileTypesManager() {
  static char key;
  return getGlobalObject<IFileTypesManager>(&key, &createFileTypesManager);
}

P<IFileTypesManager> createFileTypesManager() {
  return win32::CFileTypesManager::create();
}

}  // namespace ovra
