#include "win32/filesystem/shell/ShellPaths.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/registry/Services.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/shell/ShellIdLists.h"
#include "win32/system/ISystem.h"

namespace ovra::win32 {

namespace {

// The buffer SHGetPathFromIDListW writes into: twice MAX_PATH, for the long forms.
constexpr size_t kPathUnits = 520;

}  // namespace

P<IURI> toFileURI(const IURI& uri) {
  // A copy rather than the same object: the argument may be one that lives on the stack.
  if (uri.isScheme(String("file"))) return uri.clone();
  if (!uri.isScheme(String("shellid"))) throw CURITypeNotSupportedError(&uri);
  const P<CItemIDList> list = uriToItemIDList(uri);
  P<CItemIDList> parent;
  P<CItemIDList> last;
  CItemIDList::split(list, parent, last);
  if (!parent) {
    const P<CItemIDList> desktop = specialFolderIdList(CSIDL_DESKTOP);
    return idListToFileURI(desktop ? *desktop : CItemIDList(), true);
  }
  return idListToFileURI(*list, uri.isFolder());
}

String idListToPath(const CItemIDList& list, bool folder) {
  std::vector<wchar_t> buffer(kPathUnits, L'\0');
  if (!SHGetPathFromIDListW(list.getList(), buffer.data())) {
    throw CError(String("The ITEMIDLIST does not refer to a path."), String(String::Null()));
  }
  buffer.back() = L'\0';
  String path = String::copyOf(buffer.data());
  if (folder && !path->endsWith("/") && !path->endsWith("\\")) path = path + L"\\";
  return path;
}

P<IURI> idListToFileURI(const CItemIDList& list, bool folder) {
  return getSystem()->nativePathToURI(idListToPath(list, folder));
}

P<IURI> specialFolderURI(int csidl) {
  const P<CItemIDList> list = specialFolderIdList(csidl);
  return itemIDListToURI(list ? *list : CItemIDList(), true);
}

}  // namespace ovra::win32
