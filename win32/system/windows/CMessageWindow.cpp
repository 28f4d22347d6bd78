#include "win32/system/windows/CMessageWindow.h"

#include "core/errors/CError.h"
#include "core/errors/localize.h"
#include "core/registry/StartUpGlobals.h"
#include "core/win32/ModuleInstance.h"
#include "win32/system/reportCallbackException.h"

namespace ovra::win32 {

CMessageWindow::CMessageWindow(HWND parent) : window(nullptr) {
  const String name = toWCharString(getMessageWindowClassName());
  const wchar_t* className = static_cast<const wchar_t*>(name->data());
  registerWindowClass(className);
  window = CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 0, 0, parent, nullptr,
                           getModuleInstance(), nullptr);
  if (!window) {
    throw CError(
        localize(String("ovra.gui.win32.CreateWindowError"), String("Error creating window.")),
        String(String::Null()));
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CMessageWindow::~CMessageWindow() {
  if (window) {
    // From here on the window's messages go to the default handling.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
      DestroyWindow(window);
    } else {
      // Only the window's own thread can destroy it: it does when it dispatches the
      // close request, whose default handling destroys the window. A thread that has
      // ended took its windows along, and the request goes nowhere.
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
    window = nullptr;
  }
}

void CMessageWindow::addMessageListener(IMessageListener* listener) {
  listeners.addFrail(listener);
}

bool CMessageWindow::removeMessageListener(IMessageListener* listener) {
  return listeners.remove(listener);
}

void CMessageWindow::postMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageW(window, message, wParam, lParam);
}

LRESULT CMessageWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = listeners.size() - 1; i >= 0; --i) {
    if (i >= listeners.size()) continue;
    // getAt hands out a reference, which the pointer takes over.
    P<IMessageListener> listener = P<IMessageListener>::adopt(listeners.getAt(i).object);
    if (!listener) continue;
    try {
      listener->onMessage(message, wParam, lParam);
    } catch (...) {
      reportCallbackException(L"a message listener");
    }
  }
  return CallWindowProcW(DefWindowProcW, window, message, wParam, lParam);
}

void CMessageWindow::registerWindowClass(const wchar_t* className) {
  // Registered for this module, not the program: a class of the program would outlive
  // an unloaded DLL and send the messages of windows made after a reload to the old
  // address of the window procedure. Every registration after the first fails, which
  // is fine; the class is unregistered when the module unloads.
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &CMessageWindow::windowProc;
  windowClass.hInstance = getModuleInstance();
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
}

LRESULT CALLBACK CMessageWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* object = reinterpret_cast<CMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (object) {
    try {
      // A listener may drop the last other reference to the window object.
      P<CMessageWindow> held(object);
      return held->handleMessage(message, wParam, lParam);
    } catch (...) {
      reportCallbackException(L"a message window");
    }
  }
  return CallWindowProcW(DefWindowProcW, window, message, wParam, lParam);
}

P<CMessageWindow> createMessageWindow() {
  return P<CMessageWindow>::adopt(new CMessageWindow(nullptr));
}

}  // namespace ovra::win32
