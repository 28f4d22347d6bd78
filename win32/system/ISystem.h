#pragma once

#include "core/object/IBase.h"

namespace ovra {

// The system object's services; the one object is getSystem(). Its Windows form,
// win32::IWin32System, is reached with a checked cast.
//
//   bool nt = castChecked<win32::IWin32System>(getSystem().get())->isNT();
class ISystem : public virtual IBase {};

}  // namespace ovra
