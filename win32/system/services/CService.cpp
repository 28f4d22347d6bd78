#include "win32/system/services/CService.h"

#include <windows.h>

#include <cstring>

#include "core/win32/outputDebugString.h"
#include "text/CStringFormat.h"

namespace ovra::win32 {

namespace {

constexpr uint32_t kWaitLimitMs = 30000;
constexpr uint32_t kShortestLimitMs = 1000;
constexpr DWORD kShortestPollMs = 1000;
constexpr DWORD kLongestPollMs = 10000;
constexpr DWORD kShortestDependentSleepMs = 100;
constexpr DWORD kLongestDependentSleepMs = 10000;

bool isSettled(DWORD state) {
  return state == SERVICE_STOPPED || state == SERVICE_RUNNING || state == SERVICE_PAUSED;
}

DWORD clamp(DWORD value, DWORD lowest, DWORD highest) {
  if (value < lowest) return lowest;
  if (value > highest) return highest;
  return value;
}

// Closes a service handle with `close` and clears it; a null handle stays as it is.
void closeServiceHandle(decltype(&CloseServiceHandle) close, SC_HANDLE& handle) {
  if (handle) close(handle);
  handle = nullptr;
}

}  // namespace

CService::CService(const String& serviceName) : CService(serviceName, Functions()) {}

CService::CService(const String& serviceName, const Functions& functions)
    : serviceName(serviceName), functions(functions) {}

CService::~CService() {
  closeHandles();
}

bool CService::Start() {
  uint32_t state = getState(true, kWaitLimitMs);
  if (state == kRunning) return true;
  if (state == kPaused && !Stop()) return false;
  if (!openServiceForStart()) return false;
  state = GetRealServiceState(service, true, kWaitLimitMs);
  if (state == kUnknownState) {
    closeHandles();
    return false;
  }
  if (state != kStopped) {
    fail(ERROR_SERVICE_ALREADY_RUNNING, "CService::Start (%s) -> service already running\n", 0);
    closeHandles();
    return false;
  }
  if (!functions.startService(service, 0, nullptr)) {
    DWORD error = GetLastError();
    fail(error, "CService::Start (%s) -> can not start (%d)\n", error);
    closeHandles();
    return false;
  }
  state = GetRealServiceState(service, false, kWaitLimitMs);
  closeHandles();
  if (state == kRunning) {
    writeLine("CService::Start (%s) -> success\n", 0);
    return true;
  }
  fail(ERROR_SERVICE_REQUEST_TIMEOUT, "CService::Start (%s) -> start wait timeout\n", 0);
  return false;
}

bool CService::Stop() {
  if (getState(true, kWaitLimitMs) == kStopped) return true;
  if (!openServiceForStart()) return false;
  stopDependentServices();
  SERVICE_STATUS status;
  if (!functions.controlService(service, SERVICE_CONTROL_STOP, &status)) {
    DWORD error = GetLastError();
    fail(error, "CService::Stop (%s) -> can not stop (%d)\n", error);
    closeHandles();
    return false;
  }
  uint32_t state = GetRealServiceState(service, false, kWaitLimitMs);
  closeHandles();
  if (state == kStopped) {
    writeLine("CService::Stop (%s) -> success\n", 0);
    return true;
  }
  fail(ERROR_SERVICE_REQUEST_TIMEOUT, "CService::Stop (%s) -> stop wait timeout\n", 0);
  return false;
}

uint32_t CService::getState(bool wait, uint32_t limitMs) {
  if (limitMs < kShortestLimitMs) limitMs = kShortestLimitMs;
  SC_HANDLE queryManager = functions.openManager(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!queryManager) {
    DWORD error = GetLastError();
    fail(error, "CService::getState -> OpenSCManager failed (%d)\n", error);
    return kUnknownState;
  }
  SC_HANDLE queryService = functions.openService(
      queryManager, static_cast<const wchar_t*>(toWCharString(serviceName)->data()),
      SERVICE_QUERY_STATUS);
  if (!queryService) {
    DWORD error = GetLastError();
    fail(error, "CService::getState -> OpenService failed (%d)\n", error);
    functions.closeHandle(queryManager);
    return kUnknownState;
  }
  uint32_t state = GetRealServiceState(queryService, !wait, limitMs);
  functions.closeHandle(queryService);
  functions.closeHandle(queryManager);
  writeLine("CService::getState (%s) -> Returned: %d\n", state);
  return state;
}

int32_t CService::isRunning() {
  uint32_t state = getState(false, kWaitLimitMs);
  if (state == kUnknownState) return kUnknown;
  return state == kStopped ? kNo : kYes;
}

int32_t CService::isStopped() {
  uint32_t state = getState(false, kWaitLimitMs);
  if (state == kUnknownState) return kUnknown;
  return state == kStopped ? kYes : kNo;
}

uint32_t CService::getLastError() {
  return lastError;
}

uint32_t CService::dependentSleepMs(uint32_t waitHint) {
  // The hint is the service's own guess: one that names hours must not hold the caller
  // that long, nor one that names nothing make it spin.
  return clamp(waitHint, kShortestDependentSleepMs, kLongestDependentSleepMs);
}

bool CService::openServiceForStart() {
  closeHandles();
  manager = functions.openManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) {
    DWORD error = GetLastError();
    fail(error, "CService::Start -> OpenSCManager failed (%d)\n", error);
    return false;
  }
  service = functions.openService(
      manager, static_cast<const wchar_t*>(toWCharString(serviceName)->data()), SERVICE_ALL_ACCESS);
  if (!service) {
    DWORD error = GetLastError();
    fail(error, "CService::Start -> OpenService failed (%d)\n", error);
    closeHandles();
    return false;
  }
  return true;
}

uint32_t CService::GetRealServiceState(SC_HANDLE handle, bool doNotWait, uint32_t limitMs) {
  DWORD started = functions.tickCount();
  if (!handle || handle == reinterpret_cast<SC_HANDLE>(INVALID_HANDLE_VALUE)) {
    fail(ERROR_INVALID_HANDLE, "CService::GetRealServiceState -> invalid service handle\n", 0);
    return kUnknownState;
  }
  if (limitMs < kShortestLimitMs) limitMs = kShortestLimitMs;
  SERVICE_STATUS_PROCESS status;
  DWORD needed = 0;
  if (!functions.queryStatus(handle, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                             sizeof(status), &needed)) {
    DWORD error = GetLastError();
    fail(error, "CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n", error);
    return kUnknownState;
  }
  if (doNotWait || isSettled(status.dwCurrentState)) return status.dwCurrentState;
  while (true) {
    uint32_t previous = status.dwCurrentState;
    functions.sleep(clamp(status.dwWaitHint / 10, kShortestPollMs, kLongestPollMs));
    if (!functions.queryStatus(handle, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                               sizeof(status), &needed)) {
      DWORD error = GetLastError();
      fail(error, "CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n", error);
      return kUnknownState;
    }
    if (functions.tickCount() - started > limitMs) {
      fail(ERROR_SERVICE_REQUEST_TIMEOUT,
           "CService::GetRealServiceState -> QueryServiceStatusEx timed out (%d)\n",
           ERROR_SERVICE_REQUEST_TIMEOUT);
      return previous;
    }
    if (isSettled(status.dwCurrentState)) return status.dwCurrentState;
  }
}

bool CService::stopDependentServices() {
  DWORD started = functions.tickCount();
  DWORD needed = 0;
  DWORD count = 0;
  if (functions.enumDependents(service, SERVICE_ACTIVE, nullptr, 0, &needed, &count)) return true;
  if (GetLastError() != ERROR_MORE_DATA) {
    lastError = GetLastError();
    return false;
  }
  HANDLE heap = GetProcessHeap();
  auto* dependents = static_cast<ENUM_SERVICE_STATUSW*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, needed));
  if (!dependents) return false;
  bool stopped = functions.enumDependents(service, SERVICE_ACTIVE, dependents, needed, &needed,
                                          &count) != FALSE;
  if (!stopped) lastError = GetLastError();
  for (DWORD i = 0; stopped && i < count; ++i) {
    SC_HANDLE dependent = functions.openService(manager, dependents[i].lpServiceName,
                                                SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!dependent) {
      lastError = GetLastError();
      stopped = false;
      break;
    }
    SERVICE_STATUS_PROCESS status;
    std::memset(&status, 0, sizeof(status));
    if (!functions.controlService(dependent, SERVICE_CONTROL_STOP,
                                  reinterpret_cast<SERVICE_STATUS*>(&status))) {
      lastError = GetLastError();
      stopped = false;
    }
    while (stopped && status.dwCurrentState != SERVICE_STOPPED) {
      functions.sleep(dependentSleepMs(status.dwWaitHint));
      if (!functions.queryStatus(dependent, SC_STATUS_PROCESS_INFO,
                                 reinterpret_cast<BYTE*>(&status), sizeof(status), &needed)) {
        lastError = GetLastError();
        stopped = false;
      } else if (status.dwCurrentState != SERVICE_STOPPED &&
                 functions.tickCount() - started > kWaitLimitMs) {
        lastError = ERROR_SERVICE_REQUEST_TIMEOUT;
        stopped = false;
      }
    }
    functions.closeHandle(dependent);
  }
  HeapFree(heap, 0, dependents);
  return stopped;
}

void CService::closeHandles() {
  closeServiceHandle(functions.closeHandle, service);
  closeServiceHandle(functions.closeHandle, manager);
}

void CService::fail(uint32_t error, const char* line, uint32_t number) {
  lastError = error;
  writeLine(line, number);
}

void CService::writeLine(const char* line, uint32_t number) const {
  // Every line names the service before any number.
  CStringFormat format{String(line)};
  if (std::strstr(line, "%s")) format.doString(serviceName);
  if (std::strstr(line, "%d")) format.doInt(number, false);
  outputDebugString(static_cast<const wchar_t*>(toWCharString(format.getString())->data()));
}

}  // namespace ovra::win32
