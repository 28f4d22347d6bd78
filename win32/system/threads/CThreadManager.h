#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/threads/IThreadManager.h"

namespace ovra::win32 {

// The Windows thread manager, a registry singleton (getThreadManager).
class CThreadManager : public CObject, public virtual IThreadManager {
public:
  static P<CThreadManager> create();

  // A new CThreadImpl.
  P<IThread> createThread(const Callback& body) override;
  void yield(bool evenToLowerPriorities) override;
  // Not alertable: queued APCs do not end the sleep.
  void sleep(uint32_t milliseconds) override;
  uint64_t getCurrentThreadId() override;
  // The main thread is the process's thread with the earliest creation time, looked for
  // until one is found and then kept.
  bool isMainThread() override;

private:
  // The id of the process's thread made first, 0 when Windows tells no creation time.
  static uint32_t findMainThreadId();

  // Not guarded: threads that search at once all find the same thread.
  uint32_t mainThreadId = 0;
};

}  // namespace ovra::win32
