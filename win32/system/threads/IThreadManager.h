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
  // Gives up the rest of the time slice: to threads that are ready only, or with
  // `evenToLowerPriorities` for at least a millisecond, so that any thread can run.
  virtual void yield(bool evenToLowerPriorities) = 0;
  // Suspends the calling thread for that many milliseconds; never raises.
  virtual void sleep(uint32_t milliseconds) = 0;
  // The Win32 id of the calling thread, zero-extended; never fails.
  virtual uint64_t getCurrentThreadId() = 0;
  // True on the process's first thread (the one made first of those still running);
  // false also when Windows does not tell. Never raises.
  virtual bool isMainThread() = 0;
};

}  // namespace ovra
