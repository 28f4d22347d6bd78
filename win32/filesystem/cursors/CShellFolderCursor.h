#pragma once

#include <windows.h>
#include <shlobj.h>

#include "core/object/P.h"
#include "streams/IURI.h"
#include "win32/filesystem/IFileObjectCursor.h"
#include "win32/filesystem/shell/CShellFileObject.h"
#include "win32/filesystem/shell/CShellFolder.h"

namespace ovra::win32 {

// A walk over the items of a folder of the shell namespace (the desktop, the computer
// folder, a directory seen through the shell), folders and other items, hidden ones
// included. The cursor is the shell object of the current item; it stands on no item
// until the first next(). Items the shell cannot describe are skipped. The shell's
// interfaces belong to the thread that made the cursor: one thread uses it.
//
//   CShellFolderCursor desktop(CURI(String("shellid:/")));
//   while (desktop.next()) names.push_back(desktop.getName());
class CShellFolderCursor : public CShellFileObject, public virtual IFileObjectCursor {
public:
  // A cursor over the folder a "file" or "shellid" URI names. Throws
  // CURITypeNotSupportedError for another scheme, what uriToItemIDList throws for a
  // malformed "shellid" URI, CError "Error obtaining ITEMIDLIST from path or name:..."
  // when the shell cannot parse the path, CError "Error binding to shell folder." when
  // the URI names no folder and CError "Error enumerating shell folder contents." when
  // the shell cannot list it.
  explicit CShellFolderCursor(const IURI& folder);
  ~CShellFolderCursor() override;
  CShellFolderCursor(const CShellFolderCursor&) = delete;
  CShellFolderCursor& operator=(const CShellFolderCursor&) = delete;

  bool next() override;
  // A cursor over the current item, as the constructor makes it (so it throws as the
  // constructor for an item that is no folder). Throws CInvalidObjectStateError before
  // the first item.
  P<IFileObjectCursor> getChildCursor() override;

private:
  P<CShellFolder> folder;
  IEnumIDList* items;
};

}  // namespace ovra::win32
