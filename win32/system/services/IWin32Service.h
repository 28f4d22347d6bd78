#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra::win32 {

// One Windows service, controlled through the service control manager. No operation
// throws: a failure is written as a line to the debugger output and its Win32 error code
// is kept for getLastError.
//
//   P<IWin32Service> service = P<IWin32Service>::adopt(new CService(String(L"Spooler")));
//   if (service->isRunning() == IWin32Service::kNo) service->Start();
class IWin32Service : public virtual IBase {
public:
  // The service states of Windows (SERVICE_STOPPED ...), and kUnknownState when the
  // state could not be read.
  enum State : uint32_t {
    kUnknownState = 0,
    kStopped = 1,
    kStartPending = 2,
    kStopPending = 3,
    kRunning = 4,
    kContinuePending = 5,
    kPausePending = 6,
    kPaused = 7,
  };
  // The answers of isRunning and isStopped.
  enum Answer : int32_t { kUnknown = 0, kYes = 1, kNo = 2 };

  // Starts the service and waits for it to run; a paused service is stopped first. True
  // when it runs.
  virtual bool Start() = 0;
  // Stops the services that depend on this one, then this one, and waits for it to
  // stop. True when it is stopped.
  virtual bool Stop() = 0;
  // The service's state; with `wait`, a pending state is waited through for up to
  // `limitMs` (at least 1000) milliseconds. kUnknownState when it cannot be read.
  virtual uint32_t getState(bool wait, uint32_t limitMs) = 0;
  // kYes unless the service is stopped, without waiting.
  virtual int32_t isRunning() = 0;
  // kYes when the service is stopped, without waiting.
  virtual int32_t isStopped() = 0;
  // The Win32 error code of the last failure, 0 when none failed yet.
  virtual uint32_t getLastError() = 0;
};

}  // namespace ovra::win32
