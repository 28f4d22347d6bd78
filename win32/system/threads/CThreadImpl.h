#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/Callback.h"
#include "win32/system/threads/IThread.h"

namespace ovra {
class CThreadLocalStorageManager;
class ISignal;
}  // namespace ovra

namespace ovra::win32 {

// A thread that runs one callback. It starts in the constructor and owns a reference to
// its object until the body has returned, so releasing every outside reference neither
// stops the thread nor destroys the object under it. When the body returns the thread
// drops its thread-local storage, as the last use of it, and sets its finished signal.
// An exception that leaves the body is written to the debugger output, and the thread
// ends in the same order.
class CThreadImpl : public CObject, public virtual IThread {
public:
  // Throws CError when the thread cannot be started.
  static P<CThreadImpl> create(const Callback& body);

  explicit CThreadImpl(const Callback& body);
  ~CThreadImpl() override;
  CThreadImpl(const CThreadImpl&) = delete;
  CThreadImpl& operator=(const CThreadImpl&) = delete;

  void join(int32_t milliseconds) override;
  void setPriority(int32_t level) override;

  // The Windows thread priority of a level; THREAD_PRIORITY_NORMAL for a value that is
  // no level.
  static int windowsPriority(int32_t level);

private:
  // The body's copy; it gives the reference to its object back when it goes.
  struct Body {
    explicit Body(const Callback& callback);
    ~Body();
    Callback callback;
  };

  static unsigned __stdcall threadProc(void* self);

  P<CThreadLocalStorageManager> storageManager;
  P<ISignal> finished;
  void* handle;
  uint32_t threadId;
  Body body;
};

}  // namespace ovra::win32
