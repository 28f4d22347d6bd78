#include "streams/win32/CRegistryValueStore.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryBlock.h"
#include "core/object/Cast.h"
#include "core/win32/Win32Error.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CRegistryValueStoreFactory.h"
#include "tests/support/RegistryKey.h"
#include "tests/support/StoreNames.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace ovra::win32 {
namespace {

using testsupport::namesOf;
using testsupport::stringOf;
using testsupport::wide;

String str(const wchar_t* text) {
  return String::copyOf(text);
}

class CRegistryValueStoreTest : public ::testing::Test {
protected:
  // The "registry:" URI of a path below the test's key ("" for the key itself).
  CURI uriOf(const std::wstring& below) const {
    std::wstring text = L"registry:HKEY_CURRENT_USER/" + key.subKey();
    if (!below.empty()) text += L"\\" + below;
    for (wchar_t& c : text) {
      if (c == L'\\') c = L'/';
    }
    return CURI(stringOf(text));
  }
  P<IValueStore> open(const std::wstring& below, int32_t mode) {
    return factory->openValueStore(uriOf(below), mode);
  }
  std::wstring path(const std::wstring& below) const {
    return below.empty() ? key.subKey() : key.subKey() + L"\\" + below;
  }
  bool keyExists(const std::wstring& below) const {
    HKEY probe;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path(below).c_str(), 0, KEY_READ, &probe) != 0)
      return false;
    RegCloseKey(probe);
    return true;
  }
  // Writes a value of any type and size with the registry's own call.
  void writeRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.subKey().c_str(), name, type, data, size),
              ERROR_SUCCESS);
  }
  // The stored type and bytes of a value.
  std::pair<DWORD, std::string> readRaw(const wchar_t* name) const {
    DWORD type = 0;
    BYTE data[64];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key.subKey().c_str(), name, RRF_RT_ANY | RRF_NOEXPAND,
                     &type, data, &size) != ERROR_SUCCESS)
      return {0, "<missing>"};
    return {type, std::string(reinterpret_cast<const char*>(data), size)};
  }

  testsupport::RegistryKey key;
  P<CRegistryValueStoreFactory> factory = CRegistryValueStoreFactory::create();
};

std::string bytesOf(const void* data, size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

TEST_F(CRegistryValueStoreTest, EachTypeIsStoredAsItsRegistryTypeAndReadBack) {
  P<IValueStore> store = open(L"", kValueStoreReadWrite);
  ASSERT_NE(store, nullptr);
  store->setString(str(L"s"), str(L"h\u00e9"));
  store->setInt(str(L"i"), -2);
  store->setInt64(str(L"q"), 0x123456789LL);
  store->setBool(str(L"b"), true);
  store->setDouble(str(L"d"), 0.1);
  store->setBinary(str(L"bin"), "\x01\x00\x02", 3);
  store->setMemoryBlock(str(L"block"), *P<IMemoryBlock>::adopt(new CMemoryBlock(2, "ok")));

  const double tenth = 0.1;
  const int32_t minusTwo = -2;
  const int64_t big = 0x123456789LL;
  const DWORD one = 1;
  EXPECT_EQ(readRaw(L"s"), std::make_pair(DWORD{REG_SZ}, bytesOf(L"h\u00e9", 6)));
  EXPECT_EQ(readRaw(L"i"), std::make_pair(DWORD{REG_DWORD}, bytesOf(&minusTwo, 4)));
  EXPECT_EQ(readRaw(L"q"), std::make_pair(DWORD{REG_QWORD}, bytesOf(&big, 8)));
  EXPECT_EQ(readRaw(L"b"), std::make_pair(DWORD{REG_DWORD}, bytesOf(&one, 4)));
  EXPECT_EQ(readRaw(L"d"), std::make_pair(DWORD{REG_BINARY}, bytesOf(&tenth, 8)));
  EXPECT_EQ(readRaw(L"bin"), std::make_pair(DWORD{REG_BINARY}, std::string("\x01\x00\x02", 3)));
  EXPECT_EQ(readRaw(L"block"), std::make_pair(DWORD{REG_BINARY}, std::string("ok")));

  P<IValueStore> again = open(L"", kValueStoreRead);
  bool found = false;
  EXPECT_EQ(wide(again->getString(str(L"s"), String(), &found)), L"h\u00e9");
  EXPECT_TRUE(found);
  EXPECT_EQ(again->getInt(str(L"i"), 0, &found), -2);
  EXPECT_EQ(again->getInt64(str(L"q"), 0, &found), 0x123456789LL);
  EXPECT_TRUE(again->getBool(str(L"b"), false, &found));
  EXPECT_EQ(again->getDouble(str(L"d"), 0, &found), 0.1);
  P<IMemoryBlock> bin = again->getMemoryBlock(str(L"bin"), P<IMemoryBlock>(), &found);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bytesOf(bin->getData(), static_cast<size_t>(bin->getSize())),
            std::string("\x01\x00\x02", 3));
  EXPECT_TRUE(found);
  EXPECT_TRUE(again->hasValue(str(L"bin")));
  EXPECT_FALSE(again->hasValue(str(L"nothing")));
  std::vector<std::wstring> names = namesOf(again->getValueNames());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"bin", L"block", L"d", L"i", L"q", L"s"}));
  EXPECT_THROW(store->setBinary(str(L"bad"), "x", -1), CInvalidArgError);
}

struct Mismatch {
  const char* what;
  DWORD type;
  std::string data;
};

// Only the getter's own type, of its own size, counts; other values give the default.
TEST_F(CRegistryValueStoreTest, ValuesOfAnotherTypeOrSizeGiveTheDefault) {
  const Mismatch cases[] = {
      {"string terminator alone", REG_SZ, std::string("\0\0", 2)},
      {"expandable string", REG_EXPAND_SZ, bytesOf(L"x", 4)},
      {"word of two bytes", REG_DWORD, std::string("\x01\x00", 2)},
      {"binary of four bytes", REG_BINARY, "abcd"},
      {"one byte", REG_SZ, "a"},
  };
  P<IValueStore> store = open(L"", kValueStoreRead);
  for (const Mismatch& c : cases) {
    SCOPED_TRACE(c.what);
    writeRaw(L"v", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    bool found = true;
    if (c.type != REG_SZ || c.data.size() < 2) {
      EXPECT_EQ(wide(store->getString(str(L"v"), str(L"def"), &found)), L"def");
      EXPECT_FALSE(found);
    }
    found = true;
    EXPECT_EQ(store->getInt(str(L"v"), 7, &found), 7);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(store->getDouble(str(L"v"), 1.5, &found), 1.5);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_TRUE(store->getBool(str(L"v"), true, &found));
    EXPECT_FALSE(found);
    if (c.type != REG_BINARY) {
      found = true;
      EXPECT_EQ(store->getMemoryBlock(str(L"v"), P<IMemoryBlock>(), &found), nullptr);
      EXPECT_FALSE(found);
    }
  }
  // A fixed-size getter on a larger value raises the registry's more-data error.
  const int64_t big = 5;
  writeRaw(L"v", REG_QWORD, &big, sizeof big);
  try {
    store->getInt(str(L"v"), 0, nullptr);
    ADD_FAILURE() << "read";
  } catch (const CError& e) {
    EXPECT_EQ(wide(e.getDescription()), wide(getErrorText(ERROR_MORE_DATA)));
  }
  bool found = true;
  EXPECT_EQ(store->getInt(str(L"absent"), 3, &found), 3);
  EXPECT_FALSE(found);
}

// A string loses its trailing zero units and nothing else, whoever wrote it.
TEST_F(CRegistryValueStoreTest, StringsLoseOnlyTheirTrailingZeroUnits) {
  const struct {
    const char* what;
    std::string data;
    std::wstring text;
  } cases[] = {
      {"empty with terminator", std::string("\0\0", 2), L""},
      {"terminated", bytesOf(L"abc", 8), L"abc"},
      {"without terminator", bytesOf(L"abc", 6), L"abc"},
      {"two terminators", bytesOf(L"abc\0", 10), L"abc"},
      {"odd size", bytesOf(L"abc", 7), L"abc"},
      {"inner zero", bytesOf(L"a\0b", 8), std::wstring(L"a\0b", 3)},
  };
  P<IValueStore> store = open(L"", kValueStoreRead);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeRaw(L"s", REG_SZ, c.data.data(), static_cast<DWORD>(c.data.size()));
    bool found = false;
    EXPECT_EQ(wide(store->getString(str(L"s"), str(L"def"), &found)), c.text);
    EXPECT_TRUE(found);
  }
}

TEST_F(CRegistryValueStoreTest, WritingCreatesTheMissingKeysOfThePath) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path(L"a").c_str(), nullptr, REG_SZ, L"", 2), 0);
  P<IValueStore> deep = open(L"a\\b\\c", kValueStoreReadWrite);
  ASSERT_NE(deep, nullptr);
  EXPECT_TRUE(keyExists(L"a\\b\\c"));
  deep->setInt(str(L"n"), 9);
  EXPECT_EQ(open(L"a\\b\\c", kValueStoreRead)->getInt(str(L"n"), 0, nullptr), 9);

  // Straight through createKey, whose parents come from the top down.
  P<CRegistryValueStore> store =
      CRegistryValueStore::create(HKEY_CURRENT_USER, stringOf(key.subKey()), kValueStoreRead);
  RegCloseKey(store->createKey(HKEY_CURRENT_USER, stringOf(path(L"x\\y\\z")), KEY_READ));
  EXPECT_TRUE(keyExists(L"x\\y\\z"));

  // openKey with the write bit creates; without it gives null and creates nothing.
  P<IValueStore> root = open(L"", kValueStoreReadWrite);
  EXPECT_EQ(root->openKey(str(L"later"), kValueStoreRead), nullptr);
  EXPECT_FALSE(keyExists(L"later"));
  P<IValueStore> later = root->openKey(str(L"later"), kValueStoreReadWrite);
  ASSERT_NE(later, nullptr);
  root.reset();
  later->setInt(str(L"n"), 1);  // the sub-store needs nothing of its parent
  EXPECT_TRUE(keyExists(L"later"));
  // A "/" in a key name is part of the name.
  open(L"", kValueStoreReadWrite)->openKey(str(L"p/q"), kValueStoreReadWrite);
  EXPECT_TRUE(keyExists(L"p/q"));
  EXPECT_FALSE(keyExists(L"p"));
  std::vector<std::wstring> keys = namesOf(open(L"", kValueStoreRead)->getKeyNames());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"a", L"later", L"p/q", L"x"}));
}

TEST_F(CRegistryValueStoreTest, AMissingKeyOpenedToReadIsAnEmptyStoreThatTakesNothing) {
  P<IValueStore> store = open(L"missing", kValueStoreRead);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(cast<CRegistryValueStore>(store.get())->hasRegistryKey());
  bool found = true;
  EXPECT_EQ(store->getInt(str(L"n"), 4, &found), 4);
  EXPECT_FALSE(found);
  EXPECT_EQ(wide(store->getString(str(L"s"), str(L"def"), &found)), L"def");
  EXPECT_TRUE(namesOf(store->getValueNames()).empty());
  EXPECT_TRUE(namesOf(store->getKeyNames()).empty());
  EXPECT_FALSE(store->hasValue(str(L"n")));
  EXPECT_FALSE(store->hasKey(str(L"k")));
  EXPECT_EQ(store->openKey(str(L"k"), kValueStoreReadWrite), nullptr);
  try {
    store->setInt(str(L"n"), 1);
    ADD_FAILURE() << "set";
  } catch (const CError& e) {
    EXPECT_EQ(wide(e.getDescription()), wide(getErrorText(ERROR_ACCESS_DENIED)));
  }
  EXPECT_THROW(store->deleteValue(str(L"n")), CFileNotFoundError);
  EXPECT_THROW(store->deleteKey(str(L"k")), CFileNotFoundError);
  store->flush();
  store->reload();
  EXPECT_FALSE(keyExists(L"missing"));

  // A key that exists, opened without the write bit, is refused changes by the registry.
  P<IValueStore> reader = open(L"", kValueStoreRead);
  EXPECT_THROW(reader->setInt(str(L"n"), 1), CError);
  EXPECT_FALSE(open(L"", kValueStoreRead)->hasValue(str(L"n")));
}

TEST_F(CRegistryValueStoreTest, DeletingKeysAndValues) {
  P<IValueStore> store = open(L"", kValueStoreReadWrite);
  store->openKey(str(L"tree"), kValueStoreReadWrite)
      ->openKey(str(L"branch"), kValueStoreReadWrite)
      ->setInt(str(L"leaf"), 1);
  store->setInt(str(L"v"), 1);
  store->deleteKey(str(L"tree"));
  EXPECT_FALSE(keyExists(L"tree")) << "with everything below it";
  store->deleteValue(str(L"v"));
  EXPECT_FALSE(store->hasValue(str(L"v")));
  EXPECT_THROW(store->deleteValue(str(L"v")), CFileNotFoundError);
  EXPECT_THROW(store->deleteKey(str(L"tree")), CFileNotFoundError);

  // The empty name would name the store's own key.
  store->setInt(str(L"keep"), 1);
  EXPECT_THROW(store->deleteKey(str(L"")), CInvalidArgError);
  EXPECT_TRUE(keyExists(L""));
  EXPECT_TRUE(store->hasValue(str(L"keep")));
}

// The registry would cut a name at U+0000 and reach another value or key.
TEST_F(CRegistryValueStoreTest, NamesHoldingZeroAreRefused) {
  P<IValueStore> store = open(L"", kValueStoreReadWrite);
  store->setInt(str(L"a"), 1);
  store->openKey(str(L"a"), kValueStoreReadWrite);
  const String name = stringOf(std::wstring(L"a\0b", 3));
  EXPECT_THROW(store->setInt(name, 2), CInvalidArgError);
  EXPECT_THROW(store->getInt(name, 0, nullptr), CInvalidArgError);
  EXPECT_THROW(store->getString(name, String(), nullptr), CInvalidArgError);
  EXPECT_THROW(store->hasValue(name), CInvalidArgError);
  EXPECT_THROW(store->hasKey(name), CInvalidArgError);
  EXPECT_THROW(store->openKey(name, kValueStoreReadWrite), CInvalidArgError);
  EXPECT_THROW(store->deleteValue(name), CInvalidArgError);
  EXPECT_THROW(store->deleteKey(name), CInvalidArgError);
  EXPECT_THROW(factory->openValueStore(
                   CURI(stringOf(L"registry:HKEY_CURRENT_USER/" + std::wstring(L"Software%00x"))),
                   kValueStoreReadWrite),
               CInvalidArgError);
  EXPECT_EQ(store->getInt(str(L"a"), 0, nullptr), 1);
  EXPECT_TRUE(store->hasKey(str(L"a")));
}

TEST_F(CRegistryValueStoreTest, EnumerationsHandOutLongNamesWhole) {
  P<IValueStore> store = open(L"", kValueStoreReadWrite);
  const std::wstring longName(3000, L'n');
  store->setInt(stringOf(longName), 1);
  store->setInt(str(L"short"), 2);
  store->openKey(str(L"k1"), kValueStoreReadWrite);
  store->openKey(str(L"k2"), kValueStoreReadWrite);
  EXPECT_EQ(namesOf(store->getValueNames()), (std::vector<std::wstring>{longName, L"short"}));
  EXPECT_EQ(namesOf(store->getKeyNames()), (std::vector<std::wstring>{L"k1", L"k2"}));
}

TEST_F(CRegistryValueStoreTest, URIsNameABaseKeyAndAPath) {
  // The base key alone opens the base key itself.
  P<IValueStore> user =
      factory->openValueStore(CURI(String(L"registry:HKEY_CURRENT_USER")), kValueStoreRead);
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->hasKey(str(L"Software")));
  EXPECT_NE(factory->openValueStore(CURI(String(L"REGISTRY:HKEY_CURRENT_USER/Software")),
                                    kValueStoreRead),
            nullptr);
  EXPECT_EQ(factory->openValueStore(CURI(String(L"file:///c:/a.xml")), kValueStoreRead), nullptr);

  // Escapes are decoded: "%20" is a space of the key name.
  String spaced;
  uriOf(L"").toString(spaced);
  factory->openValueStore(CURI(spaced + L"/two%20words"), kValueStoreReadWrite);
  EXPECT_TRUE(keyExists(L"two words"));

  for (const wchar_t* bad : {L"registry:hkey_current_user/Software", L"registry:HKCU/Software",
                             L"registry:HKEY_CURRENT_USER_X", L"registry:"}) {
    SCOPED_TRACE(testsupport::utf8(String(bad)));
    try {
      factory->openValueStore(CURI(String(bad)), kValueStoreRead);
      ADD_FAILURE() << "opened";
    } catch (const CError& e) {
      const std::wstring text = wide(CURI(String(bad)).getPath());
      EXPECT_EQ(wide(e.getDescription()),
                L"Unknown registry base key: " + text.substr(0, text.find(L'/')));
    }
  }
  EXPECT_EQ(CRegistryValueStore::parseBaseKey(str(L"HKEY_LOCAL_MACHINE")), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(CRegistryValueStore::parseBaseKey(str(L"HKEY_CLASSES_ROOT")), HKEY_CLASSES_ROOT);
  EXPECT_EQ(CRegistryValueStore::parseBaseKey(str(L"HKEY_USERS")), HKEY_USERS);
}

}  // namespace
}  // namespace ovra::win32
