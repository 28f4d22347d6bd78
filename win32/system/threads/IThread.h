#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// A thread started by the thread manager.
//
//   P<IThread> thread = getThreadManager()->createThread(body);
//   thread->setPriority(IThread::kBelowNormal);
//   thread->join(0);  // until the body has returned
class IThread : public virtual IBase {
public:
  // Priority levels, from the lowest; any other value is kNormal.
  enum Priority : int32_t {
    kIdle = 0,
    kLowest = 1,
    kBelowNormal = 2,
    kNormal = 3,
    kAboveNormal = 4,
    kHighest = 5,
    kTimeCritical = 6,
  };

  // Waits for the thread's body to return: 0 or any negative value without limit, else
  // that many milliseconds, after which CError "timeout for thread join reached" is
  // thrown.
  virtual void join(int32_t milliseconds) = 0;
  // Throws CError "Error setting thread priority" when Windows refuses the priority.
  virtual void setPriority(int32_t level) = 0;
};

}  // namespace ovra
