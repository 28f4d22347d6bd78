#pragma once

#include "core/object/IBase.h"

namespace ovra {

// The file types that Windows knows; the one manager is getFileTypesManager().
class IFileTypesManager : public virtual IBase {};

}  // namespace ovra
