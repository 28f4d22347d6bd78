#include "core/values/CValueList.h"

#include "core/collections/IArray.h"
#include "core/collections/nextAs.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/object/Cast.h"
#include "core/values/CBool.h"
#include "core/values/CDouble.h"
#include "core/values/CFloat.h"
#include "core/values/CInt.h"
#include "core/values/CInt64.h"
#include "core/values/ValueCoercion.h"
#include "streams/IURI.h"

namespace ovra {

CValueList::CValueList(bool caseSensitive) : caseSensitive(caseSensitive) {}

CValueList::CValueList(const IValueList& other) : caseSensitive(true) {
  assign(other);
}

CValueList::CValueList(const CValueList& other)
    : CValueList(static_cast<const IValueList&>(other)) {}

P<CValueList> CValueList::create(bool caseSensitive) {
  return P<CValueList>::adopt(new CValueList(caseSensitive));
}

P<CValueList> CValueList::create(const IValueList& other) {
  return P<CValueList>::adopt(new CValueList(other));
}

String CValueList::keyOf(const String& name) const {
  return caseSensitive ? name : name.toLowerCase();
}

bool CValueList::isCaseSensitive() const {
  return caseSensitive;
}

bool CValueList::has(const String& name) const {
  return table.find(keyOf(name)) != nullptr;
}

P<IBase> CValueList::get(const String& name) const {
  const Table::Node* node = table.find(keyOf(name));
  return node ? node->value.value : nullptr;
}

bool CValueList::getBool(const String& name, bool def) const {
  return toBool(get(name).get(), def);
}

int CValueList::getInt(const String& name, int def) const {
  return toInt(get(name).get(), def);
}

int64_t CValueList::getInt64(const String& name, int64_t def) const {
  return toInt64(get(name).get(), def);
}

float CValueList::getFloat(const String& name, float def) const {
  return toFloat(get(name).get(), def);
}

double CValueList::getDouble(const String& name, double def) const {
  return toDouble(get(name).get(), def);
}

String CValueList::getString(const String& name, const String& def) const {
  String text = getString(name);
  return text->isNull() ? def : text;
}

String CValueList::getString(const String& name) const {
  // A null pointer makes the null string.
  return String(cast<IString>(get(name).get()));
}

P<IURI> CValueList::getURI(const String& name, const P<IURI>& def) const {
  P<IBase> value = get(name);
  IURI* uri = cast<IURI>(value.get());
  return uri ? P<IURI>(uri) : def;
}

P<IValueList> CValueList::getValueList(const String& name, const P<IValueList>& def) const {
  P<IBase> value = get(name);
  IValueList* list = cast<IValueList>(value.get());
  return list ? P<IValueList>(list) : def;
}

P<IArray> CValueList::getArray(const String& name) const {
  P<IArray> result = createArray();
  P<IBase> value = get(name);
  if (IArray* stored = cast<IArray>(value.get())) {
    for (int i = 0; i < stored->size(); ++i) {
      result->add(P<IBase>(castChecked<IValueList>(stored->getAt(i))));
    }
  }
  return result;
}

bool CValueList::set(const String& name, P<IBase> value) {
  const String key = keyOf(name);
  const uint32_t hash = Table::hashOf(key);
  if (Table::Node* node = table.find(key, hash)) {
    node->value.value = value;
    return false;
  }
  return table.put(key, hash, Entry{name, value});
}

bool CValueList::setInt(const String& name, int value) {
  return set(name, CInt::create(value));
}

bool CValueList::setInt64(const String& name, int64_t value) {
  return set(name, CInt64::create(value));
}

bool CValueList::setBool(const String& name, bool value) {
  return set(name, CBool::create(value));
}

bool CValueList::setDouble(const String& name, double value) {
  return set(name, CDouble::create(value));
}

bool CValueList::setFloat(const String& name, float value) {
  return set(name, CFloat::create(value));
}

bool CValueList::setArray(const String& name, P<IArray> values) {
  P<IArray> lists = createArray();
  // A null source has no elements: an empty array is stored.
  const int size = values ? values->size() : 0;
  for (int i = 0; i < size; ++i) {
    lists->add(P<IBase>(dynamic_cast<IValueList*>(values->getAt(i))));
  }
  return set(name, lists);
}

bool CValueList::remove(const String& name) {
  return table.remove(keyOf(name));
}

void CValueList::clear() {
  table.clear();
}

P<IConstEnum> CValueList::getNames() const {
  return P<IConstEnum>::adopt(new CNameEnum(*this));
}

P<IValueList> CValueList::clone() const {
  return create(*this);
}

IValueList& CValueList::assign(const IValueList& other) {
  // Clearing first would empty the very list the copy is to be read from.
  if (&other == static_cast<const IValueList*>(this)) return *this;
  clear();
  caseSensitive = other.isCaseSensitive();
  P<IConstEnum> names = other.getNames();
  while (names->hasMore()) {
    String name(nextAs<IString>(names));
    set(name, other.get(name));
  }
  return *this;
}

CValueList::CNameEnum::CNameEnum(const CValueList& owner) : list(&owner) {
  reset();
}

bool CValueList::CNameEnum::hasMore() {
  return more && !isStale();
}

int CValueList::CNameEnum::count() {
  return -1;
}

PC<IBase> CValueList::CNameEnum::next() const {
  // The error carries no object, so that it does not keep the walk, and through it the
  // list, alive.
  if (!more || isStale()) throw CEndOfEnumError(nullptr, nullptr);
  PC<IBase> name(node->value.name.get());
  more = advance();
  return name;
}

void CValueList::CNameEnum::reset() {
  table = &list->table;
  buckets = table->getBuckets();
  bucketCount = table->getBucketCount();
  changeCount = table->getChangeCount();
  bucket = -1;
  node = nullptr;
  more = advance();
}

bool CValueList::CNameEnum::advance() const {
  if (node && node->next) {
    node = node->next;
    return true;
  }
  node = nullptr;
  while (++bucket < bucketCount) {
    if (buckets[bucket]) {
      node = buckets[bucket];
      return true;
    }
  }
  bucket = bucketCount;
  return false;
}

bool CValueList::CNameEnum::isStale() const {
  return table->getChangeCount() != changeCount;
}

}  // namespace ovra
