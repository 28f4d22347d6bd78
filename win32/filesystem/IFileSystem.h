#pragma once

#include "core/object/IBase.h"

namespace ovra {

// A file system: serves the files, folders and volumes of the URI schemes it accepts.
// The file-system manager (getFileSystemManager) forwards to the registered ones.
class IFileSystem : public virtual IBase {};

}  // namespace ovra
