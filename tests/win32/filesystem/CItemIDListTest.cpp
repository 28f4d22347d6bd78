/*
 * Checks item ID lists at the level of their bytes, first with lists put together by hand and then
 * with lists that the shell makes. Expected results are built from plain data bytes and compared
 * in two ways: the raw block with its terminator, and the items met on a walk through it. Many
 * cases turn on the difference between a null list, which has no block, and an empty one, which
 * has a block with only the terminator. The shell tests need COM, which their fixture starts and
 * stops around each test.
 */
#include "win32/filesystem/CItemIDList.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/errors/CInvalidArgError.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

using Bytes = std::vector<unsigned char>;

// One item: its 16-bit size (little-endian, counting itself) and its data bytes.
Bytes item(const Bytes& data) {
  // The data {0x1F, 0x50} gives a size of 4 and the bytes 04 00 1F 50.
  const size_t cb = data.size() + 2;
  Bytes out{static_cast<unsigned char>(cb & 0xFF), static_cast<unsigned char>(cb >> 8)};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The result points into the vector. A temporary passed in lives until the end of the full
// expression, long enough for a call that copies the item.
const SHITEMID* asItem(const Bytes& bytes) {
  return reinterpret_cast<const SHITEMID*>(bytes.data());
}

// A list (never null) of items with these data bytes, built through appendItem.
P<CItemIDList> listOf(const std::vector<Bytes>& items) {
  P<CItemIDList> list = CItemIDList::createEmpty();
  // createEmpty gives a null list. Appending another null list turns it into an empty one, so
  // listOf({}) is empty and not null.
  list->append(CItemIDList());
  for (const Bytes& data : items) list->appendItem(asItem(item(data)));
  return list;
}

// Every byte of the list, terminator included.
Bytes bytesOf(const CItemIDList& list) {
  const BYTE* start = reinterpret_cast<const BYTE*>(list.getList());
  // getSize counts the two terminator bytes. For a null list it is 0, which gives an empty vector.
  return Bytes(start, start + list.getSize());
}

// Builds the expected block without the class under test: the items one after another and a size
// of zero as terminator.
Bytes bytesOf(const std::vector<Bytes>& items) {
  Bytes out;
  for (const Bytes& data : items) {
    const Bytes one = item(data);
    out.insert(out.end(), one.begin(), one.end());
  }
  out.insert(out.end(), {0, 0});
  return out;
}

// The data bytes of each item, walking with getFirstItem and getNextItem.
std::vector<Bytes> itemsOf(const CItemIDList& list) {
  std::vector<Bytes> items;
  for (const SHITEMID* it = list.getFirstItem(); it; it = CItemIDList::getNextItem(it)) {
    // The size in cb includes its own two bytes, so cb - 2 data bytes follow.
    items.emplace_back(it->abID, it->abID + it->cb - 2);
  }
  return items;
}

// The items take 4, 5 and 6 bytes. The zero byte inside the last one must not be taken for an end:
// only a size of zero ends a list.
const std::vector<Bytes> kThree = {{0x1F, 0x50}, {0x2F, 0x43, 0x3A}, {0x31, 0x00, 0x77, 0x88}};

TEST(CItemIDListTest, NullAndEmptyListsAreDistinct) {
  // A null list is not empty either, so code that wants to know whether there are items has to ask
  // for both or use getFirstItem.
  CItemIDList null;
  EXPECT_TRUE(null.isNull());
  EXPECT_FALSE(null.isEmpty());
  EXPECT_EQ(null.getFirstItem(), nullptr);
  EXPECT_EQ(null.getSize(), 0u);
  EXPECT_FALSE(null.removeLast());
  EXPECT_TRUE(null.isNull());

  P<CItemIDList> empty = listOf({});
  EXPECT_FALSE(empty->isNull());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(empty->getFirstItem(), nullptr);
  // Only the terminator is there, which getSize counts and getDataLength does not.
  EXPECT_EQ(empty->getSize(), 2u);
  EXPECT_EQ(empty->getDataLength(), 0u);
  EXPECT_FALSE(empty->removeLast());
  EXPECT_TRUE(empty->isEmpty());

  // Copying from no list, by pointer or by clone, keeps the null state, and a clone of an empty
  // list stays empty.
  EXPECT_TRUE(CItemIDList(nullptr, true).isNull());
  EXPECT_TRUE(CItemIDList::clone(null)->isNull());
  EXPECT_TRUE(CItemIDList::clone(*empty)->isEmpty());
}

TEST(CItemIDListTest, ItemsAreWalkedAppendedAndRemovedInOrder) {
  P<CItemIDList> list = CItemIDList::createEmpty();
  // Appending an item to a null list creates the block, with no need to make the list empty first.
  list->appendItem(asItem(item(kThree[0])));
  EXPECT_EQ(list->getSize(), 4u + 2u) << "the item's cb + 2";
  list->appendItem(asItem(item(kThree[1])));
  list->appendItem(asItem(item(kThree[2])));
  EXPECT_EQ(itemsOf(*list), kThree);
  EXPECT_EQ(bytesOf(*list), bytesOf(kThree));
  // The items alone make 15 bytes, while getSize would say 17.
  EXPECT_EQ(list->getDataLength(), 4u + 5u + 6u);

  // An item with no data bytes is an item all the same.
  list->appendItem(asItem(item({})));
  // Its size field is 2, not 0, so the walk must not stop there.
  EXPECT_EQ(itemsOf(*list).size(), 4u);

  // The list holds four items here. The first pass removes the one without data and leaves three,
  // the next passes leave two and one.
  for (size_t left = 3; left > 0; --left) {
    ASSERT_TRUE(list->removeLast());
    EXPECT_EQ(itemsOf(*list), std::vector<Bytes>(kThree.begin(), kThree.begin() + left));
  }
  ASSERT_TRUE(list->removeLast());
  EXPECT_TRUE(list->isEmpty()) << "the only item leaves the empty list, not a null one";
  EXPECT_EQ(bytesOf(*list), Bytes({0, 0}));
  EXPECT_FALSE(list->removeLast());
}

TEST(CItemIDListTest, AppendJoinsTheItemsOfBothLists) {
  // Each case gives both lists and the items expected in the left one afterwards. Null plus null
  // has no items, yet the result has to be an empty list and not a null one.
  const std::vector<Bytes> front = {kThree[0]}, back = {kThree[1], kThree[2]};
  struct Case {
    const char* name;
    P<CItemIDList> left, right;
    std::vector<Bytes> joined;
  } cases[] = {
      {"null + null", CItemIDList::createEmpty(), CItemIDList::createEmpty(), {}},
      {"null + list", CItemIDList::createEmpty(), listOf(back), back},
      {"list + null", listOf(front), CItemIDList::createEmpty(), front},
      {"empty + list", listOf({}), listOf(back), back},
      {"list + list", listOf(front), listOf(back), kThree},
  };
  for (Case& c : cases) {
    c.left->append(*c.right);
    EXPECT_FALSE(c.left->isNull()) << c.name;
    EXPECT_EQ(bytesOf(*c.left), bytesOf(c.joined)) << c.name;
  }

  P<CItemIDList> twice = listOf(back);
  // Source and target are the same block here, so append must be done reading the old one before
  // it is released.
  twice->append(*twice);
  EXPECT_EQ(itemsOf(*twice), std::vector<Bytes>({back[0], back[1], back[0], back[1]}));
  twice->appendItem(twice->getFirstItem());  // an item of the list itself
  EXPECT_EQ(itemsOf(*twice).back(), back[0]);
}

TEST(CItemIDListTest, AppendItemRefusesAnItemThatIsNoItem) {
  P<CItemIDList> list = listOf({kThree[0]});
  const Bytes before = bytesOf(*list);
  // A size below 2 cannot even cover the size field itself. A size of 0 would also read as the
  // terminator.
  const Bytes sizeZero = {0, 0, 0xAA}, sizeOne = {1, 0, 0xAA};
  for (const SHITEMID* bad :
       {static_cast<const SHITEMID*>(nullptr), asItem(sizeZero), asItem(sizeOne)}) {
    EXPECT_THROW(list->appendItem(bad), CInvalidArgError);
    // A refused item leaves the list exactly as it was.
    EXPECT_EQ(bytesOf(*list), before);
  }
}

TEST(CItemIDListTest, SplitGivesTheParentAndTheLastItem) {
  P<CItemIDList> three = listOf(kThree);
  P<CItemIDList> parent, last;
  CItemIDList::split(three, parent, last);
  ASSERT_TRUE(parent && last);
  EXPECT_EQ(itemsOf(*parent), std::vector<Bytes>({kThree[0], kThree[1]}));
  // The last item becomes a list of its own, with its own terminator, that can be appended to the
  // parent again.
  EXPECT_EQ(bytesOf(*last), bytesOf({kThree[2]}));
  EXPECT_EQ(bytesOf(*three), bytesOf(kThree)) << "the list itself is left alone";

  P<CItemIDList> one = listOf({kThree[1]});
  // The outputs still hold the lists of the first split and are simply replaced.
  CItemIDList::split(one, parent, last);
  ASSERT_TRUE(parent && last);
  EXPECT_TRUE(parent->isEmpty()) << "an item directly below the desktop";
  EXPECT_EQ(bytesOf(*last), bytesOf({kThree[1]}));

  // The desktop has no parent.
  CItemIDList::split(listOf({}), parent, last);
  EXPECT_EQ(parent, nullptr);
  ASSERT_TRUE(last);
  // Without a parent the last part mirrors the input: empty for an empty list and null for a null
  // one.
  EXPECT_TRUE(last->isEmpty());
  CItemIDList::split(CItemIDList::createEmpty(), parent, last);
  EXPECT_EQ(parent, nullptr);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->isNull());

  // The outputs may be the caller's own variable.
  P<CItemIDList> walk = listOf(kThree);
  // The list is also the parent output, so split has to get all it needs from it before it stores
  // a result. This allows a loop to climb from folder to folder in one variable.
  CItemIDList::split(walk, walk, last);
  EXPECT_EQ(itemsOf(*walk), std::vector<Bytes>({kThree[0], kThree[1]}));
  EXPECT_EQ(bytesOf(*last), bytesOf({kThree[2]}));
}

TEST(CItemIDListTest, CopiesAreIndependentAndAdoptionTakesTheBlock) {
  P<CItemIDList> source = listOf(kThree);
  CItemIDList copied(*source);
  // The second argument decides about ownership: true copies the block, false takes it over.
  CItemIDList fromPointer(source->getList(), true);
  P<CItemIDList> cloned = CItemIDList::clone(*source);
  CItemIDList assigned;
  assigned = *source;
  for (CItemIDList* copy : {&copied, &fromPointer, cloned.get(), &assigned}) {
    EXPECT_NE(copy->getList(), source->getList());
    EXPECT_EQ(bytesOf(*copy), bytesOf(kThree));
    // Each copy is changed after it is compared. The check of the source after the loop then shows
    // that none of them shares its block.
    copy->removeLast();
    copy->appendItem(asItem(item({0xEE})));
  }
  EXPECT_EQ(bytesOf(*source), bytesOf(kThree));

  // Assigning a part of the own list (its tail) copies before the old block goes.
  source->assign(reinterpret_cast<LPCITEMIDLIST>(CItemIDList::getNextItem(source->getFirstItem())));
  EXPECT_EQ(bytesOf(*source), bytesOf({kThree[1], kThree[2]}));
  // Assigning a null pointer leaves a null list, not an empty one.
  source->assign(nullptr);
  EXPECT_TRUE(source->isNull());

  const Bytes raw = bytesOf({kThree[0]});
  // An adopted block is later freed by the list, so it has to come from the allocator that
  // matches.
  auto block = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(raw.size()));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, raw.data(), raw.size());
  CItemIDList adopted(block, false);  // frees the block with CoTaskMemFree
  EXPECT_EQ(adopted.getList(), block);
  EXPECT_EQ(bytesOf(adopted), raw);
}

// Lists made by the shell itself: a temporary folder's absolute list and the desktop's.
class ShellListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A thread that already has COM gets S_FALSE, which counts as success and also needs its own
    // CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }

  static P<CItemIDList> parse(const std::wstring& path) {
    // The shell allocates the list and the object takes it over. If parsing fails, the pointer
    // stays null and the caller gets a null list. EXPECT is used because a fatal assertion cannot
    // return from a function that has a result.
    LPITEMIDLIST list = nullptr;
    EXPECT_EQ(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr), S_OK);
    return P<CItemIDList>::adopt(new CItemIDList(list, false));
  }
};

TEST_F(ShellListTest, ASplitShellListIsItsParentFolderAndOneItem) {
  testsupport::TempFolder folder;
  P<CItemIDList> list = parse(folder.path());
  ASSERT_FALSE(list->isNull());
  EXPECT_EQ(list->getSize(), ILGetSize(list->getList()));
  // At least two items are needed for the parent to be more than the desktop.
  EXPECT_GE(itemsOf(*list).size(), 2u);

  P<CItemIDList> parent, last;
  CItemIDList::split(list, parent, last);
  ASSERT_TRUE(parent && last);
  // Cuts the path before its last backslash, so "C:\temp\x" becomes "C:\temp".
  P<CItemIDList> parentByPath = parse(folder.path().substr(0, folder.path().rfind(L'\\')));
  // Two lists for one folder can differ in their bytes when they come from separate queries, so
  // the shell compares them. The joined list below is made of the very bytes of the original and
  // can be compared directly.
  EXPECT_TRUE(ILIsEqual(parent->getList(), parentByPath->getList()));
  EXPECT_EQ(itemsOf(*last).size(), 1u);

  P<CItemIDList> joined = CItemIDList::clone(*parent);
  joined->append(*last);
  EXPECT_EQ(bytesOf(*joined), bytesOf(*list));
  EXPECT_TRUE(ILIsEqual(joined->getList(), list->getList()));

  wchar_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(joined->getList(), path));
  // Windows file names ignore case, and so does this comparison.
  EXPECT_EQ(lstrcmpiW(path, folder.path().c_str()), 0);
}

TEST_F(ShellListTest, TheDesktopIsTheEmptyList) {
  LPITEMIDLIST desktop = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
  CItemIDList list(desktop, false);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.getSize(), 2u);
  P<CItemIDList> parent, last;
  // split wants a counted pointer, so it gets a clone; the list itself is a local variable.
  CItemIDList::split(CItemIDList::clone(list), parent, last);
  EXPECT_EQ(parent, nullptr);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->isEmpty());
}

}  // namespace
}  // namespace ovra::win32
