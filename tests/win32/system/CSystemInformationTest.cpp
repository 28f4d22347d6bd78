// The system object's questions about the machine and its user, against what the
// Windows calls themselves answer.
#define SECURITY_WIN32
#include <windows.h>
#include <lmcons.h>
#include <security.h>

#include <cpuid.h>
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/collections/IArray.h"
#include "core/errors/CError.h"
#include "core/object/Cast.h"
#include "core/win32/Win32Error.h"
#include "tests/support/StringConversions.h"
#include "win32/system/CSystem.h"
#include "win32/system/information/IDisplayInformation.h"
#include "win32/system/information/IDisplaySetting.h"
#include "win32/system/information/IProcessorInformation.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

TEST(CSystemInformationTest, ProcessMemoryAndProcessorCountAreWindowsAnswers) {
  P<CSystem> system = CSystem::create();
  EXPECT_EQ(system->getProcessId(), GetCurrentProcessId());

  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  EXPECT_EQ(system->getProcessorCount(), info.dwNumberOfProcessors);

  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof(memory);
  ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
  const ISystem::MemoryStatus status = system->getMemoryStatus();
  EXPECT_EQ(status.totalPhysical, memory.ullTotalPhys);
  EXPECT_EQ(status.totalVirtual, memory.ullTotalVirtual);
  // The available amounts change between the two queries, so they are only checked to lie above
  // zero and within their totals.
  EXPECT_GT(status.availablePhysical, 0u);
  EXPECT_LE(status.availablePhysical, status.totalPhysical);
  EXPECT_GT(status.availableVirtual, 0u);
  EXPECT_LE(status.availableVirtual, status.totalVirtual);
}

TEST(CSystemInformationTest, TheProcessorInformationIsTheProcessorsOwnAndNewEachTime) {
  P<CSystem> system = CSystem::create();
  unsigned int highest = 0, ebx = 0, ecx = 0, edx = 0;
  // Leaf 0 returns the vendor text in the order EBX, EDX, ECX, four bytes each. The copies below
  // follow that order, and the thirteenth byte of `vendor` stays zero as the terminator.
  __cpuid(0, highest, ebx, ecx, edx);
  char vendor[13] = {};
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);

  P<IProcessorInformation> first = system->getProcessorInformation();
  P<IProcessorInformation> second = system->getProcessorInformation();
  ASSERT_TRUE(first && second);
  // Both objects are alive here, so different addresses prove that they are separate.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(testsupport::utf8(first->getVendor()), vendor);
  EXPECT_EQ(first->getProcessorCount(), static_cast<int32_t>(system->getProcessorCount()));
}

TEST(CSystemInformationTest, TheDisplaysAreTheDevicesOfTheDesktop) {
  std::vector<DISPLAY_DEVICEW> attached;
  for (DWORD index = 0;; ++index) {
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    // The call fails once the index is past the last device, which ends the loop. `cb` has to be
    // set before each call.
    if (!EnumDisplayDevicesW(nullptr, index, &device, EDD_GET_DEVICE_INTERFACE_NAME)) break;
    if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) attached.push_back(device);
  }
  P<CSystem> system = CSystem::create();
  P<IArray> displays = system->getDisplayInformation();
  ASSERT_TRUE(displays);
  ASSERT_EQ(displays->size(), static_cast<int>(attached.size()));
  for (size_t i = 0; i < attached.size(); ++i) {
    auto* display = castChecked<IDisplayInformation>(displays->getAt(static_cast<int>(i)));
    ASSERT_NE(display, nullptr);
    std::wstring name = attached[i].DeviceString;
    // Trims spaces at both ends. For a name of spaces only, the first erase empties it and the
    // second gets npos + 1, which is 0, so it has nothing left to remove.
    name.erase(0, name.find_first_not_of(L' '));
    name.erase(name.find_last_not_of(L' ') + 1);
    EXPECT_EQ(wide(display->getDeviceName()), name);
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    // The settings are looked up by DeviceName, while the name compared above is the descriptive
    // DeviceString.
    ASSERT_TRUE(EnumDisplaySettingsW(attached[i].DeviceName, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(display->getCurrentSetting()->getWidth(), static_cast<int32_t>(mode.dmPelsWidth));
    EXPECT_EQ(display->getCurrentSetting()->getHeight(), static_cast<int32_t>(mode.dmPelsHeight));
  }
}

TEST(CSystemInformationTest, TouchInputIsAReadyDigitizerWithTouchOrSeveralInputs) {
  P<CSystem> system = CSystem::create();
  const int digitizer = GetSystemMetrics(SM_DIGITIZER);
  const bool touch =
      (digitizer & NID_READY) && (digitizer & (NID_MULTI_INPUT | NID_INTEGRATED_TOUCH));
  EXPECT_EQ(system->hasTouchInput(), touch);
}

// The state that Windows holds after each call: asking it with ES_CONTINUOUS alone
// answers the held state and clears it again.
TEST(CSystemInformationTest, TheExecutionStateLastsOnlyWithTheUntilChangedFlag) {
  P<CSystem> system = CSystem::create();
  // Clears whatever an earlier test left. The state belongs to the thread, so requests and queries
  // have to stay on this one.
  SetThreadExecutionState(ES_CONTINUOUS);
  struct Case {
    uint8_t flags;
    EXECUTION_STATE held;
  };
  // Flag 8 stands for the system, 4 for the display and 2 for holding the state until it is
  // changed: 8 | 2 holds ES_SYSTEM_REQUIRED, whereas 8 | 4 holds nothing.
  const Case cases[] = {
      {8 | 2, ES_CONTINUOUS | ES_SYSTEM_REQUIRED},
      {4 | 2, ES_CONTINUOUS | ES_DISPLAY_REQUIRED},
      {8 | 4 | 2, ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED},
      {2, ES_CONTINUOUS},
      // Without flag 2 the request is a single nudge: the held state stays as it was.
      {8 | 4, ES_CONTINUOUS},
      {0, ES_CONTINUOUS},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(system->setExecutionState(c.flags)) << int(c.flags);
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), c.held) << int(c.flags);
  }
  // Flags 8 and 2 keep the system awake until flag 2 alone ends it.
  ASSERT_TRUE(system->setExecutionState(8 | 2));
  // A request without flag 2 must not disturb the held state, and the next call then ends it.
  EXPECT_TRUE(system->setExecutionState(8));
  EXPECT_TRUE(system->setExecutionState(2));
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS);
}

TEST(CSystemInformationTest, TheUserNameIsTheDomainQualifiedName) {
  ULONG size = 0;
  // With no buffer the call is meant to fail and to write the length it needs into `size`.
  ASSERT_FALSE(GetUserNameExW(NameSamCompatible, nullptr, &size));
  std::vector<wchar_t> name(size + 1);
  ASSERT_TRUE(GetUserNameExW(NameSamCompatible, name.data(), &size));
  P<CSystem> system = CSystem::create();
  EXPECT_EQ(wide(system->getUserName()), std::wstring(name.data()));
}

// A system object whose name query is a stand-in of the test's.
class CNameSystem : public CSystem {
public:
  using CSystem::bindGetUserNameEx;
};

// What the stand-ins saw and do.
struct NameCalls {
  std::vector<ULONG> lengths;  // the buffer length of each call
  BOOLEAN sizeQueryAnswer = FALSE;
  DWORD sizeQueryError = ERROR_MORE_DATA;
  ULONG sizeQueryNeeds = 0;
  DWORD nameError = 0;  // 0: the name query succeeds
  bool fillWholeBuffer = false;
} calls;

BOOLEAN WINAPI standInName(int format, LPWSTR buffer, PULONG size) {
  EXPECT_EQ(format, NameSamCompatible);
  // Taken before the size is overwritten below, so the list shows what the caller passed: 0 for
  // the size query, then the buffer's length.
  calls.lengths.push_back(*size);
  if (!buffer) {
    // Succeeds without touching *size, so the caller learns no length from it.
    if (calls.sizeQueryAnswer) return TRUE;
    *size = calls.sizeQueryNeeds;
    SetLastError(calls.sizeQueryError);
    return FALSE;
  }
  if (calls.nameError) {
    SetLastError(calls.nameError);
    return FALSE;
  }
  if (calls.fillWholeBuffer) {
    // Every unit written, no terminator among them.
    for (ULONG i = 0; i < *size; ++i) buffer[i] = L'x';
    return TRUE;
  }
  // The name has 12 characters, the length reported below, and takes 13 units with its terminator.
  std::wcscpy(buffer, L"HOME\\someone");
  *size = 12;
  return TRUE;
}

// Also empties the recorded lengths, because `calls` is replaced as a whole, so each system starts
// its own record.
P<CNameSystem> systemWithNameStandIn(const NameCalls& behaviour) {
  calls = behaviour;
  P<CNameSystem> system = P<CNameSystem>::adopt(new CNameSystem());
  system->bindGetUserNameEx(&standInName);
  return system;
}

TEST(CSystemInformationTest, TheUserNameBufferIsTenUnitsLargerThanAsked) {
  NameCalls asked;
  asked.sizeQueryNeeds = 13;
  P<CNameSystem> system = systemWithNameStandIn(asked);
  EXPECT_EQ(wide(system->getUserName()), L"HOME\\someone");
  // The size query passes 0. It reports 13 units, and 13 + 10 gives the buffer of 23.
  EXPECT_EQ(calls.lengths, (std::vector<ULONG>{0, 23}));

  // A size query that succeeds tells no size: 1,000 units are taken.
  NameCalls noSize;
  noSize.sizeQueryAnswer = TRUE;
  system = systemWithNameStandIn(noSize);
  EXPECT_EQ(wide(system->getUserName()), L"HOME\\someone");
  EXPECT_EQ(calls.lengths, (std::vector<ULONG>{0, 1010}));

  // A name that fills the whole buffer still ends inside it.
  NameCalls full;
  full.sizeQueryNeeds = 3;
  full.fillWholeBuffer = true;
  system = systemWithNameStandIn(full);
  EXPECT_EQ(wide(system->getUserName()), std::wstring(13, L'x'));
}

TEST(CSystemInformationTest, AFailingNameQueryRaisesTheWindowsError) {
  NameCalls refusedSize;
  // Any error other than the default ERROR_MORE_DATA makes the size query a real failure. The
  // second case passes that query and fails on the name itself.
  refusedSize.sizeQueryError = ERROR_ACCESS_DENIED;
  NameCalls refusedName;
  refusedName.sizeQueryNeeds = 5;
  refusedName.nameError = ERROR_NO_SUCH_DOMAIN;
  for (const NameCalls& behaviour : {refusedSize, refusedName}) {
    // Picks the error that the system meets: `nameError` is 0 in the first case, so the size
    // query's error applies.
    const DWORD code = behaviour.nameError ? behaviour.nameError : behaviour.sizeQueryError;
    P<CNameSystem> system = systemWithNameStandIn(behaviour);
    try {
      system->getUserName();
      // Reached only if getUserName returned, since a raised error skips it.
      ADD_FAILURE() << "no error for " << code;
    } catch (const CError& e) {
      EXPECT_EQ(wide(e.getDescription()), wide(getErrorText(code))) << code;
    }
  }
}

TEST(CSystemInformationTest, WithoutTheExtendedNameQueryTheUserNameIsTheAccountName) {
  char name[UNLEN + 1] = {};
  DWORD size = sizeof(name);
  ASSERT_TRUE(GetUserNameA(name, &size));
  P<CNameSystem> system = P<CNameSystem>::adopt(new CNameSystem());
  // A null binding stands for a Windows without the extended query, so the name comes without its
  // domain part, as GetUserNameA gives it.
  system->bindGetUserNameEx(nullptr);
  EXPECT_EQ(testsupport::utf8(system->getUserName()), name);
}

}  // namespace
}  // namespace ovra::win32
