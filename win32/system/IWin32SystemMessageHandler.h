#pragma once

#include <windows.h>

#include "core/object/IBase.h"

namespace ovra::win32 {

// Sees the messages of the system object's thread before they are translated and
// dispatched.
class IWin32SystemMessageHandler : public virtual IBase {
public:
  // True when the handler consumed the message: it goes no further.
  virtual bool handleMessage(MSG* message) = 0;
};

}  // namespace ovra::win32
