#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class IThread;
struct Callback;

// Threads of the process: the global one is getThreadManager().
//
//   P<IThread> thread = getThreadManager()->createThread(body);
//   getThreadManager()->sleep(100);
//   uint64_t me = getThreadManager()->getCurrentThreadId();
class IThreadManager : public virtual IBase {
public:
  // Starts a thread that runs the body; throws CError when Windows starts none.
  virtual P<IThread> createThread(const Callback& body) = 0;
  // Suspends the calling thread for that many milliseconds; never raises.
  virtual void sleep(uint32_t milliseconds) = 0;
  // The Win32 id of the calling thread, zero-extended; never fails.
  virtual uint64_t getCurrentThreadId() = 0;
};

}  // namespace ovra
