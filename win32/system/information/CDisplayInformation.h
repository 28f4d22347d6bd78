#pragma once

#include <windows.h>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/String.h"
#include "win32/system/information/IDisplayInformation.h"

namespace ovra::win32 {

// A display device as a value: its name and modes, asked from Windows once, when the
// object is made from the device's record.
//
//   DISPLAY_DEVICEW device = {};
//   device.cb = sizeof(device);
//   EnumDisplayDevicesW(nullptr, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME);
//   P<IDisplayInformation> display =
//       P<IDisplayInformation>::adopt(new CDisplayInformation(device));
class CDisplayInformation : public CObject, public virtual IDisplayInformation {
public:
  // Lists the modes of the device that `device` names. Throws nothing: a device whose
  // modes cannot be listed has none, one without a current mode a current mode of zeros.
  explicit CDisplayInformation(DISPLAY_DEVICEW device);
  ~CDisplayInformation() override;

  String getDeviceName() const override;
  P<IDisplaySetting> getCurrentSetting() const override;
  P<IArray> getSettings() const override;

private:
  String name;
  P<IDisplaySetting> currentSetting;
  P<IArray> settings;
};

}  // namespace ovra::win32
