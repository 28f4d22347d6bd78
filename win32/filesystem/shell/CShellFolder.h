#pragma once

#include <windows.h>
#include <shlobj.h>
#include <shtypes.h>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/CItemIDList.h"

namespace ovra::win32 {

// One folder of the shell namespace: the IShellFolder of an absolute item ID list (a
// null or empty list is the desktop). It enumerates the folder and answers for its
// items, which are passed as one-item lists relative to it. The shell's interfaces
// belong to the COM state of the thread that made the folder: one thread uses it.
//
//   CShellFolder desktop{CItemIDList()};
//   P<CItemIDList> item = desktop.parseDisplayName(nullptr, String(L"C:\\music"));
//   String name = desktop.getDisplayNameOf(*item, SHGDN_INFOLDER);
class CShellFolder : public CObject {
public:
  // Throws CError "Error binding to shell folder." when the list names no folder, and
  // COutOfmemoryException when the list cannot be copied.
  explicit CShellFolder(const CItemIDList& absoluteList);
  ~CShellFolder() override;
  CShellFolder(const CShellFolder&) = delete;
  CShellFolder& operator=(const CShellFolder&) = delete;

  // The folder's own absolute list.
  const CItemIDList& getIdList() const { return idList; }

  // The folder's items as the shell enumerates them (one COM reference, which the
  // caller releases); null when the shell gives no enumerator. Throws CError "Error
  // enumerating shell folder contents." when the shell fails.
  IEnumIDList* enumObjects(HWND owner, SHCONTF flags);
  // The attributes of the item that the shell writes when asked for the mask. Throws
  // CError "Error obtaining shell folder item information." when the shell fails.
  SFGAOF getAttributesOf(const CItemIDList& item, SFGAOF mask);
  // The item's name of that kind (SHGDN_INFOLDER, SHGDN_FORPARSING...). Throws CError
  // "Error obtaining shell folder item information." when the shell fails.
  String getDisplayNameOf(const CItemIDList& item, SHGDNF flags);
  // The description of the item's type; the null string when the shell has none.
  String getTypeName(const CItemIDList& item);
  // The item that a path or name below this folder names, as a relative list; a path
  // in the "\\?\" form that the shell refuses is tried once more without the prefix.
  // Throws CError "Error obtaining ITEMIDLIST from path or name:<text> result:<HRESULT>"
  // when the shell refuses both.
  P<CItemIDList> parseDisplayName(HWND owner, const String& text);
  // The item's index in the system image list through the folder's IShellIcon; -1
  // when the folder or item has none.
  int getIconIndex(const CItemIDList& item, bool open);
  // The file and index of the item's icon through its IExtractIconW; false (file the
  // null string, index -1) when the shell names none.
  bool getIconLocation(const CItemIDList& item, bool open, String& file, int& index);
  // The icon URI of the item an absolute list names: an icon handle the URI owns, or
  // an entry of the small system image list; null when the shell has neither.
  static P<IURI> getIconURIOfIdList(const CItemIDList& absoluteList, bool open);
  // The icon URI of an item of this folder: from its absolute list, else its system
  // image index, else its icon location as an icon file; null when all fail.
  P<IURI> getIconURI(const CItemIDList& item, bool open);

private:
  // The item's absolute list: this folder's list with the item appended.
  CItemIDList absoluteListOf(const CItemIDList& item) const;

  CItemIDList idList;
  IShellFolder* folder;
};

}  // namespace ovra::win32
