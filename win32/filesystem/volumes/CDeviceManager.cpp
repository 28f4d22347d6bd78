#include "win32/filesystem/volumes/CDeviceManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "win32/filesystem/CVolumeManager.h"

namespace ovra::win32 {

namespace {

// GUID_DEVINTERFACE_VOLUME: the interfaces that the volume search walks, whatever
// class the set was opened for.
constexpr GUID kVolumeInterfaceClass = {
    0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

static_assert(sizeof(SP_DEVINFO_DATA) == 28, "the 32-bit device record");
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 28, "the 32-bit interface record");
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 6, "the 32-bit detail record");

// A property that changes size between the size query and the read is read again at
// its new size this many times before it is given up.
constexpr int kPropertyReads = 3;

template <class F>
void bind(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

SP_DEVINFO_DATA emptyDevice() {
  SP_DEVINFO_DATA device;
  std::memset(&device, 0, sizeof device);
  device.cbSize = sizeof device;
  return device;
}

// The UTF-16 text at `units`, ending at its NUL or after `count` units.
String boundedText(const wchar_t* units, size_t count) {
  return String::copyOf(units, static_cast<int>(wcsnlen(units, count)));
}

bool allPresent(const CDeviceManager::Functions& f) {
  return f.getClassDevs && f.destroyDeviceInfoList && f.enumDeviceInterfaces &&
         f.getDeviceInterfaceDetail && f.openDeviceInfo && f.getDeviceRegistryProperty &&
         f.getParent && f.getDeviceIdSize && f.getDeviceId && f.getChild && f.getSibling;
}

// The raw bytes of a property and their registry type. The bytes are followed by a
// zero UTF-16 unit that Windows is not told of, so a text read from them always ends.
bool readDeviceRegistryProperty(const CDeviceManager::Functions& functions, HDEVINFO set,
                                const SP_DEVINFO_DATA& device, DWORD property,
                                std::vector<uint8_t>& bytes, DWORD& type) {
  type = 0;
  SP_DEVINFO_DATA record = device;
  DWORD needed = 0;
  if (!functions.getDeviceRegistryProperty(set, &record, property, &type, nullptr, 0, &needed) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  for (int read = 0; read < kPropertyReads; ++read) {
    const DWORD size = needed;
    bytes.assign(static_cast<size_t>(size) + sizeof(wchar_t), 0);
    if (functions.getDeviceRegistryProperty(set, &record, property, &type, bytes.data(), size,
                                            &needed)) {
      // What Windows wrote, never more than the buffer it was given.
      if (needed < size) bytes.resize(static_cast<size_t>(needed) + sizeof(wchar_t));
      std::memset(bytes.data() + bytes.size() - sizeof(wchar_t), 0, sizeof(wchar_t));
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) return false;
  }
  return false;
}

}  // namespace

CDeviceManager::CDeviceManager(const GUID& interfaceClass)
    : CDeviceManager(interfaceClass, bindSystemFunctions()) {}

CDeviceManager::CDeviceManager(const GUID& interfaceClass, const Functions& functions)
    : functions(functions), deviceSet(INVALID_HANDLE_VALUE) {
  // CM_Get_Child and CM_Get_Sibling are asked for though nothing calls them: a system
  // without them is not trusted with the others.
  if (allPresent(functions)) {
    deviceSet = functions.getClassDevs(&interfaceClass, nullptr, nullptr,
                                       DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  }
}

CDeviceManager::~CDeviceManager() {
  if (isUsable()) functions.destroyDeviceInfoList(deviceSet);
}

CDeviceManager::Functions CDeviceManager::bindSystemFunctions() {
  Functions functions;
  if (HMODULE setupapi = LoadLibraryA("setupapi.dll")) {
    bind(setupapi, "SetupDiGetClassDevsW", functions.getClassDevs);
    bind(setupapi, "SetupDiDestroyDeviceInfoList", functions.destroyDeviceInfoList);
    bind(setupapi, "SetupDiEnumDeviceInterfaces", functions.enumDeviceInterfaces);
    bind(setupapi, "SetupDiGetDeviceInterfaceDetailW", functions.getDeviceInterfaceDetail);
    bind(setupapi, "SetupDiOpenDeviceInfoW", functions.openDeviceInfo);
    bind(setupapi, "SetupDiGetDeviceRegistryPropertyW", functions.getDeviceRegistryProperty);
  }
  if (HMODULE cfgmgr32 = LoadLibraryA("cfgmgr32.dll")) {
    bind(cfgmgr32, "CM_Get_Parent", functions.getParent);
    bind(cfgmgr32, "CM_Get_Device_ID_Size", functions.getDeviceIdSize);
    bind(cfgmgr32, "CM_Get_Device_IDW", functions.getDeviceId);
    bind(cfgmgr32, "CM_Get_Child", functions.getChild);
    bind(cfgmgr32, "CM_Get_Sibling", functions.getSibling);
  }
  return functions;
}

bool CDeviceManager::findDeviceOfVolume(SP_DEVINFO_DATA& device, const String& volumeName) {
  if (!isUsable()) return false;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA deviceInterface;
    std::memset(&deviceInterface, 0, sizeof deviceInterface);
    deviceInterface.cbSize = sizeof deviceInterface;
    if (!functions.enumDeviceInterfaces(deviceSet, nullptr, &kVolumeInterfaceClass, index,
                                        &deviceInterface)) {
      return false;
    }
    String path{String::Null()};
    SP_DEVINFO_DATA candidate = emptyDevice();
    if (!getDeviceInterfacePath(deviceInterface, path, candidate) || path->isEmpty()) continue;
    CVolumeManager volumes;
    const String name = volumes.getVolumeNameForMountPoint(path);
    if (!name->isNull() && name == volumeName) {
      device = candidate;
      return true;
    }
  }
}

bool CDeviceManager::getParentDevice(SP_DEVINFO_DATA& parent, const SP_DEVINFO_DATA& device) {
  if (!isUsable()) return false;
  DEVINST instance = 0;
  if (functions.getParent(&instance, device.DevInst, 0) != CR_SUCCESS) return false;
  return openDeviceByInstance(parent, instance);
}

String CDeviceManager::getDeviceRegistryProperty(const SP_DEVINFO_DATA& device, DWORD property) {
  String text{String::Null()};
  if (!isUsable()) return text;
  std::vector<uint8_t> bytes;
  DWORD type = 0;
  if (!readDeviceRegistryProperty(functions, deviceSet, device, property, bytes, type) ||
      type != REG_SZ) {
    return text;
  }
  std::vector<wchar_t> units(bytes.size() / sizeof(wchar_t));
  std::memcpy(units.data(), bytes.data(), units.size() * sizeof(wchar_t));
  text = boundedText(units.data(), units.size());
  return text;
}

bool CDeviceManager::getDeviceInterfacePath(SP_DEVICE_INTERFACE_DATA& deviceInterface, String& path,
                                            SP_DEVINFO_DATA& device) {
  path = String(String::Null());
  device = emptyDevice();
  DWORD needed = 0;
  if (functions.getDeviceInterfaceDetail(deviceSet, &deviceInterface, nullptr, 0, &needed,
                                         nullptr) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  // The path follows the 4-byte size; an answer too short to hold it holds none.
  constexpr size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
  // Whole UTF-16 units, and one zero unit beyond what Windows is told of.
  std::vector<wchar_t> buffer((needed + 1) / sizeof(wchar_t) + 1, L'\0');
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!functions.getDeviceInterfaceDetail(deviceSet, &deviceInterface, detail, needed, nullptr,
                                          &device)) {
    return false;
  }
  path = boundedText(detail->DevicePath, (needed - kPathOffset) / sizeof(wchar_t));
  return true;
}

bool CDeviceManager::openDeviceByInstance(SP_DEVINFO_DATA& device, DEVINST instance) {
  device = emptyDevice();
  ULONG length = 0;
  if (functions.getDeviceIdSize(&length, instance, 0) != CR_SUCCESS) return false;
  std::vector<wchar_t> id(static_cast<size_t>(length) + 1, L'\0');
  if (functions.getDeviceId(instance, id.data(), length + 1, 0) != CR_SUCCESS) return false;
  // The id ends in the buffer whatever the function wrote.
  id.back() = L'\0';
  return functions.openDeviceInfo(deviceSet, id.data(), nullptr, 0, &device) != FALSE;
}

}  // namespace ovra::win32
