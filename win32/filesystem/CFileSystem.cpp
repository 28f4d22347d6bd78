#include "win32/filesystem/CFileSystem.h"

namespace ovra::win32 {

P<CFileSystem> CFileSystem::create() {
  return P<CFileSystem>::adopt(new CFileSystem());
}

}  // namespace ovra::win32
