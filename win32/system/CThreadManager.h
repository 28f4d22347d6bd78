#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/IThreadManager.h"

namespace ovra::win32 {

// The Windows thread manager, a registry singleton (getThreadManager).
class CThreadManager : public CObject, public virtual IThreadManager {
public:
  static P<CThreadManager> create();

  // A new CThreadImpl.
  P<IThread> createThread(const Callback& body) override;
  // Not alertable: queued APCs do not end the sleep.
  void sleep(uint32_t milliseconds) override;
  uint64_t getCurrentThreadId() override;
};

}  // namespace ovra::win32
