#include "win32/filesystem/volumes/VolumeDeviceLocation.h"

namespace ovra::win32 {

String getVolumeDeviceLocation(CDeviceManager& devices, const String& volumeName) {
  const String none;
  SP_DEVINFO_DATA volume;
  SP_DEVINFO_DATA disk;
  if (!devices.findDeviceOfVolume(volume, volumeName) || !devices.getParentDevice(disk, volume)) {
    return none;
  }
  const String type = devices.getDeviceRegistryProperty(disk, SPDRP_CLASS);
  if (type->isNull() || !type->equalsIgnoreCase("DiskDrive")) return none;
  SP_DEVINFO_DATA port;
  if (!devices.getParentDevice(port, disk)) return none;
  const String location = devices.getDeviceRegistryProperty(port, SPDRP_LOCATION_INFORMATION);
  if (location->isNull() || location->length() <= 3) return none;
  return location;
}

}  // namespace ovra::win32
