#include "core/values/CValueList.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/collections/CArray.h"
#include "core/collections/IArray.h"
#include "core/collections/IConstEnum.h"
#include "core/collections/nextAs.h"
#include "core/errors/CCastError.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/values/CDouble.h"
#include "core/values/CInt.h"
#include "core/values/IInt.h"
#include "streams/IURI.h"
#include "streams/uri/CURI.h"
#include "tests/support/CCounted.h"
#include "tests/support/CollectionObjects.h"
#include "tests/support/LifeCounter.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::countOf;
using testsupport::LifeCounter;
using testsupport::narrow;

std::vector<std::string> namesOf(const IValueList& list) {
  std::vector<std::string> names;
  P<IConstEnum> e = list.getNames();
  while (e->hasMore()) names.push_back(narrow(*nextAs<IString>(e)));
  return names;
}

int bucketsOf(const CValueList& list) {
  return list.getTable().getBucketCount();
}

TEST(CValueListTest, GrowthKeepsEveryEntry) {
  CValueList list(false);
  EXPECT_EQ(bucketsOf(list), 0);
  // Names so far -> buckets: seven fit in 10, the eighth grows to 20, the sixteenth to 40.
  const std::map<int, int> bucketsAfter = {{1, 10}, {7, 10}, {8, 20}, {15, 20}, {16, 40}};
  std::set<std::string> expected;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "Name" + std::to_string(i);
    EXPECT_TRUE(list.setInt(String::copyOfLatin1(name.c_str()), i));
    expected.insert(name);
    const auto buckets = bucketsAfter.find(i + 1);
    if (buckets != bucketsAfter.end()) {
      EXPECT_EQ(bucketsOf(list), buckets->second) << "after " << i + 1 << " names";
    }
  }
  EXPECT_EQ(bucketsOf(list), 160);
  for (int i = 0; i < 100; ++i) {
    const std::string name = "NAME" + std::to_string(i);
    EXPECT_EQ(list.getInt(String::copyOfLatin1(name.c_str()), -1), i) << name;
  }
  const std::vector<std::string> names = namesOf(list);
  EXPECT_EQ(names.size(), 100u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

TEST(CValueListTest, CaseInsensitiveNamesAreOneEntryUnderTheFirstName) {
  CValueList list(false);
  P<IBase> x = CCounted::create();
  P<IBase> y = CCounted::create();
  EXPECT_TRUE(list.set(String(L"Alpha"), x));
  EXPECT_TRUE(list.has(String(L"ALPHA")));
  EXPECT_FALSE(list.set(String(L"ALPHA"), y));
  EXPECT_EQ(list.get(String(L"alpha")), y);
  EXPECT_EQ(namesOf(list), std::vector<std::string>{"Alpha"});
  // Beyond ASCII, through the Unicode case tables.
  EXPECT_TRUE(list.set(String(L"\u00C4rger"), x));
  EXPECT_EQ(list.get(String(L"\u00E4RGER")), x);
  EXPECT_TRUE(list.remove(String(L"aLPHA")));
  EXPECT_FALSE(list.has(String(L"Alpha")));
}

TEST(CValueListTest, CaseSensitiveNamesDiffer) {
  CValueList list(true);
  EXPECT_TRUE(list.setInt(String(L"Alpha"), 1));
  EXPECT_TRUE(list.setInt(String(L"alpha"), 2));
  EXPECT_FALSE(list.has(String(L"ALPHA")));
  EXPECT_EQ(list.getInt(String(L"Alpha"), 0), 1);
  EXPECT_EQ(list.getInt(String(L"alpha"), 0), 2);
  // Encodings do not matter, characters do.
  EXPECT_EQ(list.getInt(String::copyOfUTF8("alpha"), 0), 2);
  EXPECT_EQ(namesOf(list).size(), 2u);
}

TEST(CValueListTest, TypedSettersBoxAndReplace) {
  CValueList list(true);
  EXPECT_TRUE(list.setInt(String(L"v"), 5));
  P<IBase> first = list.get(String(L"v"));
  ASSERT_NE(dynamic_cast<IInt*>(first.get()), nullptr);
  EXPECT_FALSE(list.setDouble(String(L"v"), 2.5));
  EXPECT_EQ(list.getDouble(String(L"v"), 0.0), 2.5);
  EXPECT_EQ(countOf(first.get()), 1);  // the list let go of the replaced box

  list.setInt64(String(L"i64"), 1LL << 40);
  list.setBool(String(L"b"), true);
  list.setFloat(String(L"f"), 0.5f);
  EXPECT_EQ(list.getInt64(String(L"i64"), 0), 1LL << 40);
  EXPECT_TRUE(list.getBool(String(L"b"), false));
  EXPECT_EQ(list.getFloat(String(L"f"), 0.0f), 0.5f);
  EXPECT_EQ(list.getDouble(String(L"f"), 0.0), 0.5);
}

TEST(CValueListTest, TypedGettersCoerceOrFallBack) {
  CValueList list(true);
  list.setDouble(String(L"d"), 2.9);
  list.setDouble(String(L"neg"), -2.9);
  list.setBool(String(L"flag"), true);
  list.setInt(String(L"one"), 1);
  list.setInt(String(L"seven"), 7);
  list.set(String(L"text"), String::copyOf(L"12").getPointer());
  list.set(String(L"null"), nullptr);
  EXPECT_EQ(list.getInt(String(L"d"), 0), 2);
  EXPECT_EQ(list.getInt(String(L"neg"), 0), -2);
  EXPECT_EQ(list.getInt(String(L"flag"), 42), 42);
  EXPECT_EQ(list.getInt(String(L"text"), 42), 42);
  EXPECT_EQ(list.getInt(String(L"null"), 42), 42);
  EXPECT_EQ(list.getInt(String(L"absent"), 42), 42);
  EXPECT_FALSE(list.getBool(String(L"one"), false));
  EXPECT_EQ(list.getDouble(String(L"seven"), 0.0), 7.0);
  EXPECT_EQ(list.getInt64(String(L"absent"), -3), -3);
}

TEST(CValueListTest, GetStringGivesStoredStringsOnly) {
  CValueList list(true);
  String def(L"default");
  list.setInt(String(L"number"), 3);
  list.set(String(L"empty"), String::copyOf(L"").getPointer());
  list.set(String(L"text"), String::copyOf(L"abc").getPointer());
  list.set(String(L"null"), String(String::Null()).getPointer());
  EXPECT_EQ(list.getString(String(L"number"), def).get(), def.get());
  EXPECT_EQ(list.getString(String(L"absent"), def).get(), def.get());
  EXPECT_EQ(list.getString(String(L"null"), def).get(), def.get());
  EXPECT_TRUE(list.getString(String(L"empty"), def)->isEmpty());
  EXPECT_FALSE(list.getString(String(L"empty"), def)->isNull());
  EXPECT_EQ(list.getString(String(L"text"), def), String(L"abc"));
  // Without a default: the null string for anything that is no string.
  EXPECT_TRUE(list.getString(String(L"number"))->isNull());
  EXPECT_TRUE(list.getString(String(L"absent"))->isNull());
  EXPECT_EQ(list.getString(String(L"text")), String(L"abc"));
}

TEST(CValueListTest, UriAndValueListGettersCastOrFallBack) {
  CValueList list(true);
  P<IURI> uri = P<IURI>::adopt(new CURI(String(L"file:///c:/a.xml")));
  P<IURI> defUri = P<IURI>::adopt(new CURI());
  P<IValueList> inner = CValueList::create(true);
  list.set(String(L"uri"), uri);
  list.set(String(L"inner"), inner);
  EXPECT_EQ(list.getURI(String(L"uri"), defUri), uri);
  EXPECT_EQ(list.getURI(String(L"inner"), defUri), defUri);
  EXPECT_EQ(list.getValueList(String(L"inner"), nullptr), inner);
  EXPECT_EQ(list.getValueList(String(L"uri"), inner), inner);
  EXPECT_EQ(list.getValueList(String(L"absent"), nullptr), nullptr);
}

TEST(CValueListTest, NullValuesAbsentNamesAndRemoval) {
  LifeCounter lives;
  {
    CValueList list(true);
    EXPECT_TRUE(list.set(String(L"none"), nullptr));
    EXPECT_TRUE(list.has(String(L"none")));
    EXPECT_EQ(list.get(String(L"none")), nullptr);
    EXPECT_FALSE(list.remove(String(L"absent")));
    EXPECT_FALSE(list.has(String(L"absent")));

    list.set(String(L"a"), CCounted::create(&lives));
    list.set(String(L"b"), CCounted::create(&lives));
    EXPECT_TRUE(list.remove(String(L"a")));
    EXPECT_EQ(lives.destroyed(), 1);
    for (int i = 0; i < 8; ++i) list.setInt(String::copyOf(std::to_wstring(i).c_str()), i);
    EXPECT_EQ(bucketsOf(list), 20);
    list.clear();
    EXPECT_EQ(lives.destroyed(), 2);
    EXPECT_EQ(bucketsOf(list), 0);
    EXPECT_TRUE(namesOf(list).empty());
    list.set(String(L"c"), CCounted::create(&lives));
    EXPECT_EQ(bucketsOf(list), 10);
  }
  EXPECT_EQ(lives.destroyed(), 3);  // the list's end releases what it holds
}

TEST(CValueListTest, AssignCopiesModeAndSharesValues) {
  CValueList source(false);
  P<IBase> item = CCounted::create();
  source.set(String(L"Item"), item);
  source.setInt(String(L"Count"), 2);
  CValueList target(true);
  target.setInt(String(L"old"), 1);
  EXPECT_EQ(&target.assign(source), &target);
  EXPECT_FALSE(target.isCaseSensitive());
  EXPECT_FALSE(target.has(String(L"old")));
  EXPECT_EQ(target.get(String(L"ITEM")), item);
  EXPECT_EQ(target.get(String(L"count")), source.get(String(L"Count")));
  std::vector<std::string> names = namesOf(target);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"Item", "Count"}));
}

TEST(CValueListTest, AssignToItselfKeepsTheEntries) {
  CValueList list(false);
  list.setInt(String(L"A"), 1);
  list.setInt(String(L"B"), 2);
  list.assign(list);
  EXPECT_FALSE(list.isCaseSensitive());
  EXPECT_EQ(list.getInt(String(L"a"), 0), 1);
  EXPECT_EQ(list.getInt(String(L"b"), 0), 2);
}

TEST(CValueListTest, CloneIsIndependentButSharesValues) {
  P<CValueList> list = CValueList::create(false);
  P<IBase> item = CCounted::create();
  list->set(String(L"Item"), item);
  list->setInt(String(L"n"), 1);
  P<IValueList> copy = list->clone();
  EXPECT_FALSE(copy->isCaseSensitive());
  EXPECT_EQ(copy->get(String(L"item")), item);
  EXPECT_TRUE(copy->remove(String(L"Item")));
  EXPECT_TRUE(list->has(String(L"Item")));
  copy->setInt(String(L"n"), 5);
  EXPECT_EQ(list->getInt(String(L"n"), 0), 1);
  // The copy constructor copies the same way.
  CValueList byValue(*list);
  EXPECT_EQ(byValue.get(String(L"ITEM")), item);
}

TEST(CValueListTest, NameEnumerationKeepsItsListAlive) {
  P<CValueList> list = CValueList::create(true);
  for (const wchar_t* name : {L"a", L"b", L"c"}) list->setInt(String(name), 1);
  P<IConstEnum> names = list->clone()->getNames();
  std::set<std::string> seen;
  while (names->hasMore()) seen.insert(narrow(*nextAs<IString>(names)));
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));

  P<IValueList> copy = list->clone();
  names = copy->getNames();
  EXPECT_EQ(countOf(copy.get()), 2);
  names = nullptr;
  EXPECT_EQ(countOf(copy.get()), 1);
}

TEST(CValueListTest, NameEnumerationRunsInTableOrderAndEnds) {
  CValueList list(true);
  list.setInt(String(L"x"), 1);
  P<IConstEnum> names = list.getNames();
  EXPECT_EQ(names->count(), -1);
  ASSERT_TRUE(names->hasMore());
  EXPECT_EQ(narrow(*nextAs<IString>(names)), "x");
  EXPECT_FALSE(names->hasMore());
  try {
    names->next();
    ADD_FAILURE() << "no CEndOfEnumError past the end";
  } catch (const CEndOfEnumError& error) {
    // The error names no object, so its text describes none.
    EXPECT_EQ(error.getDescription(),
              String(L"The object is in an invalid state (): end of enumeration already reached."));
  }
  names->reset();
  EXPECT_TRUE(names->hasMore());

  // Table order: bucket by bucket, each chain from its head.
  for (int i = 0; i < 30; ++i) list.setInt(String::copyOf(std::to_wstring(i * 7).c_str()), i);
  std::vector<std::string> expected;
  const auto& table = list.getTable();
  for (int i = 0; i < table.getBucketCount(); ++i) {
    for (auto* node = table.getBuckets()[i]; node; node = node->next) {
      expected.push_back(narrow(*node->value.name));
    }
  }
  EXPECT_EQ(namesOf(list), expected);
}

TEST(CValueListTest, ChangingTheEntriesEndsARunningEnumeration) {
  CValueList list(true);
  list.setInt(String(L"a"), 1);
  list.setInt(String(L"b"), 2);
  P<IConstEnum> names = list.getNames();
  names->next();
  // A new value for a present name is no change of the entries.
  list.setInt(String(L"a"), 3);
  EXPECT_TRUE(names->hasMore());
  for (int i = 0; i < 20; ++i) list.setInt(String::copyOf(std::to_wstring(i).c_str()), i);
  EXPECT_FALSE(names->hasMore());
  EXPECT_THROW(names->next(), CEndOfEnumError);
  names->reset();
  int count = 0;
  while (names->hasMore()) names->next(), ++count;
  EXPECT_EQ(count, 22);
  list.remove(String(L"a"));
  EXPECT_THROW(names->next(), CEndOfEnumError);
}

TEST(CValueListTest, ArraysHoldValueListsOnly) {
  CValueList list(true);
  EXPECT_EQ(list.getArray(String(L"absent"))->size(), 0);

  P<IValueList> first = CValueList::create(true);
  P<IValueList> second = CValueList::create(false);
  P<IArray> source = createArray();
  source->add(P<IBase>(first.get()));
  source->add(CCounted::create());
  source->add(nullptr);
  source->add(P<IBase>(second.get()));
  EXPECT_TRUE(list.setArray(String(L"lists"), source));
  P<IArray> stored = list.getArray(String(L"lists"));
  ASSERT_EQ(stored->size(), 4);
  EXPECT_EQ(stored->getAt(0), static_cast<IBase*>(first.get()));
  EXPECT_EQ(stored->getAt(1), nullptr);
  EXPECT_EQ(stored->getAt(2), nullptr);
  EXPECT_EQ(stored->getAt(3), static_cast<IBase*>(second.get()));
  // Neither the caller's array nor the stored one is handed out.
  EXPECT_NE(list.get(String(L"lists")).get(), static_cast<IBase*>(source.get()));
  EXPECT_NE(stored.get(), list.getArray(String(L"lists")).get());

  P<IArray> mixed = createArray();
  mixed->add(P<IBase>(first.get()));
  mixed->add(CInt::create(3));
  list.set(String(L"mixed"), mixed);
  EXPECT_THROW(list.getArray(String(L"mixed")), CCastError);
  EXPECT_EQ(list.get(String(L"mixed")), P<IBase>(mixed.get()));
}

}  // namespace
}  // namespace ovra
