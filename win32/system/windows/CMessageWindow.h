#pragma once

#include <windows.h>

#include "core/collections/TFrailArray.h"
#include "core/object/CObject.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra::win32 {

// A hidden window that receives window messages for objects that are not windows. It
// hands each message to its listeners, newest first, and then to DefWindowProcW. The
// window belongs to the thread that made it: its messages arrive while that thread
// dispatches them. No exception leaves the window procedure: one that a listener
// raises is written to the debugger output and the other listeners still run.
//
//   P<CMessageWindow> window = createMessageWindow();
//   window->addMessageListener(this);  // frail: remove before this goes
//   window->postMessage(WM_APP, 0, 0);
class CMessageWindow : public CObject {
public:
  class IMessageListener : public virtual IBase {
  public:
    virtual void onMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  };

  // Throws CError "Error creating window." (localized under
  // "ovra.gui.win32.CreateWindowError") when Windows makes no window.
  explicit CMessageWindow(HWND parent);
  // Destroys the window; listeners are not told. Released on another thread than the
  // window's, it hands the destruction to that thread, which destroys the window when it
  // next dispatches messages (or ends); meanwhile no message reaches this object.
  ~CMessageWindow() override;

  // Adds a frail entry: the listener removes itself before it is destroyed.
  void addMessageListener(IMessageListener* listener);
  // False when the listener is not listed.
  bool removeMessageListener(IMessageListener* listener);
  // PostMessageW to the window; from any thread.
  void postMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Null once the window is destroyed.
  HWND getWindowHandle() const { return window; }

  // Calls the listeners, newest first, each held by a reference during its call, then
  // returns DefWindowProcW's result: the default handling runs for every message.
  virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
  static void registerWindowClass(const wchar_t* className);
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window;
  TFrailArray<IMessageListener> listeners;
};

// A new message window without a parent.
P<CMessageWindow> createMessageWindow();

}  // namespace ovra::win32
