#include "win32/system/information/CDisplayInformation.h"

#include <cwchar>
#include <iterator>

#include "core/collections/IArray.h"
#include "win32/system/information/CDisplaySetting.h"
#include "win32/system/information/IDisplaySetting.h"

namespace ovra::win32 {

namespace {

DEVMODEW emptyMode() {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  return mode;
}

}  // namespace

CDisplayInformation::CDisplayInformation(DISPLAY_DEVICEW device) : settings(createArray()) {
  // The record may come from anywhere: its texts are read no further than their arrays.
  const size_t nameLength = wcsnlen(device.DeviceString, std::size(device.DeviceString));
  name = String::copyOf(device.DeviceString, static_cast<int>(nameLength)).trimmed(L' ');
  wchar_t deviceName[std::size(device.DeviceName) + 1] = {};
  wmemcpy(deviceName, device.DeviceName, std::size(device.DeviceName));

  DEVMODEW mode = emptyMode();
  for (DWORD index = 0; EnumDisplaySettingsW(deviceName, index, &mode) == 1; ++index)
    settings->add(P<IBase>::adopt(new CDisplaySetting(mode)));

  mode = emptyMode();
  if (EnumDisplaySettingsW(deviceName, ENUM_CURRENT_SETTINGS, &mode) != 1) mode = emptyMode();
  currentSetting = P<IDisplaySetting>::adopt(new CDisplaySetting(mode));
}

CDisplayInformation::~CDisplayInformation() {}

String CDisplayInformation::getDeviceName() const {
  return name;
}

P<IDisplaySetting> CDisplayInformation::getCurrentSetting() const {
  return currentSetting;
}

P<IArray> CDisplayInformation::getSettings() const {
  return settings;
}

}  // namespace ovra::win32
