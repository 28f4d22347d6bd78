#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// A thread started by the thread manager.
//
//   P<IThread> thread = getThreadManager()->createThread(body);
//   thread->join(0);  // until the body has returned
class IThread : public virtual IBase {
public:
  // Waits for the thread's body to return: 0 or -1 without limit, else that many
  // milliseconds, after which CError "timeout for thread join reached" is thrown.
  virtual void join(int32_t milliseconds) = 0;
};

}  // namespace ovra
