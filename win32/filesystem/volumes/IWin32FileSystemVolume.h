#pragma once

#include <cstdint>

#include "core/object/P.h"
#include "streams/IURI.h"
#include "win32/filesystem/IFileSystemVolume.h"

namespace ovra::win32 {

// A volume of the Windows file system, with the questions that only Windows answers.
// Every operation that takes a URI answers for the drive that holds that URI, not for
// the volume itself; each throws CURITypeNotSupportedError for a URI that is neither
// "file" nor "shellid", and what the path conversion throws.
//
//   P<IWin32FileSystemVolume> volume = castChecked<IWin32FileSystemVolume>(...);
//   if (volume->isRemovable(uri)) ...
class IWin32FileSystemVolume : public virtual IFileSystemVolume {
public:
  // Bytes free for the calling user (quotas counted); throws CFileNotFoundError or
  // CError (the system's text) when Windows refuses.
  virtual int64_t getAvailableSpace() = 0;
  // The drive is removable (its media, its bus or its type say so); false when the URI
  // is on no drive with a letter. Throws CError
  // ("ovra.CVolumeManager.GetStoragePropertiesFailed") when the drive cannot be asked.
  virtual bool isRemovable(P<IURI> uri) = 0;
  // The URI names a host, or a drive that Windows calls remote.
  virtual bool isNetworkDrive(P<IURI> uri) = 0;
  // The drive is an optical drive.
  virtual bool isCDROM(P<IURI> uri) = 0;
  // GetDriveTypeW's code for the drive; 0 when the URI is on no drive with a letter.
  virtual uint32_t getDriveType(P<IURI> uri) = 0;
};

}  // namespace ovra::win32
