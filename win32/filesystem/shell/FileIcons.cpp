#include "win32/filesystem/shell/FileIcons.h"

#include "core/errors/uriToNativePathViaSystem.h"
#include "win32/filesystem/CItemIDList.h"
#include "win32/filesystem/shell/CDesktopFileObject.h"
#include "win32/filesystem/shell/CShellFolder.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {

P<IURI> getFileIconURI(const IURI& uri, bool open) {
  P<CItemIDList> list = pathToIdList(uriToNativePathViaSystem(uri, false));
  if (!list->removeLast()) {
    P<CDesktopFileObject> desktop = P<CDesktopFileObject>::adopt(new CDesktopFileObject());
    return desktop->getIcon(open);
  }
  CShellFolder parent(*list);
  String name = uri.getName();
  // A drive parses in its folder only as a root ("C:\").
  if (name->length() == 2 && !name->find(static_cast<unsigned int>(L':')).isEnd()) name += "\\";
  P<CItemIDList> item = parent.parseDisplayName(nullptr, name);
  return parent.getIconURI(*item, open);
}

}  // namespace ovra::win32
