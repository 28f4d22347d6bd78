#pragma once

#include "core/object/IBase.h"

namespace ovra {

// Work that any thread hands to the system object's thread: it runs in a later work
// pass there, oldest first.
//
//   getSystem()->postAction(refresh.get());  // the queue keeps a reference until it runs
class IAction : public virtual IBase {
public:
  virtual void run() = 0;
};

}  // namespace ovra
