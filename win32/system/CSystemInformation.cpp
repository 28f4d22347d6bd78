/*
 * Answers questions about the running process, the machine, its user and its displays, and asks
 * Windows to hold off sleep. The methods are independent of each other and query Windows anew at
 * each call. Failure shows differently by method: getUserName throws the Win32 error,
 * setExecutionState returns false, and getMemoryStatus returns a status it has not filled in.
 */
#include "win32/system/CSystem.h"

#include <windows.h>

#include <vector>

#include "core/win32/Win32Error.h"
#include "win32/system/information/CDisplayInformation.h"
#include "win32/system/information/CProcessorInformation.h"
#include "win32/system/information/NetworkAdapters.h"

namespace ovra::win32 {

namespace {

// EXTENDED_NAME_FORMAT's NameSamCompatible: domain\user.
constexpr int kNameSamCompatible = 2;
// The name size taken when the size query succeeds instead of asking for a buffer.
constexpr DWORD kUnknownNameSize = 1000;
// The units the name buffer has beyond the size that Windows asked for.
constexpr DWORD kNameSlack = 10;
// GetSystemMetrics(SM_DIGITIZER) bits.
constexpr int kDigitizerReady = 0x80;
// Either of these two bits is enough, but it counts only together with the ready bit.
constexpr int kDigitizerMultiInput = 0x40;
constexpr int kDigitizerIntegratedTouch = 0x01;
// setExecutionState's flags.
constexpr uint8_t kKeepSystemAwake = 8;
// The three flags are bits and can be combined.
constexpr uint8_t kKeepDisplayOn = 4;
constexpr uint8_t kUntilChanged = 2;

}  // namespace

uint32_t CSystem::getProcessId() {
  return GetCurrentProcessId();
}

// Windows rejects the structure unless its length is set before the call. The virtual figures are
// those of this process's address space, not of the page file.
ISystem::MemoryStatus CSystem::getMemoryStatus() {
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof(memory);
  MemoryStatus status;
  if (!GlobalMemoryStatusEx(&memory)) return status;
  status.totalVirtual = memory.ullTotalVirtual;
  status.availableVirtual = memory.ullAvailVirtual;
  status.totalPhysical = memory.ullTotalPhys;
  status.availablePhysical = memory.ullAvailPhys;
  return status;
}

// Counts logical processors, so a core with two hardware threads counts twice. On machines with
// several processor groups, Windows reports those of the current group.
uint32_t CSystem::getProcessorCount() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

P<IProcessorInformation> CSystem::getProcessorInformation() {
  return P<IProcessorInformation>::adopt(new CProcessorInformation());
}

String CSystem::getUserName() {
  const String fromSystem{String::Null()};
  if (getUserNameEx) {
    ULONG size = 0;
    if (getUserNameEx(kNameSamCompatible, nullptr, &size)) {
      size = kUnknownNameSize;
    } else if (const DWORD error = GetLastError(); error != ERROR_MORE_DATA) {
      throwError(error, fromSystem, nullptr);
    }
    // Zeroed throughout, so that the text ends inside the buffer whatever Windows wrote.
    std::vector<wchar_t> buffer(size + kNameSlack + 1, L'\0');
    // One unit less than the buffer holds, so the last zero is out of Windows' reach. A size of 15
    // gives a buffer of 26 units, of which 25 are offered.
    ULONG length = size + kNameSlack;
    if (!getUserNameEx(kNameSamCompatible, buffer.data(), &length))
      throwError(GetLastError(), fromSystem, nullptr);
    return String::copyOf(buffer.data());
  }
  DWORD size = 0;
  if (GetUserNameA(nullptr, &size)) {
    size = kUnknownNameSize;
  } else if (const DWORD error = GetLastError(); error != ERROR_INSUFFICIENT_BUFFER) {
    throwError(error, fromSystem, nullptr);
  }
  std::vector<char> buffer(size + kNameSlack + 1, '\0');
  DWORD length = size + kNameSlack;
  if (!GetUserNameA(buffer.data(), &length)) throwError(GetLastError(), fromSystem, nullptr);
  return String::copyOf(buffer.data());
}

bool CSystem::hasTouchInput() {
  // Windows XP and Server 2003 report digitizers that are no touch screens.
  if (isNT5MinorAtLeast1()) return false;
  const int digitizer = shellFunctions.getSystemMetrics(SM_DIGITIZER);
  // A value of 0xC0 (ready and multi-input) means touch, while 0x80 alone or 0x41 without the
  // ready bit does not.
  if (!(digitizer & kDigitizerReady)) return false;
  return (digitizer & (kDigitizerMultiInput | kDigitizerIntegratedTouch)) != 0;
}

P<IArray> CSystem::getDisplayInformation() {
  P<IArray> displays = createArray();
  // The number of devices is not known beforehand: the loop ends when Windows refuses an index.
  // Devices outside the desktop are skipped without ending it, so array positions need not match
  // device indexes.
  for (DWORD index = 0;; ++index) {
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, index, &device, EDD_GET_DEVICE_INTERFACE_NAME)) break;
    if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
      displays->add(P<IBase>::adopt(new CDisplayInformation(device)));
  }
  return displays;
}

P<IArray> CSystem::getNetworkAdapters() {
  return listNetworkAdapters(nullptr);
}

// Without kUntilChanged the call just restarts the idle timers once. With it the request lasts
// until the same thread makes another such call or ends, so flags of 10 keep the system awake and
// flags of 2 later withdraw that. Both calls must come from one thread.
bool CSystem::setExecutionState(uint8_t flags) {
  EXECUTION_STATE state = 0;
  if (flags & kKeepSystemAwake) state |= ES_SYSTEM_REQUIRED;
  if (flags & kKeepDisplayOn) state |= ES_DISPLAY_REQUIRED;
  if (flags & kUntilChanged) state |= ES_CONTINUOUS;
  // Windows answers the previous state, or 0 on failure.
  return SetThreadExecutionState(state) != 0;
}

}  // namespace ovra::win32
