#include "win32/filesystem/volumes/CDeviceManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

constexpr GUID kVolumeClass = {
    0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const wchar_t* const kVolumeC = L"\\\\?\\Volume{00000000-0000-0000-0000-000000000043}\\";
HDEVINFO const kStandInSet = reinterpret_cast<HDEVINFO>(0x5E7);

// A property as the stand-in registry holds it; `growBy` characters are put before the
// text at each of the first `grows` reads, as if the device changed between the calls.
struct Property {
  DWORD type;
  std::vector<uint8_t> bytes;
  int grows = 0;
  DWORD growBy = 0;
};

// One volume interface: its device path (written without a terminator when `bare`), the
// size the detail query reports, and the device it belongs to.
struct Interface {
  std::wstring path;
  DEVINST device;
  bool readable = true;
  bool bare = false;
  DWORD reportedSize = 0;  // 0: the real size
};

// A fixed device tree: a root (1), a USB hub port (2) under it, a disk (3) on the port,
// a volume (4) on the disk, and a second volume (5) on the root.
struct Tree {
  std::vector<Interface> interfaces;
  std::map<DEVINST, DEVINST> parents;
  std::map<std::pair<DEVINST, DWORD>, Property> properties;
  int setsOpened = 0;
  int setsDestroyed = 0;
  int propertyCalls = 0;
  std::vector<std::wstring> openedIds;
};
Tree tree;

std::vector<uint8_t> textBytes(const std::wstring& text, bool terminated = true) {
  const size_t units = text.size() + (terminated ? 1 : 0);
  std::vector<uint8_t> bytes(units * sizeof(wchar_t));
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

std::wstring idOf(DEVINST instance) {
  return L"STANDIN\\DEVICE\\" + std::to_wstring(instance);
}

HDEVINFO WINAPI standInGetClassDevs(const GUID* type, PCWSTR enumerator, HWND window,
                                    DWORD flags) {
  EXPECT_TRUE(IsEqualGUID(*type, kVolumeClass));
  EXPECT_EQ(enumerator, nullptr);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(flags, 0x12u);
  ++tree.setsOpened;
  return kStandInSet;
}

BOOL WINAPI standInDestroy(HDEVINFO set) {
  EXPECT_EQ(set, kStandInSet);
  ++tree.setsDestroyed;
  return TRUE;
}

BOOL WINAPI standInEnumInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* type,
                                  DWORD index, PSP_DEVICE_INTERFACE_DATA data) {
  EXPECT_EQ(set, kStandInSet);
  EXPECT_EQ(device, nullptr);
  EXPECT_TRUE(IsEqualGUID(*type, kVolumeClass));
  EXPECT_EQ(data->cbSize, 28u);
  if (index >= tree.interfaces.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  data->Reserved = index;
  return TRUE;
}

BOOL WINAPI standInDetail(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                          PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, PDWORD needed,
                          PSP_DEVINFO_DATA device) {
  EXPECT_EQ(set, kStandInSet);
  const Interface& entry = tree.interfaces.at(data->Reserved);
  if (!entry.readable) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  const std::vector<uint8_t> path = textBytes(entry.path, !entry.bare);
  const DWORD real = static_cast<DWORD>(sizeof(DWORD) + path.size());
  const DWORD reported = entry.reportedSize ? entry.reportedSize : real;
  if (!detail) {
    if (needed) *needed = reported;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  EXPECT_EQ(detail->cbSize, 6u);
  EXPECT_EQ(size, reported);
  if (size < real) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(detail->DevicePath, path.data(), path.size());
  if (device) {
    EXPECT_EQ(device->cbSize, 28u);
    device->DevInst = entry.device;
  }
  return TRUE;
}

BOOL WINAPI standInOpenDeviceInfo(HDEVINFO set, PCWSTR id, HWND window, DWORD flags,
                                  PSP_DEVINFO_DATA device) {
  EXPECT_EQ(set, kStandInSet);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(device->cbSize, 28u);
  tree.openedIds.push_back(id);
  for (const auto& [child, parent] : tree.parents) {
    for (DEVINST instance : {child, parent}) {
      if (idOf(instance) == id) {
        device->DevInst = instance;
        return TRUE;
      }
    }
  }
  SetLastError(ERROR_NO_SUCH_DEVINST);
  return FALSE;
}

BOOL WINAPI standInProperty(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD code, PDWORD type,
                            PBYTE buffer, DWORD size, PDWORD needed) {
  EXPECT_EQ(set, kStandInSet);
  ++tree.propertyCalls;
  auto found = tree.properties.find({device->DevInst, code});
  if (found == tree.properties.end()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  Property& property = found->second;
  if (buffer && property.grows > 0) {
    --property.grows;
    const std::vector<uint8_t> more = textBytes(std::wstring(property.growBy, L'x'), false);
    property.bytes.insert(property.bytes.begin(), more.begin(), more.end());
  }
  const DWORD real = static_cast<DWORD>(property.bytes.size());
  if (type) *type = property.type;
  if (needed) *needed = real;
  if (!buffer || size < real) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, property.bytes.data(), real);
  return TRUE;
}

CONFIGRET WINAPI standInParent(PDEVINST parent, DEVINST device, ULONG flags) {
  EXPECT_EQ(flags, 0u);
  auto found = tree.parents.find(device);
  if (found == tree.parents.end()) return CR_NO_SUCH_DEVNODE;
  *parent = found->second;
  return CR_SUCCESS;
}

CONFIGRET WINAPI standInIdSize(PULONG length, DEVINST device, ULONG flags) {
  EXPECT_EQ(flags, 0u);
  *length = static_cast<ULONG>(idOf(device).size());
  return CR_SUCCESS;
}

CONFIGRET WINAPI standInId(DEVINST device, PWCHAR buffer, ULONG length, ULONG flags) {
  EXPECT_EQ(flags, 0u);
  const std::wstring id = idOf(device);
  if (length < id.size()) return CR_BUFFER_SMALL;
  // Like the configuration manager, no terminator when the id fills the buffer.
  std::wmemcpy(buffer, id.c_str(), id.size());
  if (length > id.size()) buffer[id.size()] = L'\0';
  return CR_SUCCESS;
}

CONFIGRET WINAPI standInWalk(PDEVINST, DEVINST, ULONG) {
  ADD_FAILURE() << "the device manager walks no children or siblings";
  return CR_FAILURE;
}

CDeviceManager::Functions standInFunctions() {
  CDeviceManager::Functions functions;
  functions.getClassDevs = standInGetClassDevs;
  functions.destroyDeviceInfoList = standInDestroy;
  functions.enumDeviceInterfaces = standInEnumInterfaces;
  functions.getDeviceInterfaceDetail = standInDetail;
  functions.openDeviceInfo = standInOpenDeviceInfo;
  functions.getDeviceRegistryProperty = standInProperty;
  functions.getParent = standInParent;
  functions.getDeviceIdSize = standInIdSize;
  functions.getDeviceId = standInId;
  functions.getChild = standInWalk;
  functions.getSibling = standInWalk;
  return functions;
}

class CTestDeviceManager : public CDeviceManager {
public:
  explicit CTestDeviceManager(const Functions& functions)
      : CDeviceManager(kVolumeClass, functions) {}
  static Functions system() { return bindSystemFunctions(); }
};

SP_DEVINFO_DATA deviceOf(DEVINST instance) {
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof device;
  device.DevInst = instance;
  return device;
}

class CDeviceManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    tree = Tree();
    tree.parents = {{2, 1}, {3, 2}, {4, 3}, {5, 1}};
    tree.properties[{3, SPDRP_CLASS}] = {REG_SZ, textBytes(L"DiskDrive")};
    tree.properties[{2, SPDRP_LOCATION_INFORMATION}] = {REG_SZ, textBytes(L"Port_#0002.Hub_#0001")};
    tree.properties[{3, SPDRP_HARDWAREID}] = {REG_MULTI_SZ, textBytes(L"USBSTOR\\Disk")};
    tree.properties[{3, SPDRP_FRIENDLYNAME}] = {REG_SZ, textBytes(L"Stick", false)};
  }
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
