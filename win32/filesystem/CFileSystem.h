#pragma once

#include <windows.h>

#include "core/collections/TFrailArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/win32/IPathes.h"
#include "win32/filesystem/CVolumeManager.h"
#include "win32/filesystem/IFileSystem.h"
#include "win32/system/CMessageWindow.h"

namespace ovra {
class IFileSystemVolumeListener;
}

namespace ovra::win32 {

// The file system of the local Windows machine and of the shell namespace ("file" and
// "shellid" URIs). The file-system manager's creator registers one; the system object
// keeps another for its own file operations. A new one has no window and has
// registered nothing with Windows; it converts paths with a path converter of its own.
//
//   P<IFileSystem> files = CFileSystem::create();
class CFileSystem : public CObject,
                    public virtual IFileSystem,
                    public CMessageWindow::IMessageListener {
public:
  static P<CFileSystem> create();
  CFileSystem();
  // Cancels the copies it runs before it releases anything.
  ~CFileSystem() override;

  // Device and shell notifications; not built yet: raises CMethodNotImplementedError.
  void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  CVolumeManager volumeManager;
  P<IMutex> mutex;
  TFrailArray<IFileSystemVolumeListener> volumeListeners;
  P<CMessageWindow> messageWindow;
  ULONG shellNotification;
  P<IPathes> pathConverter;
  // The cancel flag of every copy the object runs.
  BOOL cancelCopies;
};

}  // namespace ovra::win32
