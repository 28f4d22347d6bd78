#pragma once

#include "core/object/IBase.h"
#include "streams/IURI.h"

namespace ovra {

class IFileSystem;

// Hears of volumes that arrive and go. The file system that reports is named; the
// file-system manager relays its file systems' events naming itself.
//
//   getFileSystemManager()->addVolumeListener(PFrail<IFileSystemVolumeListener>(this, false));
//   ...
//   getFileSystemManager()->removeVolumeListener(this);  // before this goes
class IFileSystemVolumeListener : public virtual IBase {
public:
  virtual void onVolumeAdded(IFileSystem* fileSystem, const IURI* root) = 0;
  virtual void onVolumeRemoved(IFileSystem* fileSystem, const IURI* root) = 0;
};

}  // namespace ovra
