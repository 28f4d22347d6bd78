#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collections/CConstArray.h"
#include "core/collections/IArray.h"
#include "core/collections/IConstArray.h"
#include "core/errors/CCastError.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/object/P.h"
#include "tests/support/CollectionObjects.h"

namespace ovra {
namespace {

using testsupport::CKeyed;
using testsupport::CListEnum;
using testsupport::countOf;

// As in the CArray tests: the letters A, B, C, X, Y; arrays written as strings of names.
class CConstArrayTest : public ::testing::Test, protected testsupport::Letters {
protected:
  CConstArrayTest() : Letters("ABCXY") {}

  P<IConstArray> make(const std::string& names) {
    P<IConstArray> array = createEmptyConstArray();
    for (char name : names) array->add(object(name));
    return array;
  }

  P<IArray> makeChangeable(const std::string& names) {
    P<IArray> array = createArray();
    for (char name : names) array->add(object(name));
    return array;
  }
};

TEST_F(CConstArrayTest, MakersHandOutNewEmptyArrays) {
  P<CConstArray> made = makeEmptyConstArray();
  P<IConstArray> created = createEmptyConstArray();
  EXPECT_TRUE(made->isEmpty());
  EXPECT_EQ(created->size(), 0);
  EXPECT_NE(static_cast<IConstArray*>(made.get()), created.get());
  EXPECT_EQ(countOf(created.get()), 1);
}

TEST_F(CConstArrayTest, InsertAllTakesEitherKindOfArrayAndAnyEnumeration) {
  P<IConstArray> array = make("AC");
  array->insertAll(1, *makeChangeable("B"));
  array->insertAll(-1, *make("XY"));
  EXPECT_EQ(namesOf(*array), "ABCXY");
  array->insertAll(0, *CListEnum::create(list("Y."), -1));
  array->insertAll(3, *CListEnum::create(list("X"), 1));
  EXPECT_EQ(namesOf(*array), "Y.AXBCXY");
  array->insertAllBefore(object('C'), *make("AA"));
  array->insertAllBefore(object('Y'), *makeChangeable("B"));
  EXPECT_EQ(namesOf(*array), "BY.AXBAACXY");
  array->addAll(*CListEnum::create(list("C"), 1));
  array->insertAll(2, *array);
  EXPECT_EQ(namesOf(*array), "BYBY.AXBAACXYC.AXBAACXYC");
  expectOneReferencePerUse(*array);
}

TEST_F(CConstArrayTest, AShortEnumerationLeavesNullSlotsAndNoDuplicates) {
  P<IConstArray> array = make("ABC");
  EXPECT_THROW(array->insertAll(0, *CListEnum::create(list("XY"), 4)), CEndOfEnumError);
  EXPECT_EQ(namesOf(*array), "XY..ABC");
  expectOneReferencePerUse(*array);
}

TEST_F(CConstArrayTest, ReorderingAndRemovalGoByIdentity) {
  P<IConstArray> array = make("ABC");
  array->moveTo(-1, object('A'));
  EXPECT_EQ(namesOf(*array), "BCA");
  array->move(0, 2);
  EXPECT_EQ(namesOf(*array), "ABC");
  array->insertBefore(object('C'), object('X'));
  array->insert(0, object('B'));
  EXPECT_EQ(namesOf(*array), "BABXC");
  EXPECT_EQ(array->indexOfFrom(1, object('B')), 2);
  EXPECT_TRUE(array->remove(object('B')));
  array->removeAll(*CListEnum::create(list("XYC"), 3));
  EXPECT_EQ(namesOf(*array), "AB");
  array->setAt(1, object('Y'));
  array->setSize(3);
  EXPECT_EQ(namesOf(*array), "AY.");
  EXPECT_TRUE(array->contains(nullptr));
  array->removeAt(2);
  array->trimToSize();
  EXPECT_EQ(array->getConstAt(1), object('Y').get());
  expectOneReferencePerUse(*array);
  array->removeAll();
  EXPECT_TRUE(array->isEmpty());
}

int alwaysEqual(const PC<IBase>*, const PC<IBase>*, intptr_t) {
  return 0;
}

TEST_F(CConstArrayTest, SortsRunTheSameHeapsortAsTheChangeableArray) {
  P<IConstArray> rotated = make("ABCXY");
  rotated->sort(alwaysEqual, 0);
  EXPECT_EQ(namesOf(*rotated), "BCXYA");

  std::vector<P<IBase>> keyed;
  P<IConstArray> array = createEmptyConstArray();
  for (int key : {2, 1, 2, 1, 2}) {
    keyed.push_back(CKeyed::create(key));
    array->add(keyed.back());
  }
  array->add(nullptr);
  array->sort(true);
  const IBase* expected[] = {nullptr,        keyed[1].get(), keyed[3].get(),
                             keyed[2].get(), keyed[4].get(), keyed[0].get()};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(array->getAt(i), expected[i]) << i;
  array->sort(false);
  EXPECT_EQ(array->getAt(5), nullptr);
  EXPECT_EQ(dynamic_cast<const CKeyed*>(array->getAt(0))->key, 2);

  P<IConstArray> mixed = make("A");
  mixed->add(keyed[0]);
  EXPECT_THROW(mixed->sort(true), CCastError);
  EXPECT_EQ(mixed->size(), 2);
}

TEST_F(CConstArrayTest, TheEnumeratorRunsForwardOverTheLiveStore) {
  P<IConstArray> array = make("A.B");
  P<IConstEnum> e = array->getConstEnum();
  EXPECT_EQ(e->count(), 3);
  EXPECT_EQ(e->next().get(), object('A').get());
  EXPECT_EQ(e->next().get(), nullptr);
  array->add(object('C'));
  std::string rest;
  while (e->hasMore()) rest += nameOf(e->next().get());
  EXPECT_EQ(rest, "BC");
  EXPECT_THROW(e->next(), CEndOfEnumError);
  array = nullptr;
  e->reset();
  EXPECT_EQ(e->next().get(), object('A').get());
  EXPECT_EQ(e->count(), 4);
}

}  // namespace
}  // namespace ovra
