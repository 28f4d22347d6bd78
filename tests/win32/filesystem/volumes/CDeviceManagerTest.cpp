#include "win32/filesystem/volumes/CDeviceManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/StandInDevices.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using namespace testsupport::standin;
using testsupport::wide;

class CDeviceManagerTest : public ::testing::Test {
protected:
  void SetUp() override { plantTree(); }
};

TEST_F(CDeviceManagerTest, FindsTheDeviceOfAVolumeSkippingInterfacesItCannotRead) {
  tree.interfaces = {{L"\\\\?\\unreadable#volume", 5, false},
                     {L"", 5},
                     {L"\\\\?\\storage#volume#nowhere", 5},
                     {L"C:\\", 4}};
  {
    CTestDeviceManager devices(standInFunctions());
    SP_DEVINFO_DATA device = deviceOf(99);
    ASSERT_TRUE(devices.findDeviceOfVolume(device, String(kVolumeC)));
    EXPECT_EQ(device.cbSize, 28u);
    EXPECT_EQ(device.DevInst, 4u);
    // Exact comparison: another spelling of the name is another volume.
    const std::wstring lower = L"\\\\?\\volume{00000000-0000-0000-0000-000000000043}\\";
    EXPECT_FALSE(devices.findDeviceOfVolume(device, String(lower.c_str())));
    EXPECT_FALSE(devices.findDeviceOfVolume(device, String(L"\\\\?\\Volume{none}\\")));
  }
  EXPECT_EQ(tree.setsOpened, 1);
  EXPECT_EQ(tree.setsDestroyed, 1);
}

TEST_F(CDeviceManagerTest, DevicePathsEndWithTheAnswerAndShortAnswersAreSkipped) {
  // A path that fills the answer without a terminator still names C:; an answer that
  // claims fewer bytes than its own size field holds is no path at all.
  tree.interfaces = {{L"C:\\", 5, true, false, 3}, {L"C:\\", 4, true, true}};
  CTestDeviceManager devices(standInFunctions());
  SP_DEVINFO_DATA device = deviceOf(0);
  ASSERT_TRUE(devices.findDeviceOfVolume(device, String(kVolumeC)));
  EXPECT_EQ(device.DevInst, 4u);
}

TEST_F(CDeviceManagerTest, WalksToParentsUntilTheRoot) {
  CTestDeviceManager devices(standInFunctions());
  SP_DEVINFO_DATA parent = deviceOf(99);
  ASSERT_TRUE(devices.getParentDevice(parent, deviceOf(4)));
  EXPECT_EQ(parent.DevInst, 3u);
  EXPECT_EQ(tree.openedIds, std::vector<std::wstring>{idOf(3)});
  ASSERT_TRUE(devices.getParentDevice(parent, deviceOf(2)));
  EXPECT_EQ(parent.DevInst, 1u);
  EXPECT_FALSE(devices.getParentDevice(parent, deviceOf(1)));
}

TEST_F(CDeviceManagerTest, ReadsTextPropertiesOnly) {
  CTestDeviceManager devices(standInFunctions());
  EXPECT_EQ(wide(devices.getDeviceRegistryProperty(deviceOf(3), SPDRP_CLASS)), L"DiskDrive");
  EXPECT_EQ(wide(devices.getDeviceRegistryProperty(deviceOf(2), SPDRP_LOCATION_INFORMATION)),
            L"Port_#0002.Hub_#0001");
  // A text stored without its terminator ends with the stored bytes.
  EXPECT_EQ(wide(devices.getDeviceRegistryProperty(deviceOf(3), SPDRP_FRIENDLYNAME)), L"Stick");
  EXPECT_TRUE(devices.getDeviceRegistryProperty(deviceOf(3), SPDRP_HARDWAREID)->isNull());
  EXPECT_TRUE(devices.getDeviceRegistryProperty(deviceOf(4), SPDRP_CLASS)->isNull());
}

TEST_F(CDeviceManagerTest, APropertyThatGrowsIsReadAgainAtItsRealSizeOrRefused) {
  const std::wstring longText(5000, L'L');
  tree.properties[{3, SPDRP_LOCATION_INFORMATION}] = {REG_SZ, textBytes(longText)};
  tree.properties[{2, SPDRP_CLASS}] = {REG_SZ, textBytes(L"Hub"), 1, 4};
  tree.properties[{1, SPDRP_CLASS}] = {REG_SZ, textBytes(L"Root"), 1000, 1};
  CTestDeviceManager devices(standInFunctions());
  EXPECT_EQ(wide(devices.getDeviceRegistryProperty(deviceOf(3), SPDRP_LOCATION_INFORMATION)),
            longText);
  EXPECT_EQ(wide(devices.getDeviceRegistryProperty(deviceOf(2), SPDRP_CLASS)), L"xxxxHub");
  tree.propertyCalls = 0;
  EXPECT_TRUE(devices.getDeviceRegistryProperty(deviceOf(1), SPDRP_CLASS)->isNull());
  EXPECT_LT(tree.propertyCalls, 10);
}

TEST_F(CDeviceManagerTest, WithAFunctionMissingEveryQueryAnswersNotFound) {
  tree.interfaces = {{L"C:\\", 4}};
  CDeviceManager::Functions functions = standInFunctions();
  functions.getSibling = nullptr;
  {
    CTestDeviceManager devices(functions);
    SP_DEVINFO_DATA device = deviceOf(0);
    EXPECT_FALSE(devices.findDeviceOfVolume(device, String(kVolumeC)));
    EXPECT_FALSE(devices.getParentDevice(device, deviceOf(4)));
    EXPECT_TRUE(devices.getDeviceRegistryProperty(deviceOf(3), SPDRP_CLASS)->isNull());
  }
  EXPECT_EQ(tree.setsOpened, 0);
  EXPECT_EQ(tree.setsDestroyed, 0);
  EXPECT_EQ(tree.propertyCalls, 0);
}

TEST_F(CDeviceManagerTest, TheSystemTreeAnswersWithoutDevicesForAnUnknownVolume) {
  const CDeviceManager::Functions functions = CTestDeviceManager::system();
  EXPECT_NE(functions.getClassDevs, nullptr);
  EXPECT_NE(functions.getSibling, nullptr);
  CDeviceManager devices(kVolumeClass);
  SP_DEVINFO_DATA device = deviceOf(0);
  EXPECT_FALSE(devices.findDeviceOfVolume(device, String(L"\\\\?\\Volume{none}\\")));
}

}  // namespace
}  // namespace ovra::win32
