#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/CItemIDList.h"
#include "win32/filesystem/IFileObject.h"
#include "win32/filesystem/shell/CShellFolder.h"

namespace ovra::win32 {

// An item of a shell folder, with or without a file-system path. Its URI is the "file"
// URI of its path when it has one, else the "shellid" URI of its item ID list. Size and
// times are read from the file system on first use (-1 without a path); icons are
// looked up once per state. Only an item with a path can be changed. The shell's
// interfaces belong to the thread that made the folder: one thread uses the object.
//
//   CShellFileObject item(folder, *relativeItem);
//   bool browse = item.isFolder() && !item.isFileSystemAncestor();
class CShellFileObject : public CObject, public virtual IFileObject {
public:
  // An object that describes no item yet: kind -1, no URI, sizes and times -1.
  CShellFileObject();
  // Describes the item of the folder as setItem does. Throws CError "Error obtaining
  // shell folder item information." when the shell cannot describe it.
  CShellFileObject(const P<CShellFolder>& folder, const CItemIDList& item);

  // Makes the object describe the item of the folder (a one-item list relative to it).
  // False when the shell reports no attributes for the item. Throws CError "Error
  // obtaining shell folder item information." when the shell cannot describe it, and
  // what the path conversion throws.
  bool setItem(const P<CShellFolder>& folder, const CItemIDList& item);

  int getKind() override;
  bool isFile() override;
  bool isFolder() override;
  bool hasSubFolders() override;
  bool isFileSystemAncestor() override;
  String getName() override;
  // The size and times throw CFileNotFoundError when the item's file has gone.
  int64_t getSize() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;
  int64_t getCreationTime() override;
  // Throws CReadOnlyError naming the URI for an item without a path, CFileNotFoundError
  // or CError (the system's text) when Windows refuses.
  void setCreationTime(int64_t time) override;
  int getAttributes() override;
  // Throws as setCreationTime.
  void setAttributes(int flags) override;
  P<IURI> getURI() override;
  P<IURI> getIcon(bool open) override;
  // The shell's description of the item's type; the null string when it has none.
  String getTypeName() override;

  // The "shellid" URI of the item's absolute list (also for items with a path).
  P<IURI> getShellURI() const { return shellURI; }

private:
  // Reads size and times once, from the file system where the item has a path.
  void loadDetails();
  // The Windows path of the item's file URI; throws CReadOnlyError without one.
  String writablePath() const;

  P<CShellFolder> parentFolder;
  int32_t kind;
  P<CItemIDList> absoluteList;
  P<CItemIDList> item;
  P<IURI> shellURI;
  P<IURI> fileURI;
  P<IURI> uri;
  String name;
  int32_t attributes;
  bool subFolders;
  bool fileSystemAncestor;
  int64_t size;
  int64_t lastAccessTime;
  int64_t lastWriteTime;
  int64_t creationTime;
  bool detailsLoaded;
  bool iconLookedUp[2];
  P<IURI> icons[2];
};

}  // namespace ovra::win32
