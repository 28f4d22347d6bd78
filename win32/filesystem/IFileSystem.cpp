#include "win32/filesystem/IFileSystem.h"

#include "core/errors/CMethodNotImplementedError.h"

namespace ovra {

void IFileSystem::copyFile(const IURI& /*source*/, const IURI& /*destination*/, bool /*overwrite*/,
                           IProgressListener* /*listener*/) {
  throw CMethodNotImplementedError(String("IFileSystem::copyFile"), this, nullptr);
}

}  // namespace ovra
