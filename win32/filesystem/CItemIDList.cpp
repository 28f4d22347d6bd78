#include "win32/filesystem/CItemIDList.h"

#include <objbase.h>

#include <cstring>

#include "core/errors/CInvalidArgError.h"
#include "core/errors/COutOfmemoryException.h"

namespace ovra::win32 {

namespace {

const BYTE* bytesOf(const void* list) {
  return static_cast<const BYTE*>(list);
}

// Items need not be aligned: the size is read byte-wise.
uint16_t sizeAt(const BYTE* item) {
  uint16_t cb;
  std::memcpy(&cb, item, sizeof cb);
  return cb;
}

void putSize(BYTE* at, uint16_t cb) {
  std::memcpy(at, &cb, sizeof cb);
}

// Bytes before the terminator; 0 for a null list.
uint32_t dataLengthOf(LPCITEMIDLIST list) {
  if (!list) return 0;
  const BYTE* start = bytesOf(list);
  uint32_t length = 0;
  for (uint16_t cb = sizeAt(start); cb != 0; cb = sizeAt(start + length)) length += cb;
  return length;
}

// A task-memory block of `size` bytes. Failure throws before anything is written.
LPITEMIDLIST allocateList(uint32_t size) {
  void* block = CoTaskMemAlloc(size);
  if (!block) {
    throw COutOfmemoryException(String("No memory for an item ID list."), size);
  }
  return static_cast<LPITEMIDLIST>(block);
}

// A new list of `first` bytes at `a`, `second` bytes at `b` and a terminator.
LPITEMIDLIST joinedList(const void* a, uint32_t first, const void* b, uint32_t second) {
  LPITEMIDLIST joined = allocateList(first + second + 2);
  BYTE* out = reinterpret_cast<BYTE*>(joined);
  if (first) std::memcpy(out, a, first);
  if (second) std::memcpy(out + first, b, second);
  putSize(out + first + second, 0);
  return joined;
}

LPITEMIDLIST copyOf(LPCITEMIDLIST list) {
  if (!list) return nullptr;
  return joinedList(list, dataLengthOf(list), nullptr, 0);
}

}  // namespace

CItemIDList::CItemIDList() : list(nullptr) {}

CItemIDList::CItemIDList(LPITEMIDLIST source, bool copy) : list(copy ? copyOf(source) : source) {}

CItemIDList::CItemIDList(const CItemIDList& other) : CObject(), list(copyOf(other.list)) {}

CItemIDList::~CItemIDList() {
  if (list) CoTaskMemFree(list);
}

CItemIDList& CItemIDList::operator=(const CItemIDList& other) {
  assign(other.list);
  return *this;
}

void CItemIDList::assign(LPCITEMIDLIST other) {
  // Copy before freeing: `other` may lie inside the own block.
  replace(copyOf(other));
}

bool CItemIDList::isEmpty() const {
  return list && sizeAt(bytesOf(list)) == 0;
}

uint32_t CItemIDList::getSize() const {
  return list ? dataLengthOf(list) + 2 : 0;
}

uint32_t CItemIDList::getDataLength() const {
  return dataLengthOf(list);
}

const SHITEMID* CItemIDList::getFirstItem() const {
  if (!list || list->mkid.cb == 0) return nullptr;
  return &list->mkid;
}

const SHITEMID* CItemIDList::getNextItem(const SHITEMID* item) {
  if (!item) return nullptr;
  const BYTE* next = bytesOf(item) + sizeAt(bytesOf(item));
  return sizeAt(next) == 0 ? nullptr : reinterpret_cast<const SHITEMID*>(next);
}

void CItemIDList::append(const CItemIDList& other) {
  replace(joinedList(list, dataLengthOf(list), other.list, dataLengthOf(other.list)));
}

void CItemIDList::appendItem(const SHITEMID* item) {
  if (!item || sizeAt(bytesOf(item)) < 2) {
    throw CInvalidArgError(String("an item whose size is below 2"),
                           String("CItemIDList::appendItem"), this, nullptr);
  }
  replace(joinedList(list, dataLengthOf(list), item, sizeAt(bytesOf(item))));
}

bool CItemIDList::removeLast() {
  const SHITEMID* last = getFirstItem();
  if (!last) return false;
  for (const SHITEMID* next = getNextItem(last); next; next = getNextItem(next)) last = next;
  const uint32_t kept = static_cast<uint32_t>(bytesOf(last) - bytesOf(list));
  replace(joinedList(list, kept, nullptr, 0));
  return true;
}

P<CItemIDList> CItemIDList::clone(const CItemIDList& list) {
  return P<CItemIDList>::adopt(new CItemIDList(list));
}

P<CItemIDList> CItemIDList::createEmpty() {
  return P<CItemIDList>::adopt(new CItemIDList());
}

void CItemIDList::split(P<CItemIDList> list, P<CItemIDList>& parent, P<CItemIDList>& last) {
  // `list` is held by value, so `parent` or `last` may be the caller's own variable.
  P<CItemIDList> rest = list ? clone(*list) : createEmpty();
  if (!rest->removeLast()) {
    last = rest;
    parent = nullptr;
    return;
  }
  const SHITEMID* item = list->getFirstItem();
  for (const SHITEMID* next = getNextItem(item); next; next = getNextItem(next)) item = next;
  P<CItemIDList> one = createEmpty();
  one->appendItem(item);
  parent = rest;
  last = one;
}

void CItemIDList::replace(LPITEMIDLIST block) {
  if (list) CoTaskMemFree(list);
  list = block;
}

}  // namespace ovra::win32
