/*
 * Checks message windows on real window handles: how messages sent or posted to one reach its
 * listeners, and what happens when listeners throw, remove themselves or release the window during
 * a call. A sent message runs the listeners before SendMessageW returns, while a posted one waits
 * until the thread dispatches its queue, so those tests pump before they look. Listeners write
 * into a log owned by the test, and its order is what most checks compare. The rest covers
 * destruction, also after a release on another thread, and the lifetime of the window class, also
 * across two loads of a DLL.
 */
#include "win32/system/windows/CMessageWindow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/CError.h"
#include "core/registry/StartUpGlobals.h"
#include "core/win32/ModuleInstance.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/support/TestLibrary.h"
#include "tests/win32/system/MessagePump.h"
#include "win32/system/windows/CWindowTimer.h"

namespace ovra::win32 {
namespace {

// Messages from WM_APP up are left to applications, so nothing Windows sends by itself is taken
// for a probe.
constexpr UINT kProbe = WM_APP + 7;

// A listener that writes the probe messages it receives into a log, and may throw or
// remove itself while it is called.
class CListener : public CObject, public virtual CMessageWindow::IMessageListener {
public:
  // The log is kept by reference and has to outlive the listener, so the tests declare it first.
  CListener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

  // The entry is written before anything else, so a call is on record even if it then throws. The
  // removal and the release come next, while the window is still in the middle of calling its
  // listeners. If both throw flags are set, the CError is the one thrown.
  void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kProbe) return;
    log.push_back(name + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    if (removeFrom) removeFrom->removeMessageListener(this);
    if (dropOnCall) dropOnCall->reset();
    if (throwError) throw CError(String("listener failed"), String(String::Null()));
    if (throwOther) throw std::runtime_error("not a library error");
  }

  std::string name;
  std::vector<std::string>& log;
  CMessageWindow* removeFrom = nullptr;
  // Points to the test's own reference, so that the listener can let go of the window from inside
  // the call.
  P<CMessageWindow>* dropOnCall = nullptr;
  bool throwError = false;
  bool throwOther = false;
};

P<CListener> makeListener(const char* name, std::vector<std::string>& log) {
  return P<CListener>::adopt(new CListener(name, log));
}

// Dispatches what is queued for this thread.
void pump() {
  // Without a window given, this takes the messages of all windows of the thread, and it returns
  // at once when the queue is empty.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

std::wstring className() {
  // The characters are copied into the wstring before the temporary buffer goes. The copy ends at
  // the terminating zero.
  return static_cast<const wchar_t*>(toWCharString(getMessageWindowClassName())->data());
}

TEST(CMessageWindowTest, TwoWindowsShareTheClassOfThisModule) {
  std::vector<std::string> log;
  P<CMessageWindow> first = createMessageWindow();
  P<CMessageWindow> second = createMessageWindow();
  P<CListener> a = makeListener("a", log);
  P<CListener> b = makeListener("b", log);
  first->addMessageListener(a.get());
  second->addMessageListener(b.get());
  // The window belongs to this thread, so the call goes straight to its window procedure and the
  // log is complete on return.
  SendMessageW(first->getWindowHandle(), kProbe, 1, 2);
  SendMessageW(second->getWindowHandle(), kProbe, 3, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"a 1 2", "b 3 4"}));

  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  // Asked for under this module's handle, as a class is found by its name together with the module
  // that registered it.
  EXPECT_TRUE(GetClassInfoExW(getModuleInstance(), className().c_str(), &info));
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetClassLongPtrW(first->getWindowHandle(), GCLP_HMODULE)),
            getModuleInstance());
  EXPECT_FALSE(IsWindowVisible(first->getWindowHandle()));
  first->removeMessageListener(a.get());
  second->removeMessageListener(b.get());
}

TEST(CMessageWindowTest, ListenersRunNewestFirstAndMayRemoveThemselves) {
  std::vector<std::string> log;
  P<CMessageWindow> window = createMessageWindow();
  P<CListener> a = makeListener("a", log);
  P<CListener> b = makeListener("b", log);
  P<CListener> c = makeListener("c", log);
  window->addMessageListener(a.get());
  window->addMessageListener(b.get());
  window->addMessageListener(c.get());
  // The one in the middle removes itself: in the first round a, which comes after it, must still
  // be called, and in the second only c and a are left.
  b->removeFrom = window.get();
  SendMessageW(window->getWindowHandle(), kProbe, 0, 0);
  SendMessageW(window->getWindowHandle(), kProbe, 1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"c 0 0", "b 0 0", "a 0 0", "c 1 0", "a 1 0"}));
  EXPECT_FALSE(window->removeMessageListener(b.get()));
  EXPECT_TRUE(window->removeMessageListener(a.get()));
  EXPECT_TRUE(window->removeMessageListener(c.get()));
}

TEST(CMessageWindowTest, TheDefaultHandlingRunsForEveryMessage) {
  std::vector<std::string> log;
  P<CMessageWindow> window = createMessageWindow();
  HWND handle = window->getWindowHandle();
  SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
  // The text is stored by Windows' default handling of WM_SETTEXT, so the length shows whether the
  // message got that far, here without a listener and below with one.
  EXPECT_EQ(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0), 3);

  P<CListener> listener = makeListener("l", log);
  window->addMessageListener(listener.get());
  SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abcde"));
  EXPECT_EQ(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0), 5);
  window->removeMessageListener(listener.get());
}

TEST(CMessageWindowTest, PostedMessagesArriveWhenTheThreadDispatches) {
  std::vector<std::string> log;
  P<CMessageWindow> window = createMessageWindow();
  P<CListener> listener = makeListener("l", log);
  window->addMessageListener(listener.get());
  window->postMessage(kProbe, 5, 6);
  // Posting only puts the message in the queue, so nothing may have arrived yet.
  EXPECT_TRUE(log.empty());
  pump();
  EXPECT_EQ(log, std::vector<std::string>{"l 5 6"});
  window->removeMessageListener(listener.get());
}

TEST(CMessageWindowTest, AMessageForADestroyedWindowReachesNoListener) {
  std::vector<std::string> log;
  P<CMessageWindow> window = createMessageWindow();
  HWND handle = window->getWindowHandle();
  P<CListener> listener = makeListener("l", log);
  window->addMessageListener(listener.get());
  window->postMessage(kProbe, 0, 0);
  // The message is still queued when the last reference goes. The pump afterwards shows that it is
  // not delivered to the listener, which was never removed.
  window.reset();
  EXPECT_FALSE(IsWindow(handle));
  pump();
  EXPECT_TRUE(log.empty());
}

TEST(CMessageWindowTest, AListenerMayDropTheLastReferenceToTheWindow) {
  std::vector<std::string> log;
  P<CMessageWindow> window = createMessageWindow();
  HWND handle = window->getWindowHandle();
  P<CListener> listener = makeListener("l", log);
  window->addMessageListener(listener.get());
  // The window object loses its last reference while its own window procedure is running, so the
  // procedure must not touch a freed object once the listener returns.
  listener->dropOnCall = &window;
  // Sent through the saved handle, as the reference is empty by the time the call returns.
  SendMessageW(handle, kProbe, 0, 0);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(window);
  EXPECT_FALSE(IsWindow(handle));
}

// Only a window's own thread can destroy it. Message windows and window timers released
// on another thread leave their windows to this one, which destroys them as it
// dispatches its messages; until then their messages reach no object.
TEST(CMessageWindowTest, WindowsReleasedOnAnotherThreadGoOnTheirOwn) {
  // A thread with windows has an input-method window too, which goes with its last
  // window: one window stays throughout, so that the count changes only by ours.
  P<CMessageWindow> staying = createMessageWindow();
  const int before = testsupport::threadWindowCount();
  std::vector<std::string> log;
  P<CListener> listener = makeListener("l", log);
  std::vector<P<CMessageWindow>> windows;
  for (int i = 0; i < 30; ++i) {
    windows.push_back(createMessageWindow());
    // Each round adds two windows, a message window and a timer whose parent it is, so 30 rounds
    // make the 60 expected below.
    P<CWindowTimer> timer = createWindowTimer(windows.back()->getWindowHandle());
    // Short enough for ticks to come due while the released windows are still waiting to be
    // destroyed.
    timer->setInterval(20);
    timer->start();
    // The round's own reference ends with the loop body, so the vector holds the last one to every
    // window.
    windows.push_back(timer);
  }
  for (const P<CMessageWindow>& window : windows) {
    window->addMessageListener(listener.get());
    window->postMessage(kProbe, 0, 0);
  }
  ASSERT_EQ(testsupport::threadWindowCount(), before + 60);

  // This thread dispatches nothing while it waits in join, so a release that needed an answer from
  // it would hang here. After the join all references are gone, but the windows can still exist.
  std::thread([&windows] { windows.clear(); }).join();
  EXPECT_TRUE(
      testsupport::pumpUntil([&] { return testsupport::threadWindowCount() == before; }, 10000))
      << testsupport::threadWindowCount() - before << " windows left";
  // Each window had a probe queued before its release, so an empty log shows that none of the 60
  // was delivered.
  EXPECT_TRUE(log.empty()) << log.size() << " messages reached released windows";
}

TEST(CMessageWindowTest, NoExceptionLeavesTheWindowProcedure) {
  std::vector<std::string> log;
  P<CMessageWindow> window = createMessageWindow();
  P<CListener> older = makeListener("older", log);
  P<CListener> failing = makeListener("failing", log);
  // Added last and so called first: its exception and that of the next listener must not keep the
  // older ones from their turn.
  P<CListener> foreign = makeListener("foreign", log);
  window->addMessageListener(older.get());
  window->addMessageListener(failing.get());
  window->addMessageListener(foreign.get());
  failing->throwError = true;
  foreign->throwOther = true;

  // Has to exist before the messages go out, since the exceptions are looked for in the debug
  // output.
  testsupport::DebugOutputCapture capture;
  SendMessageW(window->getWindowHandle(), kProbe, 0, 0);
  // The same failure once more through the queue, where the window procedure is called by
  // DispatchMessageW instead of SendMessageW.
  window->postMessage(kProbe, 1, 0);
  pump();
  EXPECT_EQ(log, (std::vector<std::string>{"foreign 0 0", "failing 0 0", "older 0 0", "foreign 1 0",
                                           "failing 1 0", "older 1 0"}));
  std::string output;
  // Joined into one text, so the search does not depend on how the output was split into pieces.
  for (const std::string& line : capture.lines()) output += line;
  EXPECT_NE(output.find("listener failed"), std::string::npos) << output;
  EXPECT_NE(output.find("not a library error"), std::string::npos) << output;
  window->removeMessageListener(older.get());
  window->removeMessageListener(failing.get());
  window->removeMessageListener(foreign.get());
}

TEST(CMessageWindowTest, AWindowThatWindowsRefusesRaisesTheWindowError) {
  try {
    // The number is meant to be no existing window, so Windows refuses it as a parent and the
    // constructor has to throw.
    CMessageWindow window(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4321)));
    FAIL() << "a window with a parent that does not exist";
  } catch (const CError& e) {
    EXPECT_TRUE(e.getDescription() == String("Error creating window."));
    EXPECT_TRUE(e.getTitle() == String("Error"));
  }
}

// The class belongs to the DLL that registers it and goes when the DLL is unloaded, so
// that a reloaded DLL registers it anew with its own window procedure.
TEST(CMessageWindowTest, TheClassOfADllGoesWithTheDll) {
  const std::wstring path = testsupport::besideTestProgram(L"message_window_probe.dll");
  // The second round fails if the first left its class behind, as that class would lead to a
  // window procedure in unloaded code.
  for (int load = 0; load < 2; ++load) {
    testsupport::TestLibrary library(path);
    // This lookup does not add to the DLL's reference count, so it does not keep the DLL loaded
    // past the unload below.
    HMODULE module = GetModuleHandleW(L"message_window_probe.dll");
    ASSERT_NE(module, nullptr);
    HWND window = library.function<HWND (*)()>("probeCreateWindow")();
    ASSERT_NE(window, nullptr) << "load " << load;
    EXPECT_EQ(reinterpret_cast<HMODULE>(GetClassLongPtrW(window, GCLP_HMODULE)), module);
    SendMessageW(window, WM_APP, 0, 0);
    // One in the second round too, as a DLL loaded anew starts with fresh variables.
    EXPECT_EQ(library.function<int (*)()>("probeMessageCount")(), 1) << "load " << load;
    // The window has to go before the DLL: Windows does not unregister a class that still has
    // windows, and the window's procedure lies in the DLL's code.
    library.function<void (*)()>("probeDestroyWindow")();
    library.unload();

    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    // The handle is stale by now and serves only as the value under which the class had been
    // registered.
    EXPECT_FALSE(GetClassInfoExW(module, className().c_str(), &info)) << "load " << load;
  }
}

}  // namespace
}  // namespace ovra::win32
