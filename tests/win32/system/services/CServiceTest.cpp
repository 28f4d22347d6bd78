/*
 * Exercises CService in two ways: against the real service manager, with a missing service and the
 * print spooler, and against an in-memory manager that can show states the real one won't produce
 * on demand. For the second way, standInSvc resets the global scm, loads it with the services of
 * one scenario and hands back a CStandInService, whose function table leads to the standIn
 * functions. Those functions act on scm and log requests and sleeps there, and the tests then
 * compare return values, last errors, debug lines and the log. Since scm is shared, each scenario
 * has to begin with standInSvc, and changes to scm come after it.
 */
#include "win32/system/services/CService.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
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
    // The capture lives in its own block so that the expected list is the complete output of this
    // one call, without lines from the calls below.
    testsupport::DebugOutputCapture capture;
    EXPECT_EQ(service->getState(false, 0), IWin32Service::kUnknownState);
    EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(capture.lines(), Lines{"CService::getState -> OpenService failed (1060)\n"});
  }
  // Unknown is a third answer beside yes and no, so a caller can't read "not running" as "stopped"
  // when the service could not be looked at.
  EXPECT_EQ(service->isRunning(), IWin32Service::kUnknown);
  EXPECT_EQ(service->isStopped(), IWin32Service::kUnknown);
  for (bool start : {true, false}) {
    testsupport::DebugOutputCapture capture;
    // The two expected lines show the path: the state is looked up first, and its failure does not
    // end the call, which goes on to open the service itself and fails there again with 1060.
    EXPECT_FALSE(start ? service->Start() : service->Stop());
    EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST));
    // Stopping reports the same opening line as starting.
    EXPECT_EQ(capture.lines(), (Lines{"CService::getState -> OpenService failed (1060)\n",
                                      "CService::Start -> OpenService failed (1060)\n"}));
  }
}

TEST(CServiceTest, StartsAndStopsARealService) {
  P<CService> service = P<CService>::adopt(new CService(String(kSpooler)));
  // Waits up to 30 seconds for a pending state to settle, and keeps the result so that the end of
  // the test can put the spooler back as it was found.
  const uint32_t before = service->getState(true, 30000);
  // An assertion, not an expectation: from a paused, pending or unknown state the steps below
  // would have no defined starting point.
  ASSERT_TRUE(before == IWin32Service::kStopped || before == IWin32Service::kRunning)
      << "state " << before << ", error " << service->getLastError();

  // Works from either starting state, because Stop also succeeds on a service that is already
  // stopped. From here on the state is known.
  ASSERT_TRUE(service->Stop()) << service->getLastError();
  EXPECT_EQ(service->isStopped(), IWin32Service::kYes);
  EXPECT_EQ(service->isRunning(), IWin32Service::kNo);
  {
    testsupport::DebugOutputCapture capture;
    // Stopping a stopped service is a success without any request. Only the state line appears,
    // where 1 is SERVICE_STOPPED, and no "success" line follows.
    EXPECT_TRUE(service->Stop());
    EXPECT_EQ(capture.lines(), Lines{"CService::getState (Spooler) -> Returned: 1\n"});
  }
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_TRUE(service->Start()) << service->getLastError();
    // Start looks at the state first, so the line still reports 1, the state before the start; the
    // start itself adds the second line.
    EXPECT_EQ(capture.lines(), (Lines{"CService::getState (Spooler) -> Returned: 1\n",
                                      "CService::Start (Spooler) -> success\n"}));
  }
  // Asked without waiting: Start has to return only once the service runs, so a single look must
  // already find it running and not start pending.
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

  // The test leaves the spooler stopped, so it is started again only if it was running at the
  // beginning.
  if (before == IWin32Service::kRunning) {
    EXPECT_TRUE(service->Start());
  }
}

// The table covers both edges: 99 is raised to 100, 2500 passes unchanged, 10000 is the highest
// value kept, and an hour is cut to 10000. The last row matters most, since 0xFFFFFFFF is INFINITE
// to the Windows Sleep and would never return.
TEST(CServiceTest, ADependentsWaitHintIsHeldToASaneRange) {
  const struct {
    uint32_t hint;
    uint32_t sleep;
  } cases[] = {{0, 100},       {99, 100},        {2500, 2500},
               {10000, 10000}, {3600000, 10000}, {0xFFFFFFFFu, 10000}};
  for (const auto& c : cases) EXPECT_EQ(CService::dependentSleepMs(c.hint), c.sleep) << c.hint;
}

// A stand-in service control manager over a few services, for what Wine's cannot show
// (paused services, dependents, services that stay pending), on a clock of its own that
// only the stand-in sleep moves, so that waits of many seconds take none.
struct StandInService {
  DWORD state = SERVICE_STOPPED;
  // In milliseconds, handed out unchanged with each status; CService works out its sleeps from it.
  DWORD waitHint = 0;
  // Status queries after a start or stop (or from the start, when `state` is pending)
  // until the state settles: 1 settles at the first query, -1 never.
  int queriesToSettle = 1;
  DWORD startError = 0;  // StartServiceW fails with it
  DWORD stopError = 0;   // a stop request fails with it
  DWORD queryError = 0;  // QueryServiceStatusEx fails with it
  std::vector<std::wstring> dependents;

  // The state that `state` turns into when queriesLeft reaches 0. It has no effect while
  // queriesLeft is 0 or negative.
  DWORD settlesTo = 0;
  int queriesLeft = 0;
};

// Everything the standIn functions know. It is a global because they are plain function pointers
// with the Windows signatures, which leave no room for a context argument.
struct StandInManager {
  std::map<std::wstring, StandInService> services;
  // When not 0, opening the manager fails with this error.
  DWORD managerError = 0;
  // Handles are added when opened and erased when closed, so an empty map at the end of a test
  // proves that nothing leaked.
  std::map<SC_HANDLE, std::wstring> open;  // L"" for a manager handle
  uintptr_t nextHandle = 0x100;
  // The tick count in milliseconds. It wraps at 32 bits as the Windows one does.
  DWORD now = 0;
  std::vector<DWORD> sleeps;
  std::vector<std::wstring> requests;  // "open <name> <access>", "start <name>", "stop <name>"
} scm;

// A service that is in `state` and settles to `settlesTo` after `queries` status queries.
StandInService pendingService(DWORD state, DWORD settlesTo, int queries, DWORD waitHint) {
  StandInService service;
  service.state = state;
  service.settlesTo = settlesTo;
  service.queriesLeft = queries;
  service.waitHint = waitHint;
  return service;
}

// Handle values count up and are not reused until scm is reset, so closing or using a handle after
// its close is noticed instead of hitting a newer one.
SC_HANDLE newHandle(const std::wstring& name) {
  SC_HANDLE handle = reinterpret_cast<SC_HANDLE>(scm.nextHandle++);
  scm.open[handle] = name;
  return handle;
}

// Finds the service behind a handle. A manager handle, whose name is empty, or a closed one fails
// the test here; the null result then lets the caller answer ERROR_INVALID_HANDLE instead of
// crashing the run.
StandInService* serviceOf(SC_HANDLE handle) {
  const auto open = scm.open.find(handle);
  EXPECT_TRUE(open != scm.open.end() && !open->second.empty()) << "not an open service";
  if (open == scm.open.end()) return nullptr;
  const auto service = scm.services.find(open->second);
  return service == scm.services.end() ? nullptr : &service->second;
}

BOOL failWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Begins a start or stop that later status queries complete. The count is copied from
// queriesToSettle, so a service that is stopped and then started takes the same number of queries
// each time.
void makePending(StandInService& service, DWORD pending, DWORD settled) {
  service.state = pending;
  service.settlesTo = settled;
  service.queriesLeft = service.queriesToSettle;
}

SC_HANDLE WINAPI standInOpenManager(LPCWSTR machine, LPCWSTR database, DWORD access) {
  EXPECT_EQ(machine, nullptr);
  EXPECT_EQ(database, nullptr);
  // Logged before the error check, so a refused attempt is in the log too. The access mask is
  // written in decimal.
  scm.requests.push_back(L"manager " + std::to_wstring(access));
  if (scm.managerError) {
    SetLastError(scm.managerError);
    return nullptr;
  }
  return newHandle(L"");
}

SC_HANDLE WINAPI standInOpenService(SC_HANDLE manager, LPCWSTR name, DWORD access) {
  EXPECT_TRUE(scm.open.count(manager) && scm.open[manager].empty()) << "not an open manager";
  scm.requests.push_back(L"open " + std::wstring(name) + L" " + std::to_wstring(access));
  if (!scm.services.count(name)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return newHandle(name);
}

BOOL WINAPI standInStartService(SC_HANDLE handle, DWORD argumentCount, LPCWSTR* arguments) {
  EXPECT_EQ(argumentCount, 0u);
  EXPECT_EQ(arguments, nullptr);
  StandInService* service = serviceOf(handle);
  scm.requests.push_back(L"start " + scm.open[handle]);
  if (!service) return failWith(ERROR_INVALID_HANDLE);
  // The planned error comes before the state check, so a test can make a start fail whatever state
  // the service is in.
  if (service->startError) return failWith(service->startError);
  if (service->state != SERVICE_STOPPED) return failWith(ERROR_SERVICE_ALREADY_RUNNING);
  makePending(*service, SERVICE_START_PENDING, SERVICE_RUNNING);
  return TRUE;
}

BOOL WINAPI standInControlService(SC_HANDLE handle, DWORD control, LPSERVICE_STATUS status) {
  EXPECT_EQ(control, static_cast<DWORD>(SERVICE_CONTROL_STOP));
  StandInService* service = serviceOf(handle);
  scm.requests.push_back(L"stop " + scm.open[handle]);
  if (!service) return failWith(ERROR_INVALID_HANDLE);
  if (service->stopError) return failWith(service->stopError);
  // Mirrors the Windows rule that a dependent in any state but stopped blocks the stop, pending
  // ones included. A dependent missing from the map is created here with the default state,
  // stopped, and so does not block.
  for (const std::wstring& dependent : service->dependents) {
    if (scm.services[dependent].state != SERVICE_STOPPED)
      return failWith(ERROR_DEPENDENT_SERVICES_RUNNING);
  }
  if (service->state == SERVICE_STOPPED) return failWith(ERROR_SERVICE_NOT_ACTIVE);
  makePending(*service, SERVICE_STOP_PENDING, SERVICE_STOPPED);
  *status = SERVICE_STATUS{};
  status->dwCurrentState = service->state;
  status->dwWaitHint = service->waitHint;
  return TRUE;
}

BOOL WINAPI standInQueryStatus(SC_HANDLE handle, SC_STATUS_TYPE level, LPBYTE buffer, DWORD size,
                               LPDWORD needed) {
  EXPECT_EQ(level, SC_STATUS_PROCESS_INFO);
  StandInService* service = serviceOf(handle);
  if (!service) return failWith(ERROR_INVALID_HANDLE);
  if (service->queryError) return failWith(service->queryError);
  *needed = sizeof(SERVICE_STATUS_PROCESS);
  if (size < sizeof(SERVICE_STATUS_PROCESS)) return failWith(ERROR_INSUFFICIENT_BUFFER);
  // The query that brings the count to 0 already reports the settled state. With a count of 2, the
  // first query answers pending and the second settled; a count of -1 fails the first test and
  // stays pending for good.
  if (service->queriesLeft > 0 && --service->queriesLeft == 0) service->state = service->settlesTo;
  SERVICE_STATUS_PROCESS status = {};
  status.dwCurrentState = service->state;
  status.dwWaitHint = service->waitHint;
  std::memcpy(buffer, &status, sizeof(status));
  return TRUE;
}

// The dependents that do not stand stopped, their names after the records, as Windows
// packs them.
BOOL WINAPI standInEnumDependents(SC_HANDLE handle, DWORD states, LPENUM_SERVICE_STATUSW out,
                                  DWORD size, LPDWORD needed, LPDWORD returned) {
  EXPECT_EQ(states, static_cast<DWORD>(SERVICE_ACTIVE));
  StandInService* service = serviceOf(handle);
  if (!service) return failWith(ERROR_INVALID_HANDLE);
  std::vector<std::wstring> active;
  for (const std::wstring& dependent : service->dependents) {
    if (scm.services[dependent].state != SERVICE_STOPPED) active.push_back(dependent);
  }
  // The size is that of the records plus each name with its terminator. For DepA and DepB that is
  // two records and 2 * 5 characters, 20 bytes with the 2-byte wchar_t of Windows.
  DWORD bytes = static_cast<DWORD>(active.size() * sizeof(ENUM_SERVICE_STATUSW));
  for (const std::wstring& name : active) bytes += (name.size() + 1) * sizeof(wchar_t);
  *needed = bytes;
  *returned = 0;
  // Supports the usual two calls: one with too small a buffer learns the size from `needed`, the
  // next gets the data. With no active dependents the size is 0, so even an empty buffer succeeds
  // at once.
  if (size < bytes) return failWith(ERROR_MORE_DATA);
  auto* names = reinterpret_cast<wchar_t*>(out + active.size());
  for (const std::wstring& name : active) {
    ENUM_SERVICE_STATUSW& record = out[(*returned)++];
    // wstring::copy writes no terminator, so the next line adds it; the size computed above has
    // room for it.
    name.copy(names, name.size());
    names[name.size()] = L'\0';
    record.lpServiceName = names;
    record.lpDisplayName = names;
    record.ServiceStatus.dwCurrentState = scm.services[name].state;
    names += name.size() + 1;
  }
  return TRUE;
}

BOOL WINAPI standInClose(SC_HANDLE handle) {
  EXPECT_EQ(scm.open.erase(handle), 1u) << "closed twice or never opened";
  return TRUE;
}

DWORD WINAPI standInTickCount() {
  return scm.now;
}

// Moves the clock instead of waiting. Without this step a wait on a service that never settles
// would loop forever, since the tick count would stand still.
void WINAPI standInSleep(DWORD milliseconds) {
  scm.sleeps.push_back(milliseconds);
  scm.now += milliseconds;
}

class CStandInService : public CService {
public:
  // standIns is static because it runs to build the argument of the base constructor, before this
  // object exists.
  explicit CStandInService(const wchar_t* name) : CService(String(name), standIns()) {}

private:
  static Functions standIns() {
    Functions functions;
    functions.openManager = &standInOpenManager;
    functions.openService = &standInOpenService;
    functions.startService = &standInStartService;
    functions.controlService = &standInControlService;
    functions.queryStatus = &standInQueryStatus;
    functions.enumDependents = &standInEnumDependents;
    functions.closeHandle = &standInClose;
    functions.tickCount = &standInTickCount;
    functions.sleep = &standInSleep;
    return functions;
  }
};

// A new stand-in manager over the services, its clock at a point where the tick count
// is about to wrap; and a service object for "Svc".
P<CStandInService> standInSvc(const std::map<std::wstring, StandInService>& services) {
  // Clears the log, the clock, the planned errors and the open handles, so checks on an earlier
  // scenario must be finished before this call.
  scm = StandInManager();
  scm.services = services;
  // The wrap is 4096 ms away, so a wait polled every 1000 ms crosses it in its fifth sleep.
  // Elapsed time must therefore come from an unsigned difference; comparing against a precomputed
  // end time would go wrong here.
  scm.now = 0xFFFFF000u;
  return P<CStandInService>::adopt(new CStandInService(L"Svc"));
}

// The start and stop requests, in their order.
std::vector<std::wstring> controls() {
  std::vector<std::wstring> result;
  for (const std::wstring& request : scm.requests) {
    // rfind with position 0 can match only at the front, which makes it a prefix test. The
    // "manager" and "open" entries are left out this way.
    if (request.rfind(L"start ", 0) == 0 || request.rfind(L"stop ", 0) == 0)
      result.push_back(request);
  }
  return result;
}

TEST(CServiceTest, StartingAPausedServiceStopsItFirst) {
  StandInService paused;
  paused.state = SERVICE_PAUSED;
  // The first query after each request still sees the pending state and the second sees it
  // settled, which gives one sleep for the stop and one for the start.
  paused.queriesToSettle = 2;
  P<CStandInService> service = standInSvc({{L"Svc", paused}});
  testsupport::DebugOutputCapture capture;
  EXPECT_TRUE(service->Start()) << service->getLastError();
  // State 7 is SERVICE_PAUSED. It is reported twice because Start looks at the state and then
  // calls on the stop, which looks again for itself.
  EXPECT_EQ(capture.lines(),
            (Lines{"CService::getState (Svc) -> Returned: 7\n",
                   "CService::getState (Svc) -> Returned: 7\n", "CService::Stop (Svc) -> success\n",
                   "CService::Start (Svc) -> success\n"}));
  EXPECT_EQ(controls(), (std::vector<std::wstring>{L"stop Svc", L"start Svc"}));
  EXPECT_EQ(scm.services[L"Svc"].state, static_cast<DWORD>(SERVICE_RUNNING));
  // Each pending state took one poll, of at least a second.
  EXPECT_EQ(scm.sleeps, (std::vector<DWORD>{1000, 1000}));
  EXPECT_EQ(service->getLastError(), 0u);
  EXPECT_TRUE(scm.open.empty()) << scm.open.size() << " handles left open";
}

// Polls sleep a tenth of the service's wait hint, 1 to 10 seconds, up to the limit (at
// least a second); a wait that runs out answers the last state and records the timeout.
TEST(CServiceTest, PendingStatesAreWaitedThroughUpToTheLimit) {
  const struct {
    DWORD waitHint;
    DWORD poll;
  } polls[] = {{0, 1000}, {25000, 2500}, {500000, 10000}};
  for (const auto& c : polls) {
    P<CStandInService> service = standInSvc(
        {{L"Svc", pendingService(SERVICE_START_PENDING, SERVICE_RUNNING, 4, c.waitHint)}});
    // Without waiting, the call makes one query and returns the pending state. That uses up one of
    // the 4 queries; the waiting call below needs the other 3, with a sleep between them, hence
    // two sleeps.
    EXPECT_EQ(service->getState(false, 30000), IWin32Service::kStartPending) << c.waitHint;
    EXPECT_TRUE(scm.sleeps.empty());
    EXPECT_EQ(service->getState(true, 30000), IWin32Service::kRunning) << c.waitHint;
    EXPECT_EQ(scm.sleeps, std::vector<DWORD>(2, c.poll)) << c.waitHint;
    EXPECT_EQ(service->getLastError(), 0u);
  }

  const struct {
    uint32_t limit;
    DWORD waitHint;
    std::vector<DWORD> sleeps;
  } limits[] = {
      {10, 0, {1000, 1000}}, {5000, 40000, {4000, 4000}}, {30000, 0, std::vector<DWORD>(31, 1000)}};
  // The wait ends only once the elapsed time is past the limit, not when it equals it. A limit of
  // 10 is raised to 1000, so 1000 ms is not yet over and a second sleep follows; 5000 with polls
  // of 4000 ends at 8000; 30000 takes 31 sleeps of 1000.
  for (const auto& c : limits) {
    P<CStandInService> service = standInSvc(
        {{L"Svc", pendingService(SERVICE_STOP_PENDING, SERVICE_STOPPED, -1, c.waitHint)}});
    testsupport::DebugOutputCapture capture;
    EXPECT_EQ(service->getState(true, c.limit), IWin32Service::kStopPending) << c.limit;
    EXPECT_EQ(scm.sleeps, c.sleeps) << c.limit;
    EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_SERVICE_REQUEST_TIMEOUT));
    EXPECT_EQ(capture.lines(),
              (Lines{"CService::GetRealServiceState -> QueryServiceStatusEx timed out (1053)\n",
                     "CService::getState (Svc) -> Returned: 3\n"}));
    EXPECT_TRUE(scm.open.empty());
  }
}

TEST(CServiceTest, AServiceStillStartingIsNotStartedAgain) {
  P<CStandInService> service =
      standInSvc({{L"Svc", pendingService(SERVICE_START_PENDING, SERVICE_RUNNING, -1, 0)}});
  testsupport::DebugOutputCapture capture;
  EXPECT_FALSE(service->Start());
  // The start reports that the service is already running, not the timeout of a wait, although
  // this service never leaves its pending state.
  EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_SERVICE_ALREADY_RUNNING));
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines().back(), "CService::Start (Svc) -> service already running\n");
  EXPECT_TRUE(controls().empty());
  EXPECT_TRUE(scm.open.empty());
}

// Windows refuses to stop a service while services that depend on it run.
TEST(CServiceTest, StoppingStopsTheRunningDependentsFirst) {
  StandInService svc;
  svc.state = SERVICE_RUNNING;
  // DepC is listed but stopped, so it must not appear among the stop requests below.
  svc.dependents = {L"DepA", L"DepB", L"DepC"};
  StandInService quick;
  quick.state = SERVICE_RUNNING;
  quick.waitHint = 50;
  StandInService slow = quick;
  slow.waitHint = 3600000;
  StandInService stopped;
  const std::map<std::wstring, StandInService> services = {
      {L"Svc", svc}, {L"DepA", quick}, {L"DepB", slow}, {L"DepC", stopped}};

  P<CStandInService> service = standInSvc(services);
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_TRUE(service->Stop()) << service->getLastError();
    EXPECT_EQ(capture.lines(), (Lines{"CService::getState (Svc) -> Returned: 4\n",
                                      "CService::Stop (Svc) -> success\n"}));
  }
  EXPECT_EQ(controls(), (std::vector<std::wstring>{L"stop DepA", L"stop DepB", L"stop Svc"}));
  const std::wstring stopAndQuery = std::to_wstring(SERVICE_STOP | SERVICE_QUERY_STATUS);
  // Each dependent is opened exactly once, with just the rights to stop and query it. Asking for
  // more could be refused to an account that may do only these two.
  for (const wchar_t* dependent : {L"DepA", L"DepB"}) {
    EXPECT_EQ(std::count(scm.requests.begin(), scm.requests.end(),
                         L"open " + std::wstring(dependent) + L" " + stopAndQuery),
              1)
        << dependent;
  }
  // A dependent's wait follows its hint, held to 100 ms .. 10 s.
  EXPECT_EQ(scm.sleeps, (std::vector<DWORD>{100, 10000}));
  // The sleeps above also show the order of a dependent's wait: it sleeps before its first query,
  // since both dependents would settle at that query. The main service adds no sleep because its
  // first query already finds it stopped.
  EXPECT_TRUE(scm.open.empty());

  // A dependent that refuses ends the round, and the service then refuses too.
  std::map<std::wstring, StandInService> refusing = services;
  // DepA stays running, so DepB is never asked, and the request to Svc fails with 1051. That error
  // is the one the caller gets, not the access error of DepA.
  refusing[L"DepA"].stopError = ERROR_ACCESS_DENIED;
  service = standInSvc(refusing);
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_FALSE(service->Stop());
    EXPECT_EQ(capture.lines(), (Lines{"CService::getState (Svc) -> Returned: 4\n",
                                      "CService::Stop (Svc) -> can not stop (1051)\n"}));
  }
  EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_DEPENDENT_SERVICES_RUNNING));
  EXPECT_EQ(controls(), (std::vector<std::wstring>{L"stop DepA", L"stop Svc"}));
  EXPECT_TRUE(scm.open.empty());
}

TEST(CServiceTest, EachFailureIsALineAndAnErrorCode) {
  StandInService running;
  running.state = SERVICE_RUNNING;
  StandInService stopped;
  struct Case {
    const char* what;
    StandInService service;
    std::function<void(StandInService&)> change;
    bool start;  // else stop
    uint32_t error;
    std::string lastLine;
  };
  // The numbers in the lines are the Windows codes, 1058 for a disabled service and 5 for denied
  // access. The two timeouts carry no number in their line, so the last error is the only place to
  // read it.
  const Case cases[] = {
      {"start refused", stopped, [](StandInService& s) { s.startError = ERROR_SERVICE_DISABLED; },
       true, ERROR_SERVICE_DISABLED, "CService::Start (Svc) -> can not start (1058)\n"},
      {"start never ends", stopped, [](StandInService& s) { s.queriesToSettle = -1; }, true,
       ERROR_SERVICE_REQUEST_TIMEOUT, "CService::Start (Svc) -> start wait timeout\n"},
      {"stop refused", running, [](StandInService& s) { s.stopError = ERROR_ACCESS_DENIED; }, false,
       ERROR_ACCESS_DENIED, "CService::Stop (Svc) -> can not stop (5)\n"},
      {"stop never ends", running, [](StandInService& s) { s.queriesToSettle = -1; }, false,
       ERROR_SERVICE_REQUEST_TIMEOUT, "CService::Stop (Svc) -> stop wait timeout\n"},
  };
  for (const Case& c : cases) {
    // Works on a copy, so that the planned failure stays out of the constant table.
    StandInService changed = c.service;
    c.change(changed);
    P<CStandInService> service = standInSvc({{L"Svc", changed}});
    testsupport::DebugOutputCapture capture;
    EXPECT_FALSE(c.start ? service->Start() : service->Stop()) << c.what;
    EXPECT_EQ(service->getLastError(), c.error) << c.what;
    ASSERT_FALSE(capture.lines().empty()) << c.what;
    EXPECT_EQ(capture.lines().back(), c.lastLine) << c.what;
    EXPECT_TRUE(scm.open.empty()) << c.what;
  }

  // A status that cannot be read is the unknown state.
  StandInService unreadable = running;
  unreadable.queryError = ERROR_ACCESS_DENIED;
  P<CStandInService> service = standInSvc({{L"Svc", unreadable}});
  {
    testsupport::DebugOutputCapture capture;
    EXPECT_EQ(service->getState(true, 30000), IWin32Service::kUnknownState);
    EXPECT_EQ(service->isRunning(), IWin32Service::kUnknown);
    EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    // isRunning may add lines of its own, so only the first two, from getState, are compared. The
    // assertion guards the indexing.
    ASSERT_GE(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0],
              "CService::GetRealServiceState -> QueryServiceStatusEx failed (5)\n");
    EXPECT_EQ(capture.lines()[1], "CService::getState (Svc) -> Returned: 0\n");
  }

  // A manager that cannot be opened, for a query and for a start.
  service = standInSvc({{L"Svc", running}});
  // Has to follow standInSvc, which replaces scm and would clear the error.
  scm.managerError = ERROR_ACCESS_DENIED;
  testsupport::DebugOutputCapture capture;
  EXPECT_EQ(service->getState(true, 30000), IWin32Service::kUnknownState);
  EXPECT_FALSE(service->Start());
  EXPECT_EQ(service->getLastError(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  // The first line belongs to the query and the other two to Start, which looks up the state, gets
  // unknown, and still tries to open the manager itself.
  EXPECT_EQ(capture.lines(), (Lines{"CService::getState -> OpenSCManager failed (5)\n",
                                    "CService::getState -> OpenSCManager failed (5)\n",
                                    "CService::Start -> OpenSCManager failed (5)\n"}));
  EXPECT_TRUE(scm.open.empty());
}

}  // namespace
}  // namespace ovra::win32
