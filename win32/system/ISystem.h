#pragma once

#include "core/object/IBase.h"
#include "streams/IURI.h"
#include "text/String.h"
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
//   String path = getSystem()->uriToNativePath(uri, true);
class ISystem : public virtual IWorkerManager {
public:
  // Off: the worker timer and the system's message window go. On: both are made anew
  // on the calling thread and the timer starts at the current interval.
  virtual void enableWorkerTimer(bool enable) = 0;
  // The path converter's answer (IPathes::uriToNativePath): the Windows path of a "file"
  // URI; for other schemes the URI's text when textForOtherSchemes is true, else the
  // empty string. Throws what the path converter throws.
  virtual String uriToNativePath(const IURI& uri, bool textForOtherSchemes) = 0;
};

}  // namespace ovra
