#pragma once

#include <windows.h>
#include <shtypes.h>

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra::win32 {

// Owns one shell item ID list in COM task memory (CoTaskMemAlloc / CoTaskMemFree). A
// list is a run of SHITEMIDs, each a 16-bit size that counts itself, ended by a 16-bit
// zero. The empty list (the terminator alone) names the desktop; a null list is no list
// at all. Absolute lists (below the desktop) and relative ones (below a folder) look the
// same: their origin tells them apart. Every change allocates a block of exactly the
// new size and frees the old one, so the pointer handed to the shell is never shared.
//
// The lists are taken to be well formed (every item's size at least 2 and inside the
// block): they come from the shell or from uriToItemIDList, which checks what it reads.
//
//   CItemIDList folder(shellList, false);       // adopts the shell's list
//   folder.appendItem(child->getFirstItem());
//   SHGetPathFromIDListW(folder.getList(), path);
class CItemIDList : public CObject {
public:
  // A null list.
  CItemIDList();
  // copy true: a deep copy of `list` (null stays null); copy false: adopts `list`, which
  // must come from COM task memory. Throws COutOfmemoryException when a copy cannot be
  // allocated.
  CItemIDList(LPITEMIDLIST list, bool copy);
  // A deep copy. Throws COutOfmemoryException when the copy cannot be allocated.
  CItemIDList(const CItemIDList& other);
  ~CItemIDList() override;

  // assign() of the other's list. Throws COutOfmemoryException as assign().
  CItemIDList& operator=(const CItemIDList& other);

  // A deep copy of `list` (null makes this list null) in place of the own list; `list`
  // may point into the own list. Throws COutOfmemoryException when the copy cannot be
  // allocated, leaving the list as it was.
  void assign(LPCITEMIDLIST list);

  bool isNull() const { return list == nullptr; }
  // The list exists and holds no item; a null list is not empty.
  bool isEmpty() const;
  // The pointer the shell functions take; null for a null list. It stays the object's.
  LPITEMIDLIST getList() const { return list; }
  // Bytes of the whole list, terminator included; 0 for a null list.
  uint32_t getSize() const;
  // Bytes of the items, terminator excluded; 0 for a null or empty list.
  uint32_t getDataLength() const;

  // The first item, or null for a null or empty list.
  const SHITEMID* getFirstItem() const;
  // The item after `item`, or null when the terminator follows (or `item` is null).
  static const SHITEMID* getNextItem(const SHITEMID* item);

  // This list's items followed by the other's; a null list on either side counts as no
  // items, so the result is never null. Throws COutOfmemoryException when the new list
  // cannot be allocated, leaving the list as it was.
  void append(const CItemIDList& other);
  // This list's items followed by a copy of `item` (a null list becomes the one-item
  // list). Throws CInvalidArgError when `item` is null or its size is below 2, and
  // COutOfmemoryException when the new list cannot be allocated; either leaves the list
  // as it was.
  void appendItem(const SHITEMID* item);
  // Drops the last item (the only item leaves the empty list) and returns true; false
  // for a null or empty list, which stays as it is. Throws COutOfmemoryException when
  // the shorter list cannot be allocated, leaving the list as it was.
  bool removeLast();

  // A new object holding a deep copy of `list`. Throws COutOfmemoryException as the
  // copy constructor.
  static P<CItemIDList> clone(const CItemIDList& list);
  // A new object holding a null list.
  static P<CItemIDList> createEmpty();
  // parent = the list without its last item, last = a one-item list of that item. For a
  // null or empty list (or a null pointer), parent = null and last = a null or empty
  // list: a null parent tells the desktop. Throws COutOfmemoryException when a list
  // cannot be allocated.
  static void split(P<CItemIDList> list, P<CItemIDList>& parent, P<CItemIDList>& last);

private:
  // Frees the own block and takes `block` (may be null) over.
  void replace(LPITEMIDLIST block);

  LPITEMIDLIST list;
};

}  // namespace ovra::win32
