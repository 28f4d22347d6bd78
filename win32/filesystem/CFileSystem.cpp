#include "win32/filesystem/CFileSystem.h"

#include <windows.h>
#include <shlobj.h>

#include "core/errors/CMethodNotImplementedError.h"
#include "core/sync/Mutex.h"
#include "streams/win32/CPathes.h"

namespace ovra::win32 {

P<CFileSystem> CFileSystem::create() {
  return P<CFileSystem>::adopt(new CFileSystem());
}

CFileSystem::CFileSystem() : shellNotification(0), cancelCopies(FALSE) {
  initMutex(mutex);
  pathConverter = CPathes::create();
}

CFileSystem::~CFileSystem() {
  cancelCopies = TRUE;
  if (messageWindow) {
    if (shellNotification != 0) SHChangeNotifyDeregister(shellNotification);
    messageWindow->removeMessageListener(this);
  }
  // The members go in the reverse order of their declaration: the path converter, the
  // message window, the listeners, the mutex, the volume manager.
}

void CFileSystem::onMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  throw CMethodNotImplementedError(String("onMessage"), this, nullptr);
}

}  // namespace ovra::win32
