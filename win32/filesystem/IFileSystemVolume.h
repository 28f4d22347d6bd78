#pragma once

#include <cstdint>

#include "core/collections/IEnum.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// A mounted volume of a file system, named by an id that its file system owns (the
// Windows file system's ids begin with "osfs:").
//
//   P<IFileSystemVolume> volume = getFileSystemManager()->getVolumeOfURI(uri);
//   int64_t free = volume->getFreeSpace();
class IFileSystemVolume : public virtual IBase {
public:
  virtual String getId() = 0;
  virtual String getLabel() = 0;
  // The folders where the volume is mounted, as "file" folder URIs.
  virtual P<IEnum> getMountPoints() = 0;
  // All free bytes of the volume.
  virtual int64_t getFreeSpace() = 0;
  // Where the device that carries the volume sits (such as a USB port); empty when
  // unknown.
  virtual String getDeviceLocation() = 0;
  // The serial number of the storage device of the drive that holds the URI; the null
  // string when the URI is not on a drive with a letter.
  virtual String getSerialNumber(P<IURI> uri) = 0;
};

}  // namespace ovra
