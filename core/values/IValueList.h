#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra {

class IArray;
class IConstEnum;
class IURI;

// A set of named values: a map from names to counted objects (which may be null),
// with typed setters that box plain values and typed getters that convert what they
// find back, falling back to the caller's default. Names are compared exactly or
// without regard to case, as the list was made.
//
//   P<IValueList> values = CValueList::create(false);
//   values->setInt(String(L"Width"), 640);
//   int width = values->getInt(String(L"WIDTH"), 0);  // 640
class IValueList : public virtual IBase {
public:
  virtual bool isCaseSensitive() const = 0;
  virtual bool has(const String& name) const = 0;
  // The stored object; null when the name is absent or a null was stored.
  virtual P<IBase> get(const String& name) const = 0;
  // The stored value converted as toBool and its siblings do (core/values/ValueCoercion.h);
  // the default for an absent name, a null, or a value the conversion refuses.
  virtual bool getBool(const String& name, bool def) const = 0;
  virtual int getInt(const String& name, int def) const = 0;
  virtual int64_t getInt64(const String& name, int64_t def) const = 0;
  virtual float getFloat(const String& name, float def) const = 0;
  virtual double getDouble(const String& name, double def) const = 0;
  // The stored string; the default when there is none or it is the null string.
  virtual String getString(const String& name, const String& def) const = 0;
  virtual P<IURI> getURI(const String& name, const P<IURI>& def) const = 0;
  virtual P<IValueList> getValueList(const String& name, const P<IValueList>& def) const = 0;
  // A new array of the value lists in the stored array (never the stored array itself);
  // empty when the name holds no array. Throws CCastError, and changes nothing, when an
  // element is no value list.
  virtual P<IArray> getArray(const String& name) const = 0;
  // Stores the object (a reference added) and releases the one it replaces; an entry
  // keeps the name under which it was first set. True when the name was new.
  virtual bool set(const String& name, P<IBase> value) = 0;
  // Box the value and set it.
  virtual bool setInt(const String& name, int value) = 0;
  virtual bool setInt64(const String& name, int64_t value) = 0;
  virtual bool setBool(const String& name, bool value) = 0;
  virtual bool setDouble(const String& name, double value) = 0;
  virtual bool setFloat(const String& name, float value) = 0;
  // set for a handle or pointer to any interface: its IBase is stored.
  template <class IFace>
  bool set(const String& name, const P<IFace>& value) {
    return set(name, P<IBase>(static_cast<IBase*>(value.get())));
  }
  template <class IFace>
  bool set(const String& name, IFace* value) {
    return set(name, P<IBase>(static_cast<IBase*>(value)));
  }
  // Stores a new array of the elements that are value lists (null for the others).
  virtual bool setArray(const String& name, P<IArray> values) = 0;
  // True when an entry was removed.
  virtual bool remove(const String& name) = 0;
  virtual void clear() = 0;
  // The names, as first set, as IString elements; the enumeration cannot tell its count.
  virtual P<IConstEnum> getNames() const = 0;
  // A new list with the same mode and names, sharing the value objects.
  virtual P<IValueList> clone() const = 0;
  // Makes this list a copy of the other (mode, names, shared value objects); a list
  // assigned to itself stays as it is. Returns this list.
  virtual IValueList& assign(const IValueList& other) = 0;
};

}  // namespace ovra
