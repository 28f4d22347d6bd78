#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/filesystem/IIconFactory.h"

namespace ovra::win32 {

// The Windows icon factory, a registry singleton (getIconFactory).
class CIconFactory : public CObject, public virtual IIconFactory {
public:
  static P<CIconFactory> create();
};

}  // namespace ovra::win32
