#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/CItemIDList.h"
#include "win32/filesystem/IFileObject.h"

namespace ovra::win32 {

// The root of the shell namespace, the desktop: a folder named "shellid:/" with the
// shell's display name, no size, no times, no type, and no changes allowed. Its icon
// is asked of the shell at each call.
//
//   CDesktopFileObject desktop;
//   String name = desktop.getName();  // "Desktop"
class CDesktopFileObject : public CObject, public virtual IFileObject {
public:
  // Throws CError "Error obtaining information about the shell's root item." when the
  // shell cannot name the desktop.
  CDesktopFileObject();

  int getKind() override;
  bool isFile() override;
  bool isFolder() override;
  bool hasSubFolders() override;
  bool isFileSystemAncestor() override;
  String getName() override;
  // -1, as the three times.
  int64_t getSize() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;
  int64_t getCreationTime() override;
  // Throws CReadOnlyError ("desktop").
  void setCreationTime(int64_t time) override;
  // 0.
  int getAttributes() override;
  // Throws CReadOnlyError ("desktop").
  void setAttributes(int flags) override;
  P<IURI> getURI() override;
  P<IURI> getIcon(bool open) override;
  // The null string.
  String getTypeName() override;

private:
  P<CItemIDList> idList;
  String name;
  P<IURI> uri;
  bool subFolders;
  bool fileSystemAncestor;
};

}  // namespace ovra::win32
