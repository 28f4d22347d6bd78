#include "core/collections/CConstArray.h"

#include "core/collections/ArrayAlgorithms.h"
#include "core/collections/IArray.h"
#include "core/errors/CEndOfEnumError.h"

namespace ovra {

P<CConstArray> makeEmptyConstArray() {
  return P<CConstArray>::adopt(new CConstArray());
}

P<IConstArray> createEmptyConstArray() {
  return makeEmptyConstArray();
}

CConstArray::CConstArray() : store(Store::create()) {}

void CConstArray::add(const PC<IBase>& object) {
  store->append(object);
}

void CConstArray::addAll(IConstEnum& source) {
  arraydetail::insertFromEnum(*store, -1, source);
}

bool CConstArray::remove(const PC<IBase>& object) {
  return store->remove(object.get());
}

void CConstArray::removeAll(IConstEnum& source) {
  while (source.hasMore()) store->remove(source.next().get());
}

void CConstArray::clear() {
  store->clear();
}

int CConstArray::size() const {
  return store->getSize();
}

bool CConstArray::contains(const PC<IBase>& object) const {
  return store->indexOf(object.get()) >= 0;
}

P<IConstEnum> CConstArray::getConstEnum() const {
  return P<IConstEnum>::adopt(new CConstEnum(store));
}

bool CConstArray::isEmpty() const {
  return store->getSize() == 0;
}

void CConstArray::removeAll() {
  store->clear();
}

void CConstArray::trimToSize() {
  if (store->getCapacity() > store->getSize()) store->setCapacity(store->getSize());
}

void CConstArray::insert(int index, const PC<IBase>& object) {
  if (index == -1) index = store->getSize();
  store->insertSpace(index, 1);
  store->getAt(index) = object;
}

void CConstArray::insertAll(int index, IConstEnum& source) {
  arraydetail::insertFromEnum(*store, index, source);
}

void CConstArray::insertAll(int index, const IConstArray& source) {
  arraydetail::insertFromArray(*store, index, source, &source == this);
}

void CConstArray::insertAll(int index, const IArray& source) {
  arraydetail::insertFromArray(*store, index, source, false);
}

void CConstArray::insertBefore(const PC<IBase>& existing, const PC<IBase>& object) {
  store->insertBefore(existing.get(), object);
}

void CConstArray::insertAllBefore(const PC<IBase>& existing, IConstEnum& source) {
  insertAll(store->indexOf(existing.get()), source);
}

void CConstArray::insertAllBefore(const PC<IBase>& existing, const IConstArray& source) {
  insertAll(store->indexOf(existing.get()), source);
}

void CConstArray::insertAllBefore(const PC<IBase>& existing, const IArray& source) {
  insertAll(store->indexOf(existing.get()), source);
}

void CConstArray::removeAt(int index) {
  store->removeAt(index);
}

void CConstArray::moveTo(int index, const PC<IBase>& object) {
  store->moveTo(index, object);
}

void CConstArray::move(int to, int from) {
  store->move(to, from);
}

int CConstArray::indexOf(const PC<IBase>& object) const {
  return store->indexOf(object.get());
}

int CConstArray::indexOfFrom(int start, const PC<IBase>& object) const {
  return store->indexOf(object.get(), start);
}

void CConstArray::setSize(int n) {
  store->setSize(n);
}

const IBase* CConstArray::getAt(int index) const {
  return store->getAt(index).get();
}

void CConstArray::setAt(int index, const PC<IBase>& object) {
  store->getAt(index) = object;
}

const IBase* CConstArray::getConstAt(int index) const {
  return store->getAt(index).get();
}

void CConstArray::sort(CompareFunction compare, intptr_t context) {
  arraydetail::heapSort(*store, [compare, context](const PC<IBase>& a, const PC<IBase>& b) {
    return compare(&a, &b, context);
  });
}

void CConstArray::sort(bool ascending) {
  using namespace arraydetail;
  heapSort(*store, ascending ? compareAscending<PC<IBase>> : compareDescending<PC<IBase>>);
}

CConstArray::CConstEnum::CConstEnum(const P<Store>& store) : store(store), position(0) {}

bool CConstArray::CConstEnum::hasMore() {
  return position < store->getSize();
}

int CConstArray::CConstEnum::count() {
  return store->getSize();
}

PC<IBase> CConstArray::CConstEnum::next() const {
  if (position >= store->getSize()) throw CEndOfEnumError(this, nullptr);
  return store->getAt(position++);
}

void CConstArray::CConstEnum::reset() {
  position = 0;
}

}  // namespace ovra
