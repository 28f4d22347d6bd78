#pragma once

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include "core/object/CObject.h"
#include "text/String.h"

namespace ovra::win32 {

// Access to the Windows device tree for the volume code: the device that carries a
// volume, a device's parent, and text properties of devices. The device installation
// functions of SetupAPI and the configuration manager are bound by name when the object
// is made, so the module loads where they are missing; there every query answers "not
// found" (false or the null string). The object lives for one query, on one thread.
//
//   CDeviceManager devices(volumeInterfaceClass);
//   SP_DEVINFO_DATA volume, disk;
//   if (devices.findDeviceOfVolume(volume, name) && devices.getParentDevice(disk, volume))
//     String type = devices.getDeviceRegistryProperty(disk, SPDRP_CLASS);
class CDeviceManager : public CObject {
public:
  // The functions the manager calls, bound by name; a missing one is null.
  struct Functions {
    decltype(&SetupDiGetClassDevsW) getClassDevs = nullptr;
    decltype(&SetupDiDestroyDeviceInfoList) destroyDeviceInfoList = nullptr;
    decltype(&SetupDiEnumDeviceInterfaces) enumDeviceInterfaces = nullptr;
    decltype(&SetupDiGetDeviceInterfaceDetailW) getDeviceInterfaceDetail = nullptr;
    decltype(&SetupDiOpenDeviceInfoW) openDeviceInfo = nullptr;
    decltype(&SetupDiGetDeviceRegistryPropertyW) getDeviceRegistryProperty = nullptr;
    decltype(&CM_Get_Parent) getParent = nullptr;
    decltype(&CM_Get_Device_ID_Size) getDeviceIdSize = nullptr;
    decltype(&CM_Get_Device_IDW) getDeviceId = nullptr;
    decltype(&CM_Get_Child) getChild = nullptr;
    decltype(&CM_Get_Sibling) getSibling = nullptr;
  };

  // Opens the set of present devices that expose the interface class.
  explicit CDeviceManager(const GUID& interfaceClass);
  ~CDeviceManager() override;
  CDeviceManager(const CDeviceManager&) = delete;
  CDeviceManager& operator=(const CDeviceManager&) = delete;

  // The device whose volume interface belongs to the volume (a volume GUID path with
  // its trailing backslash, compared exactly).
  bool findDeviceOfVolume(SP_DEVINFO_DATA& device, const String& volumeName);
  // The parent of the device; false for the root or when it cannot be opened.
  bool getParentDevice(SP_DEVINFO_DATA& parent, const SP_DEVINFO_DATA& device);
  // A text property (an SPDRP_ code); the null string when it cannot be read or is no
  // REG_SZ.
  String getDeviceRegistryProperty(const SP_DEVINFO_DATA& device, DWORD property);

protected:
  // A manager over the given functions instead of the system's; with any of them
  // missing it is unusable.
  CDeviceManager(const GUID& interfaceClass, const Functions& functions);
  // The functions as "setupapi.dll" and "cfgmgr32.dll" export them; the modules stay
  // loaded for the life of the process.
  static Functions bindSystemFunctions();

private:
  bool isUsable() const { return deviceSet != INVALID_HANDLE_VALUE; }
  bool getDeviceInterfacePath(SP_DEVICE_INTERFACE_DATA& deviceInterface, String& path,
                              SP_DEVINFO_DATA& device);
  bool openDeviceByInstance(SP_DEVINFO_DATA& device, DEVINST instance);

  Functions functions;
  HDEVINFO deviceSet;
};

}  // namespace ovra::win32
