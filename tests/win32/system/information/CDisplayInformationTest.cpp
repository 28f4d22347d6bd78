#include "win32/system/information/CDisplayInformation.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/collections/IArray.h"
#include "core/object/Cast.h"
#include "core/object/P.h"
#include "tests/support/StringConversions.h"
#include "win32/system/information/IDisplaySetting.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

// The values of one mode, as Windows gives them and as the object reports them.
struct Mode {
  long width, height, frequency, bits, x, y, logPixels;
  bool operator==(const Mode& o) const {
    return width == o.width && height == o.height && frequency == o.frequency && bits == o.bits &&
           x == o.x && y == o.y && logPixels == o.logPixels;
  }
};

void PrintTo(const Mode& m, std::ostream* out) {
  *out << m.width << "x" << m.height << "x" << m.bits << " " << m.frequency << " Hz at " << m.x
       << "," << m.y << " log " << m.logPixels;
}

Mode modeOf(const DEVMODEW& m) {
  return {static_cast<long>(m.dmPelsWidth),
          static_cast<long>(m.dmPelsHeight),
          static_cast<long>(m.dmDisplayFrequency),
          static_cast<long>(m.dmBitsPerPel),
          m.dmPosition.x,
          m.dmPosition.y,
          m.dmLogPixels};
}

Mode modeOf(const IDisplaySetting& s) {
  return {s.getWidth(),     s.getHeight(),    s.getFrequency(), s.getBitsPerPixel(),
          s.getPositionX(), s.getPositionY(), s.getLogPixels()};
}

std::vector<DISPLAY_DEVICEW> desktopDevices() {
  std::vector<DISPLAY_DEVICEW> devices;
  for (DWORD index = 0;; ++index) {
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, index, &device, EDD_GET_DEVICE_INTERFACE_NAME)) break;
    if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) devices.push_back(device);
  }
  return devices;
}

std::vector<Mode> windowsModes(const wchar_t* deviceName) {
  std::vector<Mode> modes;
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  for (DWORD index = 0; EnumDisplaySettingsW(deviceName, index, &mode); ++index)
    modes.push_back(modeOf(mode));
  return modes;
}

std::vector<Mode> reportedModes(const IDisplayInformation& display) {
  std::vector<Mode> modes;
  P<IArray> settings = display.getSettings();
  for (int i = 0; i < settings->size(); ++i) {
    const IDisplaySetting* setting = cast<IDisplaySetting>(settings->getConstAt(i));
    EXPECT_NE(nullptr, setting) << "element " << i;
    if (setting) modes.push_back(modeOf(*setting));
  }
  return modes;
}

P<IDisplayInformation> describe(const DISPLAY_DEVICEW& device) {
  return P<IDisplayInformation>::adopt(new CDisplayInformation(device));
}

TEST(CDisplayInformationTest, EachDesktopDeviceReportsWhatWindowsAnswers) {
  const std::vector<DISPLAY_DEVICEW> devices = desktopDevices();
  for (const DISPLAY_DEVICEW& device : devices) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(device.DeviceName)));
    P<IDisplayInformation> display = describe(device);

    std::wstring name = device.DeviceString;
    name.erase(0, name.find_first_not_of(L' '));
    name.erase(name.find_last_not_of(L' ') + 1);
    EXPECT_EQ(name, wide(display->getDeviceName()));

    const std::vector<Mode> modes = reportedModes(*display);
    EXPECT_EQ(windowsModes(device.DeviceName), modes);
    for (const Mode& mode : modes) {
      EXPECT_GT(mode.width, 0);
      EXPECT_GT(mode.height, 0);
      EXPECT_GT(mode.bits, 0);
    }
    // The object's own array, not a copy.
    EXPECT_EQ(display->getSettings().get(), display->getSettings().get());

    DEVMODEW current = {};
    current.dmSize = sizeof(current);
    ASSERT_TRUE(EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &current));
    const Mode reported = modeOf(*display->getCurrentSetting());
    EXPECT_EQ(modeOf(current), reported);
    EXPECT_GT(reported.width, 0);
    EXPECT_GT(reported.height, 0);
    if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
      EXPECT_EQ(0, reported.x);
      EXPECT_EQ(0, reported.y);
    }
  }
  // Exactly one of the desktop's devices is the primary one.
  if (!devices.empty()) {
    int primaries = 0;
    for (const DISPLAY_DEVICEW& device : devices)
      primaries += (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) ? 1 : 0;
    EXPECT_EQ(1, primaries);
  }
}

// A record of a device that Windows does not know: no modes, and a current mode of zeros.
DISPLAY_DEVICEW unknownDevice(const wchar_t* description) {
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof(device);
  wcscpy(device.DeviceName, L"\\\\.\\NOSUCHDISPLAY9");
  wcscpy(device.DeviceString, description);
  device.StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
  return device;
}

TEST(CDisplayInformationTest, AnUnknownDeviceHasNoModesAndAZeroCurrentMode) {
  P<IDisplayInformation> display = describe(unknownDevice(L"Stand-in Adapter"));
  EXPECT_EQ(0, display->getSettings()->size());
  P<IDisplaySetting> current = display->getCurrentSetting();
  ASSERT_NE(nullptr, current.get());
  EXPECT_EQ((Mode{0, 0, 0, 0, 0, 0, 0}), modeOf(*current));
}

TEST(CDisplayInformationTest, TheNameLosesItsOuterBlanksOnly) {
  const struct {
    const wchar_t* description;
    const wchar_t* name;
  } cases[] = {
      {L"  Stand-in  Adapter   ", L"Stand-in  Adapter"},
      {L"Stand-in Adapter", L"Stand-in Adapter"},
      {L"\tTabbed\t", L"\tTabbed\t"},
      {L"     ", L""},
      {L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.description)));
    EXPECT_EQ(c.name, wide(describe(unknownDevice(c.description))->getDeviceName()));
  }

  // A description that fills its array without a terminator ends with the array: the
  // fields after it are not read as part of it.
  DISPLAY_DEVICEW device = unknownDevice(L"");
  wmemset(device.DeviceString, L'A', std::size(device.DeviceString));
  device.StateFlags = 0x00420042;
  wmemset(device.DeviceID, L'B', std::size(device.DeviceID) - 1);
  EXPECT_EQ(std::wstring(std::size(device.DeviceString), L'A'),
            wide(describe(device)->getDeviceName()));
}

}  // namespace
}  // namespace ovra::win32
