#include "win32/filesystem/CFileSystem.h"

#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/object/CObject.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/support/LifeCounter.h"
#include "tests/support/StringConversions.h"
#include "win32/filesystem/CFileSystemManager.h"
#include "win32/filesystem/IFileSystemVolumeListener.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

BOOL CALLBACK collectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

std::vector<HWND> threadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), &collectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// What every listener heard, in order: its name, "+" or "-", the root's URI.
std::vector<std::wstring> heard;

class CVolumeListener : public CObject, public virtual IFileSystemVolumeListener {
public:
  CVolumeListener(const wchar_t* name, testsupport::LifeCounter* lives = nullptr)
      : name(name), life(lives) {}

  void onVolumeAdded(IFileSystem* fileSystem, const IURI* root) override {
    hear(L"+", fileSystem, root);
  }
  void onVolumeRemoved(IFileSystem* fileSystem, const IURI* root) override {
    hear(L"-", fileSystem, root);
  }

  IFileSystem* reporter = nullptr;
  bool throws = false;

private:
  void hear(const wchar_t* what, IFileSystem* fileSystem, const IURI* root) {
    String text;
    heard.push_back(name + L" " + what + L" " + wide(root->toString(text)));
    reporter = fileSystem;
    if (throws) throw CError(String("listener"), String("t"));
  }

  std::wstring name;
  testsupport::LifeCounter::Life life;
};

// A Windows file system and the hidden window that its first listener made.
class CFileSystemVolumeEventsTest : public ::testing::Test {
protected:
  void SetUp() override { heard.clear(); }

  // Adds the listener frail and finds the window that the first one makes.
  void listen(CVolumeListener* listener) {
    const std::vector<HWND> before = threadWindows();
    files->addVolumeListener(PFrail<IFileSystemVolumeListener>(listener, false));
    findWindow(before);
  }

  // The new message window among the thread's windows (Wine adds one of its own for
  // input methods with a thread's first window).
  void findWindow(const std::vector<HWND>& before) {
    for (HWND each : threadWindows()) {
      wchar_t name[64] = {};
      GetClassNameW(each, name, 63);
      if (std::wstring(name) != L"ovra.win32.CMessageWindow.WindowClass") continue;
      if (std::find(before.begin(), before.end(), each) == before.end()) window = each;
    }
  }

  // What Windows sends when volumes arrive or go: one message for a mask of drives.
  void send(WPARAM event, DWORD units, DWORD deviceType = DBT_DEVTYP_VOLUME) {
    ASSERT_NE(window, nullptr);
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = deviceType;
    volume.dbcv_unitmask = units;
    SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
  }

  static constexpr DWORD kDrivesCAndE = (1u << 2) | (1u << 4);

  P<CFileSystem> files = CFileSystem::create();
  HWND window = nullptr;
};

TEST_F(CFileSystemVolumeEventsTest, ArrivalsAndRemovalsReachTheListenersNewestFirst) {
  P<CVolumeListener> older = P<CVolumeListener>::adopt(new CVolumeListener(L"L1"));
  P<CVolumeListener> newer = P<CVolumeListener>::adopt(new CVolumeListener(L"L2"));
  const std::vector<HWND> before = threadWindows();
  EXPECT_TRUE(before == threadWindows());
  listen(older.get());
  ASSERT_NE(window, nullptr);
  const HWND first = window;
  listen(newer.get());
  EXPECT_EQ(window, first);  // one window for all listeners

  send(DBT_DEVICEARRIVAL, kDrivesCAndE);
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"L2 + file:///C:/", L"L1 + file:///C:/",
                                              L"L2 + file:///E:/", L"L1 + file:///E:/"}));
  EXPECT_EQ(newer->reporter, static_cast<IFileSystem*>(files.get()));
  heard.clear();
  send(DBT_DEVICEREMOVECOMPLETE, 1u << 25);
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"L2 - file:///Z:/", L"L1 - file:///Z:/"}));

  // Queries, pending removals, other devices and other messages tell no one.
  heard.clear();
  send(DBT_DEVICEREMOVEPENDING, kDrivesCAndE);
  send(DBT_DEVICEQUERYREMOVE, kDrivesCAndE);
  send(DBT_DEVNODES_CHANGED, kDrivesCAndE);
  send(DBT_DEVICEARRIVAL, kDrivesCAndE, DBT_DEVTYP_PORT);
  send(DBT_DEVICEARRIVAL, 0);
  SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  EXPECT_TRUE(heard.empty());

  files->removeVolumeListener(newer.get());
  files->removeVolumeListener(older.get());
  files->removeVolumeListener(older.get());
  // The window stays, and tells no one.
  EXPECT_TRUE(IsWindow(first));
  send(DBT_DEVICEARRIVAL, kDrivesCAndE);
  EXPECT_TRUE(heard.empty());

  files.reset();
  EXPECT_FALSE(IsWindow(first));
}

TEST_F(CFileSystemVolumeEventsTest, ACountedListenerLivesWhileItIsRegistered) {
  testsupport::LifeCounter lives;
  const std::vector<HWND> before = threadWindows();
  {
    P<CVolumeListener> listener = P<CVolumeListener>::adopt(new CVolumeListener(L"L", &lives));
    files->addVolumeListener(P<IFileSystemVolumeListener>(listener));
  }
  findWindow(before);
  EXPECT_EQ(lives.destroyed(), 0);
  send(DBT_DEVICEARRIVAL, 1u << 3);
  EXPECT_EQ(heard, std::vector<std::wstring>{L"L + file:///D:/"});
  files.reset();
  EXPECT_EQ(lives.destroyed(), 1);
}

// The exception goes no further than the window; the older listeners and the remaining
// drives of that message are not told.
TEST_F(CFileSystemVolumeEventsTest, AListenerThatThrowsEndsTheWalk) {
  P<CVolumeListener> older = P<CVolumeListener>::adopt(new CVolumeListener(L"L1"));
  P<CVolumeListener> newer = P<CVolumeListener>::adopt(new CVolumeListener(L"L2"));
  listen(older.get());
  listen(newer.get());
  newer->throws = true;
  {
    testsupport::DebugOutputCapture capture;
    send(DBT_DEVICEARRIVAL, kDrivesCAndE);
    EXPECT_FALSE(capture.lines().empty());
  }
  EXPECT_EQ(heard, std::vector<std::wstring>{L"L2 + file:///C:/"});
  files->removeVolumeListener(newer.get());
  files->removeVolumeListener(older.get());
}

TEST_F(CFileSystemVolumeEventsTest, TheManagerRelaysItsFileSystemsEvents) {
  P<CFileSystemManager> manager = CFileSystemManager::create();
  manager->addFileSystem(files.get());
  P<CVolumeListener> listener = P<CVolumeListener>::adopt(new CVolumeListener(L"L"));
  const std::vector<HWND> before = threadWindows();
  manager->addVolumeListener(PFrail<IFileSystemVolumeListener>(listener.get(), false));
  findWindow(before);
  send(DBT_DEVICEARRIVAL, kDrivesCAndE);
  send(DBT_DEVICEREMOVECOMPLETE, 1u << 4);
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"L + file:///C:/", L"L + file:///E:/",
                                              L"L - file:///E:/"}));
  EXPECT_EQ(listener->reporter, static_cast<IFileSystem*>(manager.get()));
  manager->removeVolumeListener(listener.get());
  heard.clear();
  send(DBT_DEVICEARRIVAL, kDrivesCAndE);
  EXPECT_TRUE(heard.empty());
}

TEST_F(CFileSystemVolumeEventsTest, NotifyingAnEmptyPathTellsNoOne) {
  P<CVolumeListener> listener = P<CVolumeListener>::adopt(new CVolumeListener(L"L"));
  listen(listener.get());
  EXPECT_FALSE(files->notifyVolumeListeners(String(L""), true));
  EXPECT_FALSE(files->notifyVolumeListeners(String(String::Null()), false));
  EXPECT_TRUE(files->notifyVolumeListeners(String(L"\\\\server\\share\\"), true));
  EXPECT_EQ(heard, std::vector<std::wstring>{L"L + file://server/share/"});
  files->removeVolumeListener(listener.get());
}

}  // namespace
}  // namespace ovra::win32
