// A DLL with message windows of its own: the test loads it, makes a window in it,
// unloads it and loads it again, to see that the window class goes with the module.
#include <windows.h>

#include "win32/system/windows/CMessageWindow.h"

namespace {

class CCounter : public ovra::CObject,
                 public virtual ovra::win32::CMessageWindow::IMessageListener {
public:
  void onMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) override {
    if (message == WM_APP) ++count;
  }
  int count = 0;
};

CCounter* counter = nullptr;
ovra::win32::CMessageWindow* window = nullptr;

}  // namespace

extern "C" __declspec(dllexport) HWND probeCreateWindow() {
  counter = new CCounter();
  window = ovra::win32::createMessageWindow().detach();
  window->addMessageListener(counter);
  return window->getWindowHandle();
}

extern "C" __declspec(dllexport) int probeMessageCount() {
  return counter->count;
}

extern "C" __declspec(dllexport) void probeDestroyWindow() {
  window->removeMessageListener(counter);
  window->release();
  counter->release();
}
