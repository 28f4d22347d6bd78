#include "win32/system/windows/CWindowTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/win32/system/MessagePump.h"

namespace ovra::win32 {
namespace {

// A listener that notes the time of each tick and may remove itself or throw.
class CTickListener : public CObject, public virtual CWindowTimer::ITimerListener {
public:
  CTickListener(std::string name, std::vector<std::string>& log)
      : name(std::move(name)), log(log) {}

  void onTimer(CWindowTimer* timer) override {
    log.push_back(name);
    ticks.push_back(testsupport::steadyMilliseconds());
    if (removeItself) timer->removeTimerListener(this);
    if (throwError) throw CError(String("tick failed"), String(String::Null()));
  }

  // The median and the lower quartile of the gaps between ticks (testsupport::tickGapAt).
  ULONGLONG medianGap() const { return testsupport::tickGapAt(ticks, 2); }
  ULONGLONG lowerQuartileGap() const { return testsupport::tickGapAt(ticks, 4); }

  std::string name;
  std::vector<std::string>& log;
  std::vector<ULONGLONG> ticks;
  bool removeItself = false;
  bool throwError = false;
};

P<CTickListener> makeListener(const char* name, std::vector<std::string>& log) {
  return P<CTickListener>::adopt(new CTickListener(name, log));
}

// A message listener of the timer's window, counting what reaches it.
class CMessageCounter : public CObject, public virtual CMessageWindow::IMessageListener {
public:
  void onMessage(UINT message, WPARAM, LPARAM) override { messages.push_back(message); }
  std::vector<UINT> messages;
};

// Ticks far apart, so that only the ticks a test sends itself arrive.
constexpr int32_t kDistant = 600000;

TEST(CWindowTimerTest, TicksAtItsIntervalWhileTheThreadDispatches) {
  std::vector<std::string> log;
  P<CWindowTimer> timer = createWindowTimer(nullptr);
  P<CTickListener> listener = makeListener("l", log);
  timer->addTimerListener(listener.get());
  EXPECT_EQ(timer->getInterval(), 0);
  timer->setInterval(40);
  EXPECT_FALSE(timer->isRunning());
  timer->start();
  EXPECT_TRUE(timer->isRunning());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return listener->ticks.size() >= 9; }, 10000))
      << listener->ticks.size() << " ticks";
  // At the interval asked for, with room for the clock's granularity, and for late ticks
  // on a loaded machine above.
  EXPECT_GE(listener->medianGap(), 30u);
  EXPECT_LT(listener->lowerQuartileGap(), 75u);

  timer->stop();
  EXPECT_FALSE(timer->isRunning());
  const size_t stopped = listener->ticks.size();
  testsupport::pumpFor(200);
  EXPECT_EQ(listener->ticks.size(), stopped);

  timer->start();
  EXPECT_TRUE(testsupport::pumpUntil([&] { return listener->ticks.size() > stopped; }, 10000));
  timer->removeTimerListener(listener.get());
}

// Setting the interval it has, more often than it ticks, leaves a running timer alone:
// were it set again each time, its count would start over and never reach a tick. The
// interval is long, so that a loop held up by a loaded machine lets no tick through
// either.
TEST(CWindowTimerTest, TheIntervalItHasLeavesTheTimerTicking) {
  std::vector<std::string> log;
  P<CWindowTimer> timer = createWindowTimer(nullptr);
  P<CTickListener> listener = makeListener("l", log);
  timer->addTimerListener(listener.get());
  timer->setInterval(300);
  timer->start();
  const ULONGLONG deadline = testsupport::steadyMilliseconds() + 10000;
  while (listener->ticks.size() < 3 && testsupport::steadyMilliseconds() < deadline) {
    testsupport::pumpFor(15);
    timer->setInterval(300);
  }
  EXPECT_GE(listener->ticks.size(), 3u);
  EXPECT_TRUE(timer->isRunning());
  timer->removeTimerListener(listener.get());
}

TEST(CWindowTimerTest, TicksThatPiledUpComeAsOne) {
  std::vector<std::string> log;
  P<CWindowTimer> timer = createWindowTimer(nullptr);
  P<CTickListener> listener = makeListener("l", log);
  timer->addTimerListener(listener.get());
  timer->setInterval(kDistant);
  timer->start();
  for (int i = 0; i < 4; ++i)
    PostMessageW(timer->getWindowHandle(), WM_TIMER, CWindowTimer::kTimerId, 0);
  testsupport::pumpFor(0);
  EXPECT_EQ(listener->ticks.size(), 1u);
  timer->removeTimerListener(listener.get());
}

TEST(CWindowTimerTest, AnIntervalOfZeroOrLessIsRefused) {
  P<CWindowTimer> timer = createWindowTimer(nullptr);
  timer->setInterval(kDistant);
  timer->start();
  for (int32_t bad : {0, -1, -100}) {
    try {
      timer->setInterval(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const CInvalidArgError& e) {
      EXPECT_NE(std::string(e.what()).find("window timer intervals have to be >=0"),
                std::string::npos)
          << bad;
    }
    EXPECT_EQ(timer->getInterval(), kDistant);
    EXPECT_TRUE(timer->isRunning());
  }
  EXPECT_THROW(CWindowTimer(nullptr, -5), CInvalidArgError);
  CWindowTimer preset(nullptr, 25);
  EXPECT_EQ(preset.getInterval(), 25);
  EXPECT_FALSE(preset.isRunning());
}

TEST(CWindowTimerTest, ListenersRunNewestFirstAndMayRemoveThemselves) {
  std::vector<std::string> log;
  P<CWindowTimer> timer = createWindowTimer(nullptr);
  P<CTickListener> a = makeListener("a", log);
  P<CTickListener> b = makeListener("b", log);
  P<CTickListener> c = makeListener("c", log);
  timer->addTimerListener(a.get());
  timer->addTimerListener(b.get());
  timer->addTimerListener(c.get());
  c->removeItself = true;
  timer->setInterval(kDistant);
  timer->start();
  SendMessageW(timer->getWindowHandle(), WM_TIMER, CWindowTimer::kTimerId, 0);
  SendMessageW(timer->getWindowHandle(), WM_TIMER, CWindowTimer::kTimerId, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a", "b", "a"}));
  EXPECT_FALSE(timer->removeTimerListener(c.get()));
  EXPECT_TRUE(timer->removeTimerListener(a.get()));
  EXPECT_TRUE(timer->removeTimerListener(b.get()));
}

TEST(CWindowTimerTest, OtherTimerMessagesAreSwallowed) {
  std::vector<std::string> log;
  P<CWindowTimer> timer = createWindowTimer(nullptr);
  P<CTickListener> listener = makeListener("l", log);
  P<CMessageCounter> counter = P<CMessageCounter>::adopt(new CMessageCounter());
  timer->addTimerListener(listener.get());
  timer->addMessageListener(counter.get());
  HWND window = timer->getWindowHandle();

  // Not running: not even its own identifier fires.
  EXPECT_EQ(SendMessageW(window, WM_TIMER, CWindowTimer::kTimerId, 0), 0);
  timer->setInterval(kDistant);
  timer->start();
  EXPECT_EQ(SendMessageW(window, WM_TIMER, 5, 0), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(counter->messages.empty());

  // Every other message reaches the window's listeners.
  SendMessageW(window, WM_APP, 0, 0);
  EXPECT_EQ(counter->messages, std::vector<UINT>{WM_APP});
  timer->removeTimerListener(listener.get());
  timer->removeMessageListener(counter.get());
}

TEST(CWindowTimerTest, AListenersExceptionStaysInTheTick) {
  std::vector<std::string> log;
  P<CWindowTimer> timer = createWindowTimer(nullptr);
  P<CTickListener> older = makeListener("older", log);
  P<CTickListener> failing = makeListener("failing", log);
  timer->addTimerListener(older.get());
  timer->addTimerListener(failing.get());
  failing->throwError = true;
  timer->setInterval(20);
  timer->start();

  testsupport::DebugOutputCapture capture;
  ASSERT_TRUE(testsupport::pumpUntil([&] { return older->ticks.size() >= 2; }, 10000));
  EXPECT_EQ(failing->ticks.size(), older->ticks.size());
  std::string output;
  for (const std::string& line : capture.lines()) output += line;
  EXPECT_NE(output.find("tick failed"), std::string::npos) << output;
  timer->removeTimerListener(older.get());
  timer->removeTimerListener(failing.get());
}

}  // namespace
}  // namespace ovra::win32
