#pragma once

#include <windows.h>
#include <shtypes.h>

#include <cstdint>

#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/system/ISystem.h"

struct IShellFolder;

namespace ovra::win32 {

// The Windows services of the system object: library versions, version tests, shell
// item ID lists and folders. Item ID lists that it hands out come from the shell's
// allocator and belong to the caller, who frees them with shellFree; shell interfaces
// come with one reference for the caller.
//
//   IWin32System* windows = castChecked<IWin32System>(getSystem().get());
//   if (windows->isNT6OrLater()) ...
class IWin32System : public virtual ISystem {
public:
  // (major << 16) | minor of the library; 0 when unknown.
  virtual uint32_t getDllVersion(const String& libraryName) = 0;
  virtual uint32_t getShell32Version() = 0;
  virtual uint32_t getShlwapiVersion() = 0;
  virtual uint32_t getComctl32Version() = 0;
  virtual bool isShell32AtLeast(uint32_t major, uint32_t minor) = 0;
  virtual bool isShlwapiAtLeast(uint32_t major, uint32_t minor) = 0;
  virtual bool isComctl32AtLeast(uint32_t major, uint32_t minor) = 0;
  // The item ID list operations raise nothing: a failure of the shell, and a null list,
  // give null (false, the null string), and what they made on the way is freed.
  //
  // A new list without the last item (the empty list for a one-item or the empty list);
  // `last`, when given, receives the last item alone, or null when nothing is returned.
  virtual ITEMIDLIST* splitIdList(const ITEMIDLIST* list, ITEMIDLIST** last) = 0;
  // The parent folder's interface `id`, or null; `last`, when given, receives the item
  // below that folder, or null when there is no folder.
  virtual void* getParentFolder(const ITEMIDLIST* list, REFIID id, ITEMIDLIST** last) = 0;
  // The interface `id` of the folder that the list names (the desktop's for the empty
  // list), or null.
  virtual void* bindToFolder(const ITEMIDLIST* list, REFIID id) = 0;
  // The interface `id` of the item's UI object, which its parent folder makes, or null.
  virtual void* getUIObjectOf(const ITEMIDLIST* list, REFIID id, HWND owner) = 0;
  // A new list of the target of the shortcut that the list names; when the item is no
  // shortcut or has no target, a copy of the list when cloneWhenNoTarget, else null.
  virtual ITEMIDLIST* getShortcutTarget(const ITEMIDLIST* list, bool cloneWhenNoTarget) = 0;
  // The desktop's shell folder, or null. (ISystem::getDesktopFolder is the desktop's
  // folder URI.)
  virtual IShellFolder* getDesktopShellFolder() = 0;
  // The item's Windows path (of the shortcut's target when resolveShortcut), ending in
  // "\" for a folder; a null string when the item has no path.
  virtual String idListToPath(const ITEMIDLIST* list, bool resolveShortcut) = 0;
  // Null when the item has no path.
  virtual P<IURI> idListToFileURI(const ITEMIDLIST* list, bool resolveShortcut) = 0;
  virtual ITEMIDLIST* cloneIdList(const ITEMIDLIST* list) = 0;
  // Frees memory of the shell's allocator; null is ignored.
  virtual void shellFree(void* memory) = 0;
  // Null when the shell allocates nothing.
  virtual void* shellAlloc(uint32_t byteCount) = 0;
  // True on the Windows NT family; raises nothing.
  virtual bool isNT() = 0;
  virtual bool isWin98OrNT5() = 0;
  virtual bool isWinMeOrNT5() = 0;
  virtual bool isNT5OrLater() = 0;
  virtual bool isNT5MinorAtLeast1() = 0;
  virtual bool isNT51OrLater() = 0;
  virtual bool isNT6OrLater() = 0;
  virtual bool isNT61OrLater() = 0;
  virtual bool isNT62OrLater() = 0;
  // The folder URI of a CSIDL folder; null when the shell does not know it.
  virtual P<IURI> getSpecialFolderURI(int csidl) = 0;
  // Whether the shell describes the item at the URI's path as the recycle bin. Throws
  // what the path converter throws for the URI.
  virtual bool isRecycleBin(const IURI& uri) = 0;
};

}  // namespace ovra::win32
