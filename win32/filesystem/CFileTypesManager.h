#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/filesystem/IFileTypesManager.h"

namespace ovra::win32 {

// The Windows file types manager, a registry singleton (getFileTypesManager).
class CFileTypesManager : public CObject, public virtual IFileTypesManager {
public:
  static P<CFileTypesManager> create();
};

}  // namespace ovra::win32
