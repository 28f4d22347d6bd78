#pragma once

#include <windows.h>

#include <cstdint>

#include "core/collections/IConstEnum.h"
#include "core/memory/IMemoryBlock.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/stores/IValueStore.h"
#include "text/String.h"

namespace ovra::win32 {

// A value store over one open key of the Windows registry: values are the key's values,
// keys its sub keys. Every operation goes to the registry at once, so flush and reload
// have nothing to do. Value types: strings REG_SZ (with their terminator), 32-bit
// integers and booleans REG_DWORD (1 or 0), 64-bit integers REG_QWORD, doubles the 8
// bytes of the IEEE-754 value as REG_BINARY, bytes REG_BINARY. A getter takes a value
// only of its own type (and, for the fixed-size ones, of exactly its size); anything
// else gives the default with the found flag false.
//
// The mode decides how the key is opened: with the write bit it is created when missing
// (with every missing key above it) for writing, and for reading too with the read bit;
// without it, it is only opened, for reading with the read bit. A store whose key did
// not exist, and was not created, stays without a key for its whole life: it reads as
// empty, its changes throw, and openKey gives null.
//
// Names are passed to the registry as they are ("/" is no separator in them); a name
// holding U+0000, which the registry would cut short, is refused.
//
//   P<CRegistryValueStore> store = CRegistryValueStore::create(HKEY_CURRENT_USER,
//       String(L"Software\\Example"), kValueStoreReadWrite);
//   store->setInt(String(L"volume"), 7);
class CRegistryValueStore : public CObject, public virtual IValueStore {
public:
  // A store on the sub key path (backslash-separated; empty for the base key itself) of
  // the open key `baseKey`, opened as the mode says. Throws CInvalidArgError when the
  // path holds U+0000, CFileNotFoundError when the registry reports a missing path (other
  // than a missing key without the write bit), and CError with the system's text for
  // any other failure.
  static P<CRegistryValueStore> create(HKEY baseKey, const String& subKeyPath, int32_t mode);

  // The predefined key of "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"
  // or "HKEY_USERS", compared case-sensitively. Throws CError "Unknown registry base key:
  // %KEY%" (localized) for any other name.
  static HKEY parseBaseKey(const String& name);

  ~CRegistryValueStore() override;
  CRegistryValueStore(const CRegistryValueStore&) = delete;
  CRegistryValueStore& operator=(const CRegistryValueStore&) = delete;

  // Sets the value; every setter ends here. Throws CInvalidArgError for a name holding
  // U+0000, CError (access denied) in a store without key, and CError with the
  // registry's error when it refuses (a key opened without the write bit, for one).
  virtual void setValue(const String& name, DWORD type, const void* data, DWORD size);
  // Opens the key at `path` below `root`, creating it and, where the registry asks for
  // it, each missing key above it from the top down. Throws CError with the registry's
  // error (CFileNotFoundError for a missing path).
  virtual HKEY createKey(HKEY root, const String& path, REGSAM access);

  // The setters throw as setValue does.
  void setString(const String& name, const String& value) override;
  void setInt(const String& name, int32_t value) override;
  void setInt64(const String& name, int64_t value) override;
  void setBool(const String& name, bool value) override;
  void setDouble(const String& name, double value) override;
  void setMemoryBlock(const String& name, const IMemoryBlock& block) override;
  // Also throws CInvalidArgError for a negative count, or null bytes with a count.
  void setBinary(const String& name, const void* bytes, int32_t count) override;

  // Every getter throws CInvalidArgError for a name holding U+0000 and CError with the
  // registry's error when it cannot read; the fixed-size getters also throw CError (more
  // data) for a value larger than their type, whatever its type.
  //
  // The text without its trailing zero units; a value under 2 bytes gives the default.
  String getString(const String& name, const String& defaultValue, bool* found) override;
  int32_t getInt(const String& name, int32_t defaultValue, bool* found) override;
  int64_t getInt64(const String& name, int64_t defaultValue, bool* found) override;
  // True for any number but 0.
  bool getBool(const String& name, bool defaultValue, bool* found) override;
  double getDouble(const String& name, double defaultValue, bool* found) override;
  P<IMemoryBlock> getMemoryBlock(const String& name, const P<IMemoryBlock>& defaultBlock,
                                 bool* found) override;

  // A new store on the sub key, opened by its own mode; null when this store has no key,
  // or when the sub key is missing and the mode has no write bit. Throws as create.
  P<IValueStore> openKey(const String& name, int32_t mode) override;
  // False in a store without key; throw CInvalidArgError for a name holding U+0000.
  bool hasValue(const String& name) override;
  bool hasKey(const String& name) override;
  // In the registry's index order; empty in a store without key. Throw CError with the
  // registry's error when the key cannot be asked.
  P<IConstEnum> getValueNames() override;
  P<IConstEnum> getKeyNames() override;
  // Throws CInvalidArgError for a name holding U+0000, CFileNotFoundError in a store
  // without key or for a value that is not there, and CError with the registry's error.
  void deleteValue(const String& name) override;
  // Removes the sub key with everything below it. Throws as deleteValue, and
  // CInvalidArgError for the empty name, which would name this store's own key.
  void deleteKey(const String& name) override;
  void flush() override;
  void reload() override;

  // Whether the store has a key: false when it was missing and not created.
  bool hasRegistryKey() const { return key != nullptr; }

private:
  CRegistryValueStore(HKEY baseKey, const String& subKeyPath, int32_t mode);

  // Reads the value into `size` bytes at `buffer`: true when it is there with exactly
  // that type and size, false when it is missing or differs. Throws CError with the
  // registry's error (more data for a larger value).
  bool queryValue(const String& name, DWORD type, void* buffer, DWORD size, bool* found);
  // The value's bytes when it is there with that type, else null.
  P<IMemoryBlock> readValueBlock(const String& name, DWORD type, bool* found);
  P<IConstEnum> enumerateNames(bool subKeys);

  // The open key; null when it was missing and not created.
  HKEY key;
};

}  // namespace ovra::win32
