#pragma once

#include "core/object/IBase.h"

namespace ovra {

// Hears the system's message loop each time the thread's message queue has run empty.
//
//   getSystem()->addWorkLoopListener(this);  // frail: removeWorkLoopListener(this) first
class IWorkLoopListener : public virtual IBase {
public:
  virtual void onIdle() = 0;
};

}  // namespace ovra
