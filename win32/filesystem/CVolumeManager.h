#pragma once

#include <windows.h>

#include <cstdint>

#include "core/collections/IConstEnum.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra::win32 {

// The one place that talks to the Windows volume and drive functions. The kernel32
// functions that older Windows versions lack are bound when the object is made; when
// one is missing its operation answers null instead of raising. Volume names are
// volume GUID paths (\\?\Volume{...}\), drive roots texts such as "C:\". No state
// beyond the bound functions and no lock: one object serves any thread, and it may
// live on the stack or inside another object.
//
//   CVolumeManager volumes;
//   String root = volumes.getVolumePathName(String(L"C:\\music\\a.flac"));  // "C:\"
//   bool stick = volumes.isRemovable(root);
class CVolumeManager : public CObject {
public:
  CVolumeManager();

  // True when the volume names of mount points can be asked for.
  bool hasVolumeNameApi() const;
  // The root of the volume that holds the path; the null string when the function is
  // missing or fails, GetLastError telling why.
  String getVolumePathName(const String& path) const;
  // The volume name of a mount point (a backslash is added to the path when it has
  // none); the null string when the function is missing or fails, GetLastError telling
  // why.
  String getVolumeNameForMountPoint(const String& path) const;
  // Throws CFileNotFoundError or CError (the system's text) when Windows refuses.
  String getVolumeLabel(const String& root) const;
  // Fills the byte counts asked for (either pointer may be null); throws
  // CFileNotFoundError or CError (the system's text) when Windows refuses, also when
  // neither count is asked for.
  void getFreeSpace(const String& path, uint64_t* freeToCaller, uint64_t* totalFree) const;
  // GetDriveTypeW of the drive whose letter the path begins with (blanks and one leading
  // "/" skipped, so "/C:/music/" is drive C); DRIVE_NO_ROOT_DIR for an empty path.
  uint32_t getDriveType(const String& path) const;
  bool isNetworkDrive(const String& path) const;
  bool isCDROM(const String& path) const;
  // Every volume name of the machine, as strings; null when the volume search is missing.
  P<IConstEnum> getVolumeNames() const;
  // Every drive root, as strings, in Windows's order; throws CError (the system's text)
  // when Windows refuses.
  P<IConstEnum> getDriveLetters() const;
  // Every path where the volume is mounted, as strings; null when the function is
  // missing. Throws CFileNotFoundError or CError (the system's text) when Windows
  // refuses.
  P<IConstEnum> getVolumePathNames(const String& volumeName) const;
  // Fills the buffer (zeroed first) with the storage device descriptor of the drive
  // whose letter the text begins with and returns the number of bytes Windows wrote.
  // Throws CError "Error getting the storage properties for drive letter '%DRIVE%'
  // (%MSG%)." (localized under "ovra.CVolumeManager.GetStoragePropertiesFailed") for a
  // letter that is not A to Z and when the device cannot be opened or queried.
  virtual uint32_t getStorageProperties(const String& drive, void* buffer, uint32_t size) const;
  // The serial number of the drive's storage device; the empty string when it reports
  // none. Throws as getStorageProperties.
  String getSerialNumber(const String& drive) const;
  // Removable media, a bus that is plugged (USB, FireWire, SD and the like), or a drive
  // that Windows calls removable. Throws as getStorageProperties.
  bool isRemovable(const String& drive) const;

  // "C:/" becomes "C:\", "C:" becomes "C:\", "C:\" stays; the empty path becomes "\".
  static String withTrailingBackslash(const String& path);
  // Serial numbers that devices write as hexadecimal digits with the bytes of each
  // 16-bit word swapped ("31323334" is "2143"); any other text comes back as it is.
  static String decodeSerialNumber(const String& text);

protected:
  // Binds the functions from that module; a null module leaves every one missing.
  explicit CVolumeManager(HMODULE kernel32);

private:
  // The kernel32 functions bound by name; null when missing.
  decltype(&GetDiskFreeSpaceExW) boundFreeSpace = nullptr;
  decltype(&GetVolumeNameForVolumeMountPointW) boundVolumeNameForMountPoint = nullptr;
  decltype(&GetVolumePathNameW) boundVolumePathName = nullptr;
  decltype(&FindFirstVolumeW) boundFindFirstVolume = nullptr;
  decltype(&FindNextVolumeW) boundFindNextVolume = nullptr;
  decltype(&FindVolumeClose) boundFindVolumeClose = nullptr;
  decltype(&GetVolumePathNamesForVolumeNameW) boundVolumePathNames = nullptr;
};

}  // namespace ovra::win32
