#pragma once

#include <windows.h>

#include <cstdint>

#include "core/object/CObject.h"
#include "text/String.h"
#include "win32/system/services/IWin32Service.h"

namespace ovra::win32 {

// A Windows service named when the object is made. Start and stop wait up to 30
// seconds, sleeping at most 10 seconds at a time, for the service to settle. The object
// takes no lock: use one object from one thread at a time.
//
//   CService spooler(String(L"Spooler"));  // or P<...>::adopt(new CService(...))
//   bool stopped = spooler.Stop();         // dependents first
class CService : public CObject, public virtual IWin32Service {
public:
  explicit CService(const String& serviceName);
  ~CService() override;

  bool Start() override;
  bool Stop() override;
  uint32_t getState(bool wait, uint32_t limitMs) override;
  int32_t isRunning() override;
  int32_t isStopped() override;
  uint32_t getLastError() override;

  // The sleep between two status queries of a stopping dependent: its wait hint, held
  // to 100 ms .. 10 s so that a hint of hours cannot hold the caller.
  static uint32_t dependentSleepMs(uint32_t waitHint);

protected:
  // The service-control functions the object calls, and its clock and sleep; the
  // system's own unless a test hands stand-ins to the constructor (none may be null).
  struct Functions {
    decltype(&OpenSCManagerW) openManager = &OpenSCManagerW;
    decltype(&OpenServiceW) openService = &OpenServiceW;
    decltype(&StartServiceW) startService = &StartServiceW;
    decltype(&ControlService) controlService = &ControlService;
    decltype(&QueryServiceStatusEx) queryStatus = &QueryServiceStatusEx;
    decltype(&EnumDependentServicesW) enumDependents = &EnumDependentServicesW;
    decltype(&CloseServiceHandle) closeHandle = &CloseServiceHandle;
    decltype(&GetTickCount) tickCount = &GetTickCount;
    decltype(&Sleep) sleep = &Sleep;
  };
  CService(const String& serviceName, const Functions& functions);

private:
  // Opens the manager and the service with full access into the handle members; false
  // (both closed) when either fails.
  bool openServiceForStart();
  // The state of the open service; unless doNotWait, a pending state is waited through
  // up to limitMs. 0 on failure, with the error recorded.
  uint32_t GetRealServiceState(SC_HANDLE handle, bool doNotWait, uint32_t limitMs);
  // Stops the running services that depend on this one, 30 seconds for all of them.
  bool stopDependentServices();
  void closeHandles();
  // Records the error code and writes the line, "%s" filled with the service name and
  // "%d", when the line has one, with `number`.
  void fail(uint32_t error, const char* line, uint32_t number);
  void writeLine(const char* line, uint32_t number) const;

  String serviceName;
  Functions functions;
  uint32_t lastError = 0;
  SC_HANDLE manager = nullptr;
  SC_HANDLE service = nullptr;
};

}  // namespace ovra::win32
