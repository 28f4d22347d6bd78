#include "win32/filesystem/CFileTypesManager.h"

namespace ovra::win32 {

P<CFileTypesManager> CFileTypesManager::create() {
  return P<CFileTypesManager>::adopt(new CFileTypesManager());
}

}  // namespace ovra::win32
