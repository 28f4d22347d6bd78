#pragma once

#include "text/String.h"
#include "win32/filesystem/volumes/CDeviceManager.h"

namespace ovra::win32 {

// Where the disk that carries a volume is attached: the location text (such as
// "Port_#0002.Hub_#0001") of the parent of the volume's disk device, when the volume's
// device sits directly on a device of class "DiskDrive". Empty when the tree does not
// tell, or when the text is too short (3 characters or fewer) to be a location.
//
//   CDeviceManager devices(volumeInterfaceClass);
//   String port = getVolumeDeviceLocation(devices, volumeGuidName);
String getVolumeDeviceLocation(CDeviceManager& devices, const String& volumeName);

}  // namespace ovra::win32
