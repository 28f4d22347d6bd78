/*
 * Checks the conversion between shell item lists and "shellid:" URIs in both directions. Lists are
 * built from plain byte vectors, written as hex path segments, read back and compared by item or
 * by raw bytes, so a fault in either direction shows. Further tests pin which kind of error a bad
 * URI raises and where the 16-bit sizes end. The last tests use lists made by the shell, with COM
 * started and stopped around each of them.
 */
#include "win32/filesystem/ItemIDListURIs.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/CParseError.h"
#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "streams/uri/CURI.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

using Bytes = std::vector<unsigned char>;
using testsupport::stringOf;
using testsupport::textOf;
using testsupport::wide;

// A list (never null) of items with these data bytes.
P<CItemIDList> listOf(const std::vector<Bytes>& items) {
  // Appending a null list comes before the items, so that a call without items still returns an
  // empty list and not a null one.
  P<CItemIDList> list = CItemIDList::createEmpty();
  list->append(CItemIDList());
  for (const Bytes& data : items) {
    // An item begins with its size, low byte first, and the size counts its own two bytes: the
    // data 1F 50 becomes 04 00 1F 50.
    Bytes one{static_cast<unsigned char>((data.size() + 2) & 0xFF),
              static_cast<unsigned char>((data.size() + 2) >> 8)};
    one.insert(one.end(), data.begin(), data.end());
    list->appendItem(reinterpret_cast<const SHITEMID*>(one.data()));
  }
  return list;
}

std::vector<Bytes> itemsOf(const CItemIDList& list) {
  std::vector<Bytes> items;
  for (const SHITEMID* it = list.getFirstItem(); it; it = CItemIDList::getNextItem(it)) {
    // cb includes the two size bytes that precede abID, so the data ends at cb - 2; an item of
    // size 2 gives an empty vector.
    items.emplace_back(it->abID, it->abID + it->cb - 2);
  }
  return items;
}

// The raw bytes include each item's size field, so two lists whose data is split differently do
// not compare equal.
Bytes bytesOf(const CItemIDList& list) {
  const BYTE* start = reinterpret_cast<const BYTE*>(list.getList());
  return Bytes(start, start + list.getSize());
}

P<CItemIDList> read(const std::wstring& text) {
  return uriToItemIDList(CURI(stringOf(text)));
}

TEST(ItemIDListURIsTest, WritesOneLowerCaseHexSegmentPerItem) {
  struct Case {
    std::vector<Bytes> items;
    // The expected text for folder = false and folder = true. The flag adds one closing slash,
    // except without items, where the single "/" already serves for both.
    std::wstring file, folder;
  } cases[] = {
      {{}, L"shellid:/", L"shellid:/"},  // the empty list
      {{{0x1F, 0x50}}, L"shellid:/1f50", L"shellid:/1f50/"},
      {{{0x1F, 0x50}, {0x2F, 0x43, 0x3A}}, L"shellid:/1f50/2f433a", L"shellid:/1f50/2f433a/"},
      {{{0xAB, 0x00, 0xFF}, {}, {0x2F}}, L"shellid:/ab00ff//2f", L"shellid:/ab00ff//2f/"},
  };
  for (const Case& c : cases) {
    P<CItemIDList> list = listOf(c.items);
    EXPECT_EQ(textOf(*itemIDListToURI(*list, false)), c.file);
    P<IURI> folder = itemIDListToURI(*list, true);
    EXPECT_EQ(textOf(*folder), c.folder);
    EXPECT_TRUE(folder->isFolder()) << textOf(*folder);
  }
  EXPECT_EQ(textOf(*itemIDListToURI(CItemIDList(), false)), L"shellid:/") << "the null list";
  EXPECT_EQ(textOf(*itemIDListToURI(CItemIDList(), true)), L"shellid:/");
}

// Scheme and digits are read in either letter case. One closing slash adds no item, while a
// doubled slash inside the path stands for an item without data. Escapes are decoded before the
// digits are read: "%31f%350" becomes "1f50".
TEST(ItemIDListURIsTest, ReadsEachSegmentAsOneItem) {
  struct Case {
    std::wstring text;
    std::vector<Bytes> items;
  } cases[] = {
      {L"shellid:/1f50", {{0x1F, 0x50}}},
      {L"shellid:/1f50/", {{0x1F, 0x50}}},
      {L"SHELLID:/1F50/2F433a", {{0x1F, 0x50}, {0x2F, 0x43, 0x3A}}},
      {L"shellid:/1f50//2f", {{0x1F, 0x50}, {}, {0x2F}}},
      {L"shellid:///1f50", {{0x1F, 0x50}}},    // an empty authority
      {L"shellid:/%31f%350", {{0x1F, 0x50}}},  // the decoded path is read
  };
  for (const Case& c : cases) {
    P<CItemIDList> list = read(c.text);
    ASSERT_FALSE(list->isNull()) << testsupport::utf8(stringOf(c.text));
    EXPECT_EQ(itemsOf(*list), c.items) << testsupport::utf8(stringOf(c.text));
  }

  // The desktop: no items, read as the null list.
  EXPECT_TRUE(read(L"shellid:/")->isNull());
  CURI twoSlashes(String(L"shellid"), String(L"//"), String(String::Null()), String(String::Null()),
                  String(String::Null()), String(String::Null()), String(String::Null()));
  ASSERT_EQ(wide(twoSlashes.getPath()), L"//");
  EXPECT_TRUE(uriToItemIDList(twoSlashes)->isNull());

  // Reading and writing again gives lower-case digits.
  EXPECT_EQ(textOf(*itemIDListToURI(*read(L"shellid:/AbCd/EF"), true)), L"shellid:/abcd/ef/");
}

// Zero bytes in the data must not end an item or the list. Where the first item is empty, joining
// the segments plainly would give "//1f50", in which 1f50 could be taken for an authority.
TEST(ItemIDListURIsTest, WrittenListsReadBackToTheSameBytes) {
  const std::vector<std::vector<Bytes>> lists = {
      {{0x1F, 0x50}},
      {{0x1F, 0x50}, {0x2F, 0x43, 0x3A}, {0x31, 0x00, 0x00, 0x00}, {0x00}},
      {{0x1F, 0x50}, {}, {0x2F}},
      {{}, {0x1F, 0x50}},  // a first item without data is no authority
      {{}, {0x1F}, {0x2F}},
  };
  for (const auto& items : lists) {
    P<CItemIDList> list = listOf(items);
    // The closing slash is only a matter of form: both spellings must read back to identical
    // bytes.
    for (bool folder : {false, true}) {
      P<IURI> uri = itemIDListToURI(*list, folder);
      P<CItemIDList> again = uriToItemIDList(*uri);
      EXPECT_EQ(bytesOf(*again), bytesOf(*list)) << textOf(*uri);
    }
  }
}

TEST(ItemIDListURIsTest, RefusesOtherSchemesAndMalformedText) {
  struct Case {
    std::wstring text;
    // The three kinds of refusal: a scheme other than "shellid" or none, a URI of the wrong shape,
    // and path segments that are not pairs of hex digits.
    enum { kType, kFormat, kHex } error;
  } cases[] = {
      {L"file:///c:/windows/", Case::kType},
      {L"/1f50/2f", Case::kType},  // relative: no scheme at all
      {L"shellid:", Case::kFormat},
      {L"shellid:1f50", Case::kFormat},  // no leading "/"
      {L"shellid://", Case::kFormat},    // an empty authority and no path
      {L"shellid://1f50/2f433a", Case::kFormat},
      {L"shellid:/1f5", Case::kHex},
      {L"shellid:/1f50/2", Case::kHex},
      {L"shellid:/1g50", Case::kHex},
      {L"shellid:/1f50/%00", Case::kHex},
      {L"shellid:/1f%0050", Case::kHex},
      {L"shellid:/1f%2050", Case::kHex},
      {L"shellid:/1f%C3%A4", Case::kHex},
      {L"shellid:/+1f5", Case::kHex},
  };
  for (const Case& c : cases) {
    // "1g50" and "+1f5" have an even number of characters, so counting them is not enough: each
    // one must be a digit, and a sign is none. "%00" decodes to a null character, which must
    // neither end the text early nor pass as a zero byte.
    const std::string name = testsupport::utf8(stringOf(c.text));
    try {
      read(c.text);
      ADD_FAILURE() << name << " was read";
    } catch (const CURITypeNotSupportedError&) {
      EXPECT_EQ(c.error, Case::kType) << name;
    } catch (const CURIFormatError& e) {
      EXPECT_EQ(c.error, Case::kFormat) << name;
      // The error carries the refused URI, and its text must equal the input exactly.
      P<IURI> where = e.getURI();
      ASSERT_TRUE(where) << name;
      EXPECT_EQ(textOf(*where), c.text);
    } catch (const CParseError& e) {
      EXPECT_EQ(c.error, Case::kHex) << name;
      EXPECT_EQ(wide(String(e.getTitle())), L"Parse error") << name;
      EXPECT_EQ(wide(String(e.getDescription())), L"Error parsing hex data.") << name;
    }
  }
}

// An item's size is 16 bits and counts itself; the sizes of all items together are held
// to 16 bits as well. Nothing may wrap.
TEST(ItemIDListURIsTest, RefusesItemsAndListsPastTheSixteenBitSizes) {
  // Two hex digits make one byte, so the segment has twice as many characters as the item has
  // bytes.
  auto segment = [](size_t bytes) { return std::wstring(2 * bytes, L'a'); };
  // A run of count + 1 slashes encloses count empty segments, each an item of 2 bytes, between an
  // item of 3 bytes and one of 4.
  auto emptyItems = [](size_t count) { return L"/a0" + std::wstring(count + 1, L'/') + L"b0c0"; };
  struct Case {
    std::wstring path;
    // 65533 data bytes plus 2 give 65535, the largest size; one more gives 65536, which would wrap
    // to 0. With 1 << 20 bytes the wrapped size would be 2, that of an item without data. Two
    // items of 32768 and 32767 bytes still fit together, two of 32768 do not.
    uint32_t dataLength;  // 0: refused
  } cases[] = {
      {L"/" + segment(65533), 65535},
      {L"/" + segment(65534), 0},
      {L"/" + segment(1u << 20), 0},
      {L"/" + segment(32766) + L"/" + segment(32765), 65535},
      {L"/" + segment(32766) + L"/" + segment(32766), 0},
      {emptyItems(32764), 65535},  // 3 + 32,764 * 2 + 4
      {emptyItems(32765), 0},
  };
  for (const Case& c : cases) {
    const std::wstring text = L"shellid:" + c.path;
    if (c.dataLength) {
      P<CItemIDList> list = read(text);
      EXPECT_EQ(list->getDataLength(), c.dataLength);
      EXPECT_EQ(bytesOf(*uriToItemIDList(*itemIDListToURI(*list, false))), bytesOf(*list));
    } else {
      // The digits are valid here, so the refusal is a format error and not a parse error. Only
      // the path's length is printed, as the text can run to millions of characters.
      EXPECT_THROW(read(text), CURIFormatError) << c.path.size();
    }
  }
}

// Lists that the shell itself made: they survive the text form unchanged.
class ShellListURITest : public ::testing::Test {
protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, given when COM already runs on this thread; that call needs
    // its CoUninitialize too.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(ShellListURITest, ShellListsRoundTrip) {
  testsupport::TempFolder folder;
  std::vector<P<CItemIDList>> lists;
  LPITEMIDLIST parsed = nullptr;
  ASSERT_EQ(SHParseDisplayName(folder.path().c_str(), nullptr, &parsed, 0, nullptr), S_OK);
  lists.push_back(P<CItemIDList>::adopt(new CItemIDList(parsed, false)));
  // CSIDL_DRIVES is a virtual folder without a file system path, so its list cannot be checked
  // through a path as the parsed folder's is.
  for (int csidl : {CSIDL_DRIVES, CSIDL_PERSONAL, CSIDL_WINDOWS}) {
    LPITEMIDLIST special = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, csidl, &special), S_OK) << csidl;
    lists.push_back(P<CItemIDList>::adopt(new CItemIDList(special, false)));
  }
  for (const P<CItemIDList>& list : lists) {
    // A list without items would be read back as the null list, so the comparison below needs at
    // least one item.
    ASSERT_FALSE(list->getFirstItem() == nullptr);
    P<IURI> uri = itemIDListToURI(*list, true);
    EXPECT_TRUE(uri->isFolder());
    P<CItemIDList> again = uriToItemIDList(*uri);
    EXPECT_EQ(bytesOf(*again), bytesOf(*list)) << textOf(*uri);
    EXPECT_TRUE(ILIsEqual(again->getList(), list->getList()));
  }

  // The parsed folder's list still names the folder.
  wchar_t path[MAX_PATH];
  // The list is a temporary that lives until the end of this full expression, so its pointer must
  // be used within the call and not kept.
  ASSERT_TRUE(
      SHGetPathFromIDListW(uriToItemIDList(*itemIDListToURI(*lists[0], false))->getList(), path));
  EXPECT_EQ(lstrcmpiW(path, folder.path().c_str()), 0);
}

TEST_F(ShellListURITest, TheDesktopIsShellIdSlash) {
  LPITEMIDLIST desktop = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
  CItemIDList list(desktop, false);
  ASSERT_TRUE(list.isEmpty());
  P<IURI> uri = itemIDListToURI(list, true);
  EXPECT_EQ(textOf(*uri), L"shellid:/");
  P<CItemIDList> again = uriToItemIDList(*uri);
  EXPECT_TRUE(again->isNull()) << "the desktop is read as the null list";
  // Appending the null list to another null list gives the empty list that the shell uses for the
  // desktop, so the null result can still be handed to the shell in this way.
  CItemIDList asShellTakesIt;
  asShellTakesIt.append(*again);
  EXPECT_TRUE(ILIsEqual(asShellTakesIt.getList(), list.getList()));
}

}  // namespace
}  // namespace ovra::win32
