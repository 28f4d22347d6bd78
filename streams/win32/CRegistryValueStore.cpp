#include "streams/win32/CRegistryValueStore.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "core/collections/CEmptyEnum.h"
#include "core/collections/IArray.h"
#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/localize.h"
#include "core/memory/CMemoryBlock.h"
#include "core/win32/Win32Error.h"
#include "core/win32/WindowsVersion.h"

namespace ovra::win32 {

namespace {

// The access of each mode (bit 1 read, bit 2 write).
constexpr REGSAM kNoAccess = 0;
constexpr REGSAM kReadAccess = KEY_READ;
constexpr REGSAM kWriteAccess = KEY_WRITE;
constexpr REGSAM kReadWriteAccess = KEY_READ | KEY_WRITE;
// The least capacity of the name buffer of the enumerations, in characters.
constexpr DWORD kLeastNameCapacity = 2048;

const wchar_t* units(const String& text) {
  return static_cast<const wchar_t*>(text->data());
}

[[noreturn]] void throwRegistryError(LONG code) {
  throwError(static_cast<uint32_t>(code), String(String::Null()), nullptr);
}

// The name as terminated UTF-16 text. Throws CInvalidArgError, naming `method` and the
// store (null while it is being made), when the name holds U+0000.
String registryName(const String& name, const char* method, const IBase* store) {
  const String wide = toWCharString(name);
  const size_t count = static_cast<size_t>(wide->byteLength()) / sizeof(wchar_t);
  if (std::wcslen(units(wide)) != count) {
    throw CInvalidArgError(String("a name holding U+0000"), String(method), store, nullptr);
  }
  return wide;
}

}  // namespace

P<CRegistryValueStore> CRegistryValueStore::create(HKEY baseKey, const String& subKeyPath,
                                                   int32_t mode) {
  return P<CRegistryValueStore>::adopt(new CRegistryValueStore(baseKey, subKeyPath, mode));
}

CRegistryValueStore::CRegistryValueStore(HKEY baseKey, const String& subKeyPath, int32_t mode)
    : key(nullptr) {
  const String path = registryName(subKeyPath, "CRegistryValueStore::create", nullptr);
  const bool read = (mode & kValueStoreRead) != 0;
  if ((mode & kValueStoreWrite) != 0) {
    key = createKey(baseKey, path, read ? kReadWriteAccess : kWriteAccess);
    return;
  }
  const LONG code = RegOpenKeyExW(baseKey, units(path), 0, read ? kReadAccess : kNoAccess, &key);
  if (code == ERROR_FILE_NOT_FOUND) {
    key = nullptr;
  } else if (code != ERROR_SUCCESS) {
    key = nullptr;
    throwRegistryError(code);
  }
}

CRegistryValueStore::~CRegistryValueStore() {
  if (key) RegCloseKey(key);
}

HKEY CRegistryValueStore::parseBaseKey(const String& name) {
  static const struct {
    const wchar_t* name;
    HKEY key;
  } kBaseKeys[] = {
      {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {L"HKEY_USERS", HKEY_USERS},
  };
  for (const auto& base : kBaseKeys) {
    if (name == String(base.name)) return base.key;
  }
  const String text = localize(String("ovra.win32.CRegistryValueStore.unknownBaseKey"),
                               String("Unknown registry base key: %KEY%"));
  throw CError(text.replaceAll(String("%KEY%"), name), String(String::Null()));
}

void CRegistryValueStore::setValue(const String& name, DWORD type, const void* data, DWORD size) {
  const String valueName = registryName(name, "CRegistryValueStore::setValue", this);
  if (!key) throwRegistryError(ERROR_ACCESS_DENIED);
  const LONG code =
      RegSetValueExW(key, units(valueName), 0, type, static_cast<const BYTE*>(data), size);
  if (code != ERROR_SUCCESS) throwRegistryError(code);
}

HKEY CRegistryValueStore::createKey(HKEY root, const String& path, REGSAM access) {
  const String wide = toWCharString(path);
  HKEY created = nullptr;
  DWORD disposition = 0;
  LONG code =
      RegCreateKeyExW(root, units(wide), 0, nullptr, 0, access, nullptr, &created, &disposition);
  if (code == ERROR_FILE_NOT_FOUND) {
    const IString::Position slash = wide->findLast(static_cast<unsigned int>(L'\\'));
    if (!slash.isEnd()) {
      // Makes the parents from the top down, then this key again.
      RegCloseKey(createKey(root, wide.substring(IString::Position(), slash), access));
      code = RegCreateKeyExW(root, units(wide), 0, nullptr, 0, access, nullptr, &created,
                             &disposition);
    }
  }
  if (code != ERROR_SUCCESS) throwRegistryError(code);
  return created;
}

void CRegistryValueStore::setString(const String& name, const String& value) {
  const String text = toWCharString(value);
  // With the terminator, which the conversion guarantees.
  setValue(name, REG_SZ, text->data(), static_cast<DWORD>(text->byteLength()) + sizeof(wchar_t));
}

void CRegistryValueStore::setInt(const String& name, int32_t value) {
  const DWORD number = static_cast<DWORD>(value);
  setValue(name, REG_DWORD, &number, sizeof number);
}

void CRegistryValueStore::setInt64(const String& name, int64_t value) {
  const uint64_t number = static_cast<uint64_t>(value);
  setValue(name, REG_QWORD, &number, sizeof number);
}

void CRegistryValueStore::setBool(const String& name, bool value) {
  const DWORD number = value ? 1 : 0;
  setValue(name, REG_DWORD, &number, sizeof number);
}

void CRegistryValueStore::setDouble(const String& name, double value) {
  setValue(name, REG_BINARY, &value, sizeof value);
}

void CRegistryValueStore::setMemoryBlock(const String& name, const IMemoryBlock& block) {
  setValue(name, REG_BINARY, block.getData(), static_cast<DWORD>(block.getSize()));
}

void CRegistryValueStore::setBinary(const String& name, const void* bytes, int32_t count) {
  // A negative count would reach the registry as a size of gigabytes.
  if (count < 0 || (!bytes && count > 0)) {
    throw CInvalidArgError(String("count"), String("CRegistryValueStore::setBinary"), this,
                           nullptr);
  }
  setValue(name, REG_BINARY, bytes, static_cast<DWORD>(count));
}

String CRegistryValueStore::getString(const String& name, const String& defaultValue, bool* found) {
  const P<IMemoryBlock> block = readValueBlock(name, REG_SZ, nullptr);
  if (!block || block->getSize() < 2) {
    if (found) *found = false;
    return defaultValue;
  }
  std::wstring text(static_cast<size_t>(block->getSize()) / sizeof(wchar_t), L'\0');
  std::memcpy(&text[0], block->getData(), text.size() * sizeof(wchar_t));
  // The terminator, and any zero units written with it; nothing else is cut.
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  if (found) *found = true;
  return String::copyOf(text.data(), static_cast<int>(text.size()));
}

int32_t CRegistryValueStore::getInt(const String& name, int32_t defaultValue, bool* found) {
  DWORD number = 0;
  return queryValue(name, REG_DWORD, &number, sizeof number, found) ? static_cast<int32_t>(number)
                                                                    : defaultValue;
}

int64_t CRegistryValueStore::getInt64(const String& name, int64_t defaultValue, bool* found) {
  uint64_t number = 0;
  return queryValue(name, REG_QWORD, &number, sizeof number, found) ? static_cast<int64_t>(number)
                                                                    : defaultValue;
}

bool CRegistryValueStore::getBool(const String& name, bool defaultValue, bool* found) {
  DWORD number = 0;
  return queryValue(name, REG_DWORD, &number, sizeof number, found) ? number != 0 : defaultValue;
}

double CRegistryValueStore::getDouble(const String& name, double defaultValue, bool* found) {
  double number = 0;
  return queryValue(name, REG_BINARY, &number, sizeof number, found) ? number : defaultValue;
}

P<IMemoryBlock> CRegistryValueStore::getMemoryBlock(const String& name,
                                                    const P<IMemoryBlock>& defaultBlock,
                                                    bool* found) {
  P<IMemoryBlock> block = readValueBlock(name, REG_BINARY, found);
  return block ? block : defaultBlock;
}

P<IValueStore> CRegistryValueStore::openKey(const String& name, int32_t mode) {
  registryName(name, "CRegistryValueStore::openKey", this);
  if (!key) return P<IValueStore>();
  P<CRegistryValueStore> store = create(key, name, mode);
  if (!store->key) return P<IValueStore>();
  return store;
}

bool CRegistryValueStore::hasValue(const String& name) {
  const String valueName = registryName(name, "CRegistryValueStore::hasValue", this);
  return key && RegQueryValueExW(key, units(valueName), nullptr, nullptr, nullptr, nullptr) ==
                    ERROR_SUCCESS;
}

bool CRegistryValueStore::hasKey(const String& name) {
  const String keyName = registryName(name, "CRegistryValueStore::hasKey", this);
  if (!key) return false;
  HKEY sub = nullptr;
  if (RegOpenKeyExW(key, units(keyName), 0, KEY_QUERY_VALUE, &sub) != ERROR_SUCCESS) return false;
  RegCloseKey(sub);
  return true;
}

P<IConstEnum> CRegistryValueStore::getValueNames() {
  return enumerateNames(false);
}

P<IConstEnum> CRegistryValueStore::getKeyNames() {
  return enumerateNames(true);
}

void CRegistryValueStore::deleteValue(const String& name) {
  const String valueName = registryName(name, "CRegistryValueStore::deleteValue", this);
  if (!key) throwRegistryError(ERROR_FILE_NOT_FOUND);
  const LONG code = RegDeleteValueW(key, units(valueName));
  if (code != ERROR_SUCCESS) throwRegistryError(code);
}

void CRegistryValueStore::deleteKey(const String& name) {
  const String keyName = registryName(name, "CRegistryValueStore::deleteKey", this);
  // The registry reads the empty name as the key itself.
  if (keyName->isEmpty()) {
    throw CInvalidArgError(String("the empty key name"), String("CRegistryValueStore::deleteKey"),
                           this, nullptr);
  }
  if (!key) throwRegistryError(ERROR_FILE_NOT_FOUND);
  // Only the NT family's shell removes a key that has keys below it.
  const LONG code = isWindowsNT() ? static_cast<LONG>(SHDeleteKeyW(key, units(keyName)))
                                  : RegDeleteKeyW(key, units(keyName));
  if (code != ERROR_SUCCESS) throwRegistryError(code);
}

void CRegistryValueStore::flush() {}

void CRegistryValueStore::reload() {}

bool CRegistryValueStore::queryValue(const String& name, DWORD type, void* buffer, DWORD size,
                                     bool* found) {
  const String valueName = registryName(name, "CRegistryValueStore::queryValue", this);
  bool result = false;
  if (key) {
    DWORD storedType = 0;
    DWORD count = size;
    const LONG code = RegQueryValueExW(key, units(valueName), nullptr, &storedType,
                                       static_cast<BYTE*>(buffer), &count);
    if (code == ERROR_SUCCESS) {
      result = storedType == type && count == size;
    } else if (code != ERROR_FILE_NOT_FOUND) {
      throwRegistryError(code);
    }
  }
  if (found) *found = result;
  return result;
}

P<IMemoryBlock> CRegistryValueStore::readValueBlock(const String& name, DWORD type, bool* found) {
  const String valueName = registryName(name, "CRegistryValueStore::readValueBlock", this);
  P<IMemoryBlock> block;
  if (key) {
    DWORD storedType = 0;
    DWORD size = 0;
    LONG code = RegQueryValueExW(key, units(valueName), nullptr, &storedType, nullptr, &size);
    if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND) throwRegistryError(code);
    if (code == ERROR_SUCCESS && storedType == type) {
      P<CMemoryBlock> bytes = CMemoryBlock::create(static_cast<int32_t>(size));
      DWORD count = size;
      code =
          RegQueryValueExW(key, units(valueName), nullptr, &storedType, bytes->getData(), &count);
      if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND) throwRegistryError(code);
      // A value deleted, shrunk or retyped between the two calls is taken as it is now.
      if (code == ERROR_SUCCESS && storedType == type) {
        bytes->setSize(static_cast<int32_t>(count));
        block = bytes;
      }
    }
  }
  if (found) *found = block != nullptr;
  return block;
}

P<IConstEnum> CRegistryValueStore::enumerateNames(bool subKeys) {
  if (!key) return makeEmptyEnum();
  DWORD longest = 0;
  const LONG info = subKeys
                        ? RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longest,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                        : RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, &longest, nullptr, nullptr, nullptr);
  if (info != ERROR_SUCCESS) throwRegistryError(info);
  const DWORD capacity = std::max<DWORD>(2 * longest, kLeastNameCapacity);
  std::vector<wchar_t> buffer(capacity + 2);
  P<IArray> names = createArray();
  for (DWORD index = 0;; ++index) {
    DWORD count = capacity;
    FILETIME lastWrite;
    const LONG code = subKeys ? RegEnumKeyExW(key, index, buffer.data(), &count, nullptr, nullptr,
                                              nullptr, &lastWrite)
                              : RegEnumValueW(key, index, buffer.data(), &count, nullptr, nullptr,
                                              nullptr, nullptr);
    // Normally ERROR_NO_MORE_ITEMS after the last one.
    if (code != ERROR_SUCCESS) break;
    names->add(String::copyOf(buffer.data(), static_cast<int>(count)).getPointer());
  }
  return getEnum(names);
}

}  // namespace ovra::win32
