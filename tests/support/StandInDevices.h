#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win32/filesystem/volumes/CDeviceManager.h"

// A stand-in device tree behind the device manager's functions, for tests of what walks
// the tree: Wine's tree holds no devices.
//
//   standInTree = StandInTree();
//   standInTree.parents = {{4, 3}};
//   CStandInDeviceManager devices;
namespace testsupport::standin {

inline constexpr GUID kVolumeClass = {
    0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
inline const wchar_t* const kVolumeC = L"\\\\?\\Volume{00000000-0000-0000-0000-000000000043}\\";
inline HDEVINFO const kStandInSet = reinterpret_cast<HDEVINFO>(0x5E7);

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

// A device tree: the volume interfaces, each device's parent, and the properties.
// plantTree() gives a root (1), a USB hub port (2) under it, a disk (3) on the port, a
// volume (4) on the disk, and a second volume (5) on the root.
struct Tree {
  std::vector<Interface> interfaces;
  std::map<DEVINST, DEVINST> parents;
  std::map<std::pair<DEVINST, DWORD>, Property> properties;
  int setsOpened = 0;
  int setsDestroyed = 0;
  int propertyCalls = 0;
  std::vector<std::wstring> openedIds;
};
inline Tree tree;

inline std::vector<uint8_t> textBytes(const std::wstring& text, bool terminated = true) {
  const size_t units = text.size() + (terminated ? 1 : 0);
  std::vector<uint8_t> bytes(units * sizeof(wchar_t));
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

inline std::wstring idOf(DEVINST instance) {
  return L"STANDIN\\DEVICE\\" + std::to_wstring(instance);
}

inline HDEVINFO WINAPI standInGetClassDevs(const GUID* type, PCWSTR enumerator, HWND window,
                                           DWORD flags) {
  EXPECT_TRUE(IsEqualGUID(*type, kVolumeClass));
  EXPECT_EQ(enumerator, nullptr);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(flags, 0x12u);
  ++tree.setsOpened;
  return kStandInSet;
}

inline BOOL WINAPI standInDestroy(HDEVINFO set) {
  EXPECT_EQ(set, kStandInSet);
  ++tree.setsDestroyed;
  return TRUE;
}

inline BOOL WINAPI standInEnumInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* type,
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

inline BOOL WINAPI standInDetail(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                 PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size,
                                 PDWORD needed, PSP_DEVINFO_DATA device) {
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

inline BOOL WINAPI standInOpenDeviceInfo(HDEVINFO set, PCWSTR id, HWND window, DWORD flags,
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

inline BOOL WINAPI standInProperty(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD code, PDWORD type,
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

inline CONFIGRET WINAPI standInParent(PDEVINST parent, DEVINST device, ULONG flags) {
  EXPECT_EQ(flags, 0u);
  auto found = tree.parents.find(device);
  if (found == tree.parents.end()) return CR_NO_SUCH_DEVNODE;
  *parent = found->second;
  return CR_SUCCESS;
}

inline CONFIGRET WINAPI standInIdSize(PULONG length, DEVINST device, ULONG flags) {
  EXPECT_EQ(flags, 0u);
  *length = static_cast<ULONG>(idOf(device).size());
  return CR_SUCCESS;
}

inline CONFIGRET WINAPI standInId(DEVINST device, PWCHAR buffer, ULONG length, ULONG flags) {
  EXPECT_EQ(flags, 0u);
  const std::wstring id = idOf(device);
  if (length < id.size()) return CR_BUFFER_SMALL;
  // Like the configuration manager, no terminator when the id fills the buffer.
  std::wmemcpy(buffer, id.c_str(), id.size());
  if (length > id.size()) buffer[id.size()] = L'\0';
  return CR_SUCCESS;
}

inline CONFIGRET WINAPI standInWalk(PDEVINST, DEVINST, ULONG) {
  ADD_FAILURE() << "the device manager walks no children or siblings";
  return CR_FAILURE;
}

inline ovra::win32::CDeviceManager::Functions standInFunctions() {
  ovra::win32::CDeviceManager::Functions functions;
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

class CTestDeviceManager : public ovra::win32::CDeviceManager {
public:
  explicit CTestDeviceManager(const Functions& functions)
      : ovra::win32::CDeviceManager(kVolumeClass, functions) {}
  static Functions system() { return bindSystemFunctions(); }
};

inline SP_DEVINFO_DATA deviceOf(DEVINST instance) {
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof device;
  device.DevInst = instance;
  return device;
}

// The tree above, with a disk drive class on the disk, a location on the port, and two
// further properties of the disk: its hardware ids (REG_MULTI_SZ) and a name stored
// without its terminator. No interfaces.
inline void plantTree() {
  tree = Tree();
  tree.parents = {{2, 1}, {3, 2}, {4, 3}, {5, 1}};
  tree.properties[{3, SPDRP_CLASS}] = {REG_SZ, textBytes(L"DiskDrive")};
  tree.properties[{2, SPDRP_LOCATION_INFORMATION}] = {REG_SZ, textBytes(L"Port_#0002.Hub_#0001")};
  tree.properties[{3, SPDRP_HARDWAREID}] = {REG_MULTI_SZ, textBytes(L"USBSTOR\\Disk")};
  tree.properties[{3, SPDRP_FRIENDLYNAME}] = {REG_SZ, textBytes(L"Stick", false)};
}

}  // namespace testsupport::standin
