#pragma once

#include <cstdint>

#include "core/collections/IConstEnum.h"
#include "core/memory/IMemoryBlock.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra {

// A hierarchical store of named, typed values: values under names, and sub-stores
// ("keys") under names, each again a value store. Stores come from the value-store
// manager (getValueStoreManager(), core/registry/Services.h) by URI and mode; the kind
// behind a URI (an XML file, a registry key) is the manager's business.
//
// Getters take a default and an optional found flag: a value that is absent, or that the
// store cannot read as the asked type, gives the default with the flag false; a value
// that is there gives itself with the flag true. The flag is written only when its
// pointer is not null. A store and its sub-stores are used by one thread at a time.
//
//   P<IValueStore> store = getValueStoreManager()->openValueStore(*uri, kValueStoreReadWrite);
//   store->setInt(String(L"volume"), 7);
//   int volume = store->getInt(String(L"volume"), 5, nullptr);
class IValueStore : public virtual IBase {
public:
  // Every setter throws the store's error when it cannot keep the value (a store opened
  // without the write bit throws too; see the store's class).
  virtual void setString(const String& name, const String& value) = 0;
  virtual void setInt(const String& name, int32_t value) = 0;
  virtual void setInt64(const String& name, int64_t value) = 0;
  virtual void setBool(const String& name, bool value) = 0;
  virtual void setDouble(const String& name, double value) = 0;
  // The block's bytes; throws CMethodNotImplementedError in a store without binary values.
  virtual void setMemoryBlock(const String& name, const IMemoryBlock& block) = 0;
  // `count` bytes from `bytes`; throws as setMemoryBlock.
  virtual void setBinary(const String& name, const void* bytes, int32_t count) = 0;

  // The getters throw only when the store cannot be read at all, or when a value that is
  // there cannot be read as its type (the store's class tells which).
  virtual String getString(const String& name, const String& defaultValue, bool* found) = 0;
  virtual int32_t getInt(const String& name, int32_t defaultValue, bool* found) = 0;
  virtual int64_t getInt64(const String& name, int64_t defaultValue, bool* found) = 0;
  virtual bool getBool(const String& name, bool defaultValue, bool* found) = 0;
  virtual double getDouble(const String& name, double defaultValue, bool* found) = 0;
  // A new block with the value's bytes, else the default (which may be null); throws
  // CMethodNotImplementedError in a store without binary values.
  virtual P<IMemoryBlock> getMemoryBlock(const String& name, const P<IMemoryBlock>& defaultBlock,
                                         bool* found) = 0;

  // The sub-store of that name; a missing one is created when the mode has the write
  // bit, else the result is null. Throws the store's error when it cannot be opened.
  virtual P<IValueStore> openKey(const String& name, int32_t mode) = 0;
  virtual bool hasValue(const String& name) = 0;
  virtual bool hasKey(const String& name) = 0;
  // The names (IString objects) of all values, of all sub-stores, in the store's order.
  virtual P<IConstEnum> getValueNames() = 0;
  virtual P<IConstEnum> getKeyNames() = 0;
  // Removes the value; removes the sub-store with everything in it. Each throws the
  // store's error when it cannot (see the store's class for a name that is not there).
  virtual void deleteValue(const String& name) = 0;
  virtual void deleteKey(const String& name) = 0;
  // Makes pending changes durable; reads the backing data again. Each throws the
  // store's error when the backing data cannot be written or read.
  virtual void flush() = 0;
  virtual void reload() = 0;
};

// The mode bits of a store, as given to the manager, the factories and openKey.
constexpr int32_t kValueStoreRead = 1;
constexpr int32_t kValueStoreWrite = 2;
constexpr int32_t kValueStoreReadWrite = kValueStoreRead | kValueStoreWrite;

}  // namespace ovra
