#pragma once

#include "core/object/IBase.h"
#include "win32/system/IWorkerManager.h"

namespace ovra {

// The system object's services; the one object is getSystem(). Its Windows form,
// win32::IWin32System, is reached with a checked cast. It is the worker manager of the
// thread that made it: its worker timer runs the workers there while that thread
// dispatches messages, at the greatest common divisor of their intervals, every
// 100 ms when none asks for one, never more often than every 20 ms.
//
//   bool nt = castChecked<win32::IWin32System>(getSystem().get())->isNT();
//   getSystem()->addWorker(this);  // frail: removeWorker(this) before this goes
class ISystem : public virtual IWorkerManager {
public:
  // Off: the worker timer and the system's message window go. On: both are made anew
  // on the calling thread and the timer starts at the current interval.
  virtual void enableWorkerTimer(bool enable) = 0;
};

}  // namespace ovra
