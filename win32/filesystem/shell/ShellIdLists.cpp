#include "win32/filesystem/shell/ShellIdLists.h"

#include <windows.h>
#include <shlobj.h>

#include "win32/filesystem/shell/CShellFolder.h"

namespace ovra::win32 {

P<CItemIDList> pathToIdList(const String& pathOrName) {
  CShellFolder desktop{CItemIDList()};
  return desktop.parseDisplayName(nullptr, pathOrName);
}

P<CItemIDList> specialFolderIdList(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list))) return nullptr;
  return P<CItemIDList>::adopt(new CItemIDList(list, false));
}

}  // namespace ovra::win32
