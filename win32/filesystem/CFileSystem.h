#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/filesystem/IFileSystem.h"

namespace ovra::win32 {

// The file system of the local Windows machine and of the shell namespace ("file" and
// "shellid" URIs). The file-system manager's creator registers one; the system object
// keeps another for its own file operations.
class CFileSystem : public CObject, public virtual IFileSystem {
public:
  static P<CFileSystem> create();
};

}  // namespace ovra::win32
