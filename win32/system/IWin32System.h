#pragma once

#include "win32/system/ISystem.h"

namespace ovra::win32 {

// The Windows services of the system object.
class IWin32System : public virtual ISystem {
public:
  // True on the Windows NT family; raises nothing.
  virtual bool isNT() = 0;
};

}  // namespace ovra::win32
