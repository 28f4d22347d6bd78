#include "core/collections/CArray.h"

#include "core/collections/ArrayAlgorithms.h"
#include "core/errors/CEndOfEnumError.h"

namespace ovra {

namespace {

bool hasMoreAt(const CArray::Store& store, int position, bool reverse) {
  return reverse ? position >= 0 && position < store.getSize() : position < store.getSize();
}

int startOf(const CArray::Store& store, bool reverse) {
  return reverse ? store.getSize() - 1 : 0;
}

}  // namespace

P<IArray> createArray() {
  return P<IArray>::adopt(new CArray());
}

P<IEnum> getEnum(const P<IArray>& array) {
  return array->getEnum();
}

CArray::CArray() : store(Store::create()) {}

void CArray::add(const P<IBase>& object) {
  store->append(object);
}

void CArray::addAll(IEnum& source) {
  arraydetail::insertFromEnum(*store, -1, source);
}

bool CArray::remove(const P<IBase>& object) {
  return store->remove(object.get());
}

void CArray::removeAll(IEnum& source) {
  while (source.hasMore()) store->remove(source.next().get());
}

void CArray::clear() {
  store->clear();
}

int CArray::size() const {
  return store->getSize();
}

bool CArray::contains(const P<IBase>& object) const {
  return store->indexOf(object.get()) >= 0;
}

P<IEnum> CArray::getEnum() const {
  return P<IEnum>::adopt(new CEnum(store, false));
}

P<IConstEnum> CArray::getConstEnum() const {
  return P<IConstEnum>::adopt(new CConstEnum(store, false));
}

bool CArray::isEmpty() const {
  return store->getSize() == 0;
}

void CArray::removeAll() {
  store->clear();
}

void CArray::trimToSize() {
  if (store->getCapacity() > store->getSize()) store->setCapacity(store->getSize());
}

void CArray::addAll(const IArray& source) {
  insertAll(-1, source);
}

void CArray::insert(int index, const P<IBase>& object) {
  if (index == -1) index = store->getSize();
  store->insertSpace(index, 1);
  store->getAt(index) = object;
}

void CArray::insertAll(int index, IEnum& source) {
  arraydetail::insertFromEnum(*store, index, source);
}

void CArray::insertAll(int index, const IArray& source) {
  arraydetail::insertFromArray(*store, index, source, &source == this);
}

void CArray::insertBefore(const P<IBase>& existing, const P<IBase>& object) {
  store->insertBefore(existing.get(), object);
}

void CArray::insertAllBefore(const P<IBase>& existing, IEnum& source) {
  insertAll(store->indexOf(existing.get()), source);
}

void CArray::insertAllBefore(const P<IBase>& existing, const IArray& source) {
  insertAll(store->indexOf(existing.get()), source);
}

void CArray::removeAt(int index) {
  store->removeAt(index);
}

void CArray::removeAll(const IArray& source) {
  for (int i = source.size() - 1; i >= 0; --i) store->remove(source.getAt(i));
}

void CArray::moveTo(int index, const P<IBase>& object) {
  store->moveTo(index, object);
}

void CArray::move(int to, int from) {
  store->move(to, from);
}

int CArray::indexOf(const P<IBase>& object) const {
  return store->indexOf(object.get());
}

int CArray::indexOfFrom(int start, const P<IBase>& object) const {
  return store->indexOf(object.get(), start);
}

void CArray::setSize(int n) {
  store->setSize(n);
}

IBase* CArray::getAt(int index) const {
  return store->getAt(index).get();
}

void CArray::setAt(int index, const P<IBase>& object) {
  store->getAt(index) = object;
}

P<IEnum> CArray::getReverseEnum() const {
  return P<IEnum>::adopt(new CEnum(store, true));
}

P<IConstEnum> CArray::getReverseConstEnum() const {
  return P<IConstEnum>::adopt(new CConstEnum(store, true));
}

const IBase* CArray::getConstAt(int index) const {
  return store->getAt(index).get();
}

void CArray::sort(CompareFunction compare, intptr_t context) {
  arraydetail::heapSort(*store, [compare, context](const P<IBase>& a, const P<IBase>& b) {
    return compare(&a, &b, context);
  });
}

void CArray::sort(bool ascending) {
  using namespace arraydetail;
  heapSort(*store, ascending ? compareAscending<P<IBase>> : compareDescending<P<IBase>>);
}

CArray::CEnum::CEnum(const P<Store>& store, bool reverse)
    : store(store), position(startOf(*store, reverse)), reverse(reverse) {}

bool CArray::CEnum::hasMore() {
  return hasMoreAt(*store, position, reverse);
}

int CArray::CEnum::count() {
  return store->getSize();
}

P<IBase> CArray::CEnum::next() {
  return P<IBase>(step());
}

PC<IBase> CArray::CEnum::next() const {
  return PC<IBase>(step());
}

void CArray::CEnum::reset() {
  position = startOf(*store, reverse);
}

IBase* CArray::CEnum::step() const {
  if (!hasMoreAt(*store, position, reverse)) throw CEndOfEnumError(this, nullptr);
  IBase* element = store->getAt(position).get();
  position += reverse ? -1 : 1;
  return element;
}

CArray::CConstEnum::CConstEnum(const P<Store>& store, bool reverse)
    : store(store), position(startOf(*store, reverse)), reverse(reverse) {}

bool CArray::CConstEnum::hasMore() {
  return hasMoreAt(*store, position, reverse);
}

int CArray::CConstEnum::count() {
  return store->getSize();
}

PC<IBase> CArray::CConstEnum::next() const {
  if (!hasMoreAt(*store, position, reverse)) throw CEndOfEnumError(this, nullptr);
  PC<IBase> element(store->getAt(position).get());
  position += reverse ? -1 : 1;
  return element;
}

void CArray::CConstEnum::reset() {
  position = startOf(*store, reverse);
}

}  // namespace ovra
