#pragma once

#include <cstdint>

#include "core/collections/IEnum.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/CVolumeManager.h"
#include "win32/filesystem/volumes/IWin32FileSystemVolume.h"

namespace ovra::win32 {

// A mounted volume of the local machine: a partition, a volume mounted in a folder, a
// removable medium or a network share. It keeps only the name it was made from and asks
// Windows at each call, so it stays usable, reporting Windows's errors, after its
// medium is gone. The Windows file system makes one per request.
//
//   P<IFileSystemVolume> volume = P<IFileSystemVolume>::adopt(new CFileSystemVolume(id));
//   String label = volume->getLabel();
class CFileSystemVolume : public CObject, public virtual IWin32FileSystemVolume {
public:
  // A volume id ("osfs:" and a volume GUID path, which gets its trailing backslash) or
  // the root path of a volume ("C:\", "\\server\share\").
  explicit CFileSystemVolume(const String& idOrRoot);

  // "osfs:" and the volume GUID path, or the stored root where Windows gives no volume
  // name. Throws CFileNotFoundError when Windows finds no path for a stored root that
  // is no existing folder either.
  String getId() override;
  // Throws CFileNotFoundError or CError (the system's text) when Windows refuses.
  String getLabel() override;
  // The folders where the volume is mounted, as "file" folder URIs. Throws
  // CFileNotFoundError or CError (the system's text) when Windows refuses.
  P<IEnum> getMountPoints() override;
  // Throws as getLabel.
  int64_t getFreeSpace() override;
  // The location text of the parent of the disk device that carries the volume; empty
  // when the device tree does not tell.
  String getDeviceLocation() override;
  // Throws CError ("ovra.CVolumeManager.GetStoragePropertiesFailed") when the drive
  // cannot be asked, CURITypeNotSupportedError for a URI of another scheme.
  String getSerialNumber(P<IURI> uri) override;

  // Throws as getLabel.
  int64_t getAvailableSpace() override;
  bool isRemovable(P<IURI> uri) override;
  bool isNetworkDrive(P<IURI> uri) override;
  bool isCDROM(P<IURI> uri) override;
  uint32_t getDriveType(P<IURI> uri) override;

protected:
  // A volume that asks Windows through a copy of the given volume manager.
  CFileSystemVolume(const String& idOrRoot, const CVolumeManager& volumeManager);

private:
  // The volume GUID path of the stored name; the null string when Windows gives none,
  // GetLastError telling why.
  String getGuidName() const;
  // The root ("C:\") of the drive that holds the URI; the null string when the URI
  // climbs to no drive.
  static String getDriveRoot(const P<IURI>& uri);

  String name;
  CVolumeManager volumeManager;
};

}  // namespace ovra::win32
