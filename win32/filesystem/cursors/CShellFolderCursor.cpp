#include "win32/filesystem/cursors/CShellFolderCursor.h"

#include <typeinfo>

#include "core/errors/CError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/registry/Services.h"
#include "win32/filesystem/CItemIDList.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/shell/ShellIdLists.h"
#include "win32/system/ISystem.h"

namespace ovra::win32 {

namespace {

// Folders and other items, hidden ones included.
constexpr SHCONTF kEveryItem = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

P<CItemIDList> folderIdList(const IURI& folder) {
  if (folder.isScheme(String("file"))) {
    return pathToIdList(getSystem()->uriToNativePath(folder, false));
  }
  if (folder.isScheme(String("shellid"))) return uriToItemIDList(folder);
  throw CURITypeNotSupportedError(&folder);
}

}  // namespace

CShellFolderCursor::CShellFolderCursor(const IURI& folder) : items(nullptr) {
  const P<CItemIDList> list = folderIdList(folder);
  this->folder = P<CShellFolder>::adopt(new CShellFolder(*list));
  items = this->folder->enumObjects(nullptr, kEveryItem);
}

CShellFolderCursor::~CShellFolderCursor() {
  if (items) items->Release();
}

bool CShellFolderCursor::next() {
  if (!items) return false;
  for (;;) {
    LPITEMIDLIST pidl = nullptr;
    if (items->Next(1, &pidl, nullptr) != S_OK) return false;
    const CItemIDList item(pidl, false);
    try {
      if (setItem(folder, item)) return true;
    } catch (const CError&) {
      // The shell cannot describe this item: go on with the next.
    }
  }
}

P<IFileObjectCursor> CShellFolderCursor::getChildCursor() {
  const P<IURI> current = getURI();
  if (!current) {
    // Named by its type: the error may outlive a cursor on the stack.
    throw CInvalidObjectStateError(String("the cursor stands on no item"), nullptr,
                                   &typeid(CShellFolderCursor));
  }
  return P<IFileObjectCursor>::adopt(new CShellFolderCursor(*current));
}

}  // namespace ovra::win32
