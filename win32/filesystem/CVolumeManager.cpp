#include "win32/filesystem/CVolumeManager.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "core/collections/IConstArray.h"
#include "core/errors/CError.h"
#include "core/errors/localize.h"
#include "core/win32/TScopedHandle.h"
#include "core/win32/Win32Error.h"

namespace ovra::win32 {

namespace {

// Both users of the storage query ask with a buffer of this size.
constexpr uint32_t kDescriptorBufferSize = 10000;
// Fields of STORAGE_DEVICE_DESCRIPTOR.
constexpr size_t kRemovableMediaOffset = 10;
constexpr size_t kSerialNumberOffsetOffset = 24;
constexpr size_t kBusTypeOffset = 28;

const wchar_t* wide(const String& utf16) {
  return static_cast<const wchar_t*>(utf16->data());
}

template <class F>
void bind(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

[[noreturn]] void throwLastError() {
  throwError(GetLastError(), String(String::Null()), nullptr);
}

// Appends each string of a NUL-separated list that ends with an empty string, reading
// no further than `end`.
void addStrings(IConstArray& array, const wchar_t* list, const wchar_t* end) {
  for (const wchar_t* item = list; item < end && *item != L'\0';) {
    const wchar_t* stop = std::find(item, end, L'\0');
    const String text = String::copyOf(item, static_cast<int>(stop - item));
    array.add(PC<IBase>(text.get()));
    item = stop + 1;
  }
}

// Blanks trimmed and one leading "/" dropped, so that the path of a "file" URI
// (/C:/...) begins with its drive letter.
String withoutLeadingSlash(const String& text) {
  const String trimmed = text.trimmed(L' ');
  return trimmed->startsWith("/") ? trimmed.substring(1) : trimmed;
}

CError storageError(const String& letter, const String& reason) {
  const String text = localize(String("ovra.CVolumeManager.GetStoragePropertiesFailed"),
                               String("Error getting the storage properties for drive "
                                      "letter '%DRIVE%' (%MSG%)."));
  return CError(text.replaceAll(String("%DRIVE%"), letter).replaceAll(String("%MSG%"), reason),
                String(String::Null()));
}

uint32_t readUInt32(const std::vector<uint8_t>& buffer, size_t offset) {
  uint32_t value;
  std::memcpy(&value, buffer.data() + offset, sizeof(value));
  return value;
}

// The value of the two hexadecimal digits at `at`, or -1 when there are not two.
int hexPair(const char* text, size_t length, size_t at) {
  if (at + 1 >= length) return -1;
  int value = 0;
  for (size_t i = at; i < at + 2; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return -1;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

CVolumeManager::CVolumeManager() : CVolumeManager(LoadLibraryA("kernel32.dll")) {}

CVolumeManager::CVolumeManager(HMODULE kernel32) {
  // The module stays loaded for the life of the process.
  if (!kernel32) return;
  bind(kernel32, "GetDiskFreeSpaceExW", boundFreeSpace);
  bind(kernel32, "GetVolumeNameForVolumeMountPointW", boundVolumeNameForMountPoint);
  bind(kernel32, "GetVolumePathNameW", boundVolumePathName);
  bind(kernel32, "GetVolumePathNamesForVolumeNameW", boundVolumePathNames);
  bind(kernel32, "FindFirstVolumeW", boundFindFirstVolume);
  bind(kernel32, "FindNextVolumeW", boundFindNextVolume);
  bind(kernel32, "FindVolumeClose", boundFindVolumeClose);
}

bool CVolumeManager::hasVolumeNameApi() const {
  return boundVolumeNameForMountPoint != nullptr;
}

String CVolumeManager::getVolumePathName(const String& path) const {
  String result{String::Null()};
  if (!boundVolumePathName) return result;
  const String utf16 = toWCharString(path);
  const DWORD size = std::max<DWORD>(2 * static_cast<DWORD>(path->length()), MAX_PATH);
  std::vector<wchar_t> buffer(size + 2, L'\0');
  if (!boundVolumePathName(wide(utf16), buffer.data(), size)) {
    return result;  // GetLastError tells the caller why
  }
  result = String::copyOf(buffer.data());
  return result;
}

String CVolumeManager::getVolumeNameForMountPoint(const String& path) const {
  String result{String::Null()};
  if (!boundVolumeNameForMountPoint) return result;
  const String mountPoint = toWCharString(withTrailingBackslash(path));
  const DWORD size = static_cast<DWORD>(std::wcslen(wide(mountPoint))) + 101;
  std::vector<wchar_t> buffer(size + 1, L'\0');
  if (!boundVolumeNameForMountPoint(wide(mountPoint), buffer.data(), size)) {
    return result;  // GetLastError tells the caller why
  }
  result = String::copyOf(buffer.data());
  return result;
}

String CVolumeManager::getVolumeLabel(const String& root) const {
  const String utf16 = toWCharString(root);
  std::vector<wchar_t> label(1001, L'\0');
  if (!GetVolumeInformationW(wide(utf16), label.data(), 1000, nullptr, nullptr, nullptr, nullptr,
                             0)) {
    throwLastError();
  }
  return String::copyOf(label.data());
}

void CVolumeManager::getFreeSpace(const String& path, uint64_t* freeToCaller,
                                  uint64_t* totalFree) const {
  const String root = toWCharString(withTrailingBackslash(path));
  uint64_t callers = 0;
  uint64_t total = 0;
  if (boundFreeSpace) {
    ULARGE_INTEGER available;
    ULARGE_INTEGER free;
    if (!boundFreeSpace(wide(root), &available, nullptr, &free)) throwLastError();
    callers = available.QuadPart;
    total = free.QuadPart;
  } else {
    DWORD sectorsPerCluster;
    DWORD bytesPerSector;
    DWORD freeClusters;
    DWORD clusters;
    if (!GetDiskFreeSpaceW(wide(root), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &clusters)) {
      throwLastError();
    }
    callers = total = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector * freeClusters;
  }
  if (freeToCaller) *freeToCaller = callers;
  if (totalFree) *totalFree = total;
}

uint32_t CVolumeManager::getDriveType(const String& path) const {
  const String text = withoutLeadingSlash(path);
  // No letter, no root: rather than the current drive's type that an empty root asks for.
  if (text->isEmpty()) return DRIVE_NO_ROOT_DIR;
  const String root = toWCharString(text.substring(0, 1) + L":\\");
  return GetDriveTypeW(wide(root));
}

bool CVolumeManager::isNetworkDrive(const String& path) const {
  return getDriveType(path) == DRIVE_REMOTE;
}

bool CVolumeManager::isCDROM(const String& path) const {
  return getDriveType(path) == DRIVE_CDROM;
}

P<IConstEnum> CVolumeManager::getVolumeNames() const {
  if (!boundFindFirstVolume || !boundFindNextVolume || !boundFindVolumeClose) return nullptr;
  P<IConstArray> names = createEmptyConstArray();
  wchar_t buffer[MAX_PATH] = {};
  HANDLE search = boundFindFirstVolume(buffer, MAX_PATH);
  if (search == INVALID_HANDLE_VALUE) return names->getConstEnum();
  do {
    const String name = String::copyOf(buffer);
    names->add(PC<IBase>(name.get()));
  } while (boundFindNextVolume(search, buffer, MAX_PATH));
  boundFindVolumeClose(search);
  return names->getConstEnum();
}

P<IConstEnum> CVolumeManager::getDriveLetters() const {
  constexpr DWORD kSize = 2000;
  // One unit more than Windows is told of, so that the list always ends in the buffer.
  std::vector<wchar_t> buffer(kSize + 1, L'\0');
  if (GetLogicalDriveStringsW(kSize, buffer.data()) == 0) throwLastError();
  P<IConstArray> roots = createEmptyConstArray();
  addStrings(*roots, buffer.data(), buffer.data() + buffer.size());
  return roots->getConstEnum();
}

P<IConstEnum> CVolumeManager::getVolumePathNames(const String& volumeName) const {
  if (!boundVolumePathNames) return nullptr;
  const String name = toWCharString(volumeName);
  P<IConstArray> paths = createEmptyConstArray();
  DWORD needed = 0;
  if (boundVolumePathNames(wide(name), nullptr, 0, &needed)) return paths->getConstEnum();
  const DWORD error = GetLastError();
  if (error != ERROR_MORE_DATA) throwError(error, String(String::Null()), nullptr);
  const DWORD size = needed + 1000;
  std::vector<wchar_t> buffer(size + 1, L'\0');
  if (!boundVolumePathNames(wide(name), buffer.data(), size, &needed)) throwLastError();
  addStrings(*paths, buffer.data(), buffer.data() + buffer.size());
  return paths->getConstEnum();
}

uint32_t CVolumeManager::getStorageProperties(const String& drive, void* buffer,
                                              uint32_t size) const {
  const String text = withoutLeadingSlash(drive);
  const String letter = text->isEmpty() ? text : text.substring(0, 1);
  const unsigned int c = letter->charAt(0);
  if (c < 'A' || c > 'Z') throw storageError(letter, String("Invalid drive letter"));
  const String device = toWCharString(String(L"\\\\.\\") + letter + L":");
  // No read or write access is needed to ask the device about itself.
  const CKernelHandle handle(CreateFileW(wide(device), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
  if (!handle) throw storageError(letter, getErrorText(GetLastError()));
  std::memset(buffer, 0, size);
  STORAGE_PROPERTY_QUERY query = {};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  DWORD returned = 0;
  if (!DeviceIoControl(handle.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), buffer,
                       size, &returned, nullptr)) {
    throw storageError(letter, getErrorText(GetLastError()));
  }
  return std::min<uint32_t>(returned, size);
}

String CVolumeManager::getSerialNumber(const String& drive) const {
  std::vector<uint8_t> descriptor(kDescriptorBufferSize, 0);
  const uint32_t returned = getStorageProperties(drive, descriptor.data(), kDescriptorBufferSize);
  const uint32_t offset = readUInt32(descriptor, kSerialNumberOffsetOffset);
  // The offset is the device's word: a serial number that does not begin inside what
  // the device wrote is none, and it ends with the written bytes at the latest.
  if (offset == 0 || offset >= returned) return String();
  const char* start = reinterpret_cast<const char*>(descriptor.data() + offset);
  const size_t length = strnlen(start, returned - offset);
  const String text = String::copyOf(start, static_cast<int>(length)).trimmed(L' ');
  int first = 0;
  while (first < text->length() && text->charAt(first) < 0x20) ++first;
  if (first == text->length()) return String();
  return decodeSerialNumber(text.substring(first));
}

bool CVolumeManager::isRemovable(const String& drive) const {
  std::vector<uint8_t> descriptor(kDescriptorBufferSize, 0);
  getStorageProperties(drive, descriptor.data(), kDescriptorBufferSize);
  if (descriptor[kRemovableMediaOffset] != 0) return true;
  switch (readUInt32(descriptor, kBusTypeOffset)) {
    case BusType1394:
    case BusTypeFibre:
    case BusTypeUsb:
    case BusTypeSd:
    case BusTypeMmc: return true;
    default: return getDriveType(drive) == DRIVE_REMOVABLE;
  }
}

String CVolumeManager::withTrailingBackslash(const String& path) {
  if (path->endsWith("/")) return path.substring(0, path->length() - 1) + L"\\";
  if (!path->endsWith("\\")) return path + L"\\";
  return path;
}

String CVolumeManager::decodeSerialNumber(const String& text) {
  const String bytes = toCPString(text);
  const char* digits = static_cast<const char*>(bytes->data());
  const size_t length = std::strlen(digits);
  std::string decoded;
  for (size_t group = 0; group < length; group += 4) {
    // The two characters of each 16-bit word come swapped.
    for (size_t at : {group + 2, group}) {
      const int value = hexPair(digits, length, at);
      if (value < 0x20 || value > 0x7E) return text;
      decoded.push_back(static_cast<char>(value));
    }
  }
  return String::copyOf(decoded.c_str(), static_cast<int>(decoded.size())).trimmed(L' ');
}

}  // namespace ovra::win32
