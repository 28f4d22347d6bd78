#include "win32/system/CService.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object/P.h"
#include "tests/support/DebugOutputCapture.h"

namespace ovra::win32 {
namespace {

using Lines = std::vector<std::string>;

constexpr const wchar_t* kMissing = L"qbvnNoSuchService";
// Wine's print spooler can be started and stopped by anyone.
constexpr const wchar_t* kSpooler = L"Spooler";

TEST(CServiceTest, AMissingServiceIsUnknownAndNothingThrows) {
  P<CService> service = P<CService>::adopt(new CService(String(kMissing)));
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_EQ(service->getState(false, 0), IWin32Service::kUnknownState);
    EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(capture.lines(), Lines{"CService::getState -> OpenService failed (1060)\n"});
  }
  EXPECT_EQ(service->isRunning(), IWin32Service::kUnknown);
  EXPECT_EQ(service->isStopped(), IWin32Service::kUnknown);
  for (bool start : {true, false}) {
    testsupport::DebugOutputCapture capture;
    EXPECT_FALSE(start ? service->Start() : service->Stop());
    EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST));
    // Stopping reports the same opening line as starting.
    EXPECT_EQ(capture.lines(), (Lines{"CService::getState -> OpenService failed (1060)\n",
                                      "CService::Start -> OpenService failed (1060)\n"}));
  }
}

TEST(CServiceTest, StartsAndStopsARealService) {
  P<CService> service = P<CService>::adopt(new CService(String(kSpooler)));
  const uint32_t before = service->getState(true, 30000);
  ASSERT_TRUE(before == IWin32Service::kStopped || before == IWin32Service::kRunning)
      << "state " << before << ", error " << service->getLastError();

  ASSERT_TRUE(service->Stop()) << service->getLastError();
  EXPECT_EQ(service->isStopped(), IWin32Service::kYes);
  EXPECT_EQ(service->isRunning(), IWin32Service::kNo);
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_TRUE(service->Stop());
    EXPECT_EQ(capture.lines(), Lines{"CService::getState (Spooler) -> Returned: 1\n"});
  }
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_TRUE(service->Start()) << service->getLastError();
    EXPECT_EQ(capture.lines(), (Lines{"CService::getState (Spooler) -> Returned: 1\n",
                                      "CService::Start (Spooler) -> success\n"}));
  }
  EXPECT_EQ(service->getState(false, 0), IWin32Service::kRunning);
  EXPECT_EQ(service->isRunning(), IWin32Service::kYes);
  EXPECT_EQ(service->isStopped(), IWin32Service::kNo);
  {
    // A running service is not started again, and no line says so.
    testsupport::DebugOutputCapture capture;
    EXPECT_TRUE(service->Start());
    EXPECT_EQ(capture.lines(), Lines{"CService::getState (Spooler) -> Returned: 4\n"});
  }
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_TRUE(service->Stop()) << service->getLastError();
    EXPECT_EQ(capture.lines(), (Lines{"CService::getState (Spooler) -> Returned: 4\n",
                                      "CService::Stop (Spooler) -> success\n"}));
  }
  EXPECT_EQ(service->getState(false, 0), IWin32Service::kStopped);

  if (before == IWin32Service::kRunning) {
    EXPECT_TRUE(service->Start());
  }
}

TEST(CServiceTest, ADependentsWaitHintIsHeldToASaneRange) {
  const struct {
    uint32_t hint;
    uint32_t sleep;
  } cases[] = {{0, 100}, {99, 100}, {2500, 2500}, {10000, 10000}, {3600000, 10000},
               {0xFFFFFFFFu, 10000}};
  for (const auto& c : cases) EXPECT_EQ(CService::dependentSleepMs(c.hint), c.sleep) << c.hint;
}

}  // namespace
}  // namespace ovra::win32
