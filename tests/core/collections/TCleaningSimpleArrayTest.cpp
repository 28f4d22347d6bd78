#include <gtest/gtest.h>

#include <vector>

#include "core/collections/TCleaningSimpleArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/object/PFrail.h"
#include "tests/support/CCounted.h"
#include "tests/support/CollectionObjects.h"
#include "tests/support/LifeCounter.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::countOf;
using testsupport::LifeCounter;
using Array = TCleaningSimpleArray<P<IBase>>;

std::vector<const IBase*> contents(const Array& array) {
  std::vector<const IBase*> result;
  for (int i = 0; i < array.getSize(); ++i) result.push_back(array.getAt(i).get());
  return result;
}

// Every slot past the used range holds nothing.
void expectCleanTail(const Array& array) {
  for (int i = array.getSize(); i < array.getCapacity(); ++i) {
    EXPECT_EQ(array.getAt(i).get(), nullptr) << "slot " << i;
  }
}

class TCleaningSimpleArrayTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const P<IBase>& object : {a, b, c}) array->append(object);
  }

  P<IBase> a = CCounted::create(), b = CCounted::create(), c = CCounted::create();
  P<Array> array = Array::create();
};

TEST_F(TCleaningSimpleArrayTest, CreateMakesAnEmptyArrayWithStepTen) {
  P<Array> fresh = Array::create();
  EXPECT_EQ(countOf(fresh.get()), 1);
  EXPECT_EQ(fresh->getStep(), 10);
  EXPECT_EQ(fresh->getSize(), 0);
  EXPECT_EQ(fresh->getCapacity(), 0);
}

TEST_F(TCleaningSimpleArrayTest, RemoveTakesOnlyTheFirstEqualPointer) {
  array->append(b);
  EXPECT_TRUE(array->remove(b.get()));
  EXPECT_EQ(contents(*array), (std::vector<const IBase*>{a.get(), c.get(), b.get()}));
  EXPECT_EQ(countOf(b.get()), 2);
  expectCleanTail(*array);

  P<IBase> absent = CCounted::create();
  EXPECT_FALSE(array->remove(absent.get()));
  EXPECT_EQ(array->getSize(), 3);
}

TEST_F(TCleaningSimpleArrayTest, RemoveAtClosesTheGapAndReleases) {
  array->removeAt(0);
  EXPECT_EQ(contents(*array), (std::vector<const IBase*>{b.get(), c.get()}));
  EXPECT_EQ(countOf(a.get()), 1);
  EXPECT_EQ(countOf(c.get()), 2);
  array->removeAt(1);
  EXPECT_EQ(contents(*array), (std::vector<const IBase*>{b.get()}));
  EXPECT_EQ(countOf(c.get()), 1);
  expectCleanTail(*array);
}

TEST_F(TCleaningSimpleArrayTest, SetSizeShowsNullsWhenGrownAndReleasesWhenCut) {
  array->setSize(12);
  EXPECT_EQ(array->getCapacity(), 20);
  for (int i = 3; i < 12; ++i) EXPECT_EQ(array->getAt(i).get(), nullptr);

  array->setSize(1);
  EXPECT_EQ(contents(*array), (std::vector<const IBase*>{a.get()}));
  EXPECT_EQ(countOf(b.get()), 1);
  EXPECT_EQ(countOf(c.get()), 1);
  expectCleanTail(*array);
}

TEST_F(TCleaningSimpleArrayTest, MovedArrayGrownByOneShowsANullLastElement) {
  array->move(3, 0);
  array->setSize(4);
  EXPECT_EQ(contents(*array), (std::vector<const IBase*>{b.get(), c.get(), a.get(), nullptr}));
  EXPECT_EQ(countOf(a.get()), 2);
}

TEST_F(TCleaningSimpleArrayTest, ClearReleasesEveryElementAndKeepsTheCapacity) {
  array->clear();
  EXPECT_EQ(array->getSize(), 0);
  EXPECT_EQ(array->getCapacity(), 10);
  for (const IBase* object : {a.get(), b.get(), c.get()}) EXPECT_EQ(countOf(object), 1);
  expectCleanTail(*array);
}

TEST_F(TCleaningSimpleArrayTest, ReleaseTailEmptiesSlotsPastTheSizeUpToTheCapacity) {
  array->moveElements(3, 0, 3);  // copies of a, b, c in slots 3 to 5, past the size
  EXPECT_EQ(countOf(a.get()), 3);
  array->releaseTail(50);
  EXPECT_EQ(array->getSize(), 3);
  EXPECT_EQ(array->getCapacity(), 10);
  expectCleanTail(*array);
  for (const IBase* object : {a.get(), b.get(), c.get()}) EXPECT_EQ(countOf(object), 2);
}

// An object that takes another one off the array as it dies.
class CUnregistering : public CObject {
public:
  CUnregistering(Array* array, IBase* other) : array(array), other(other) {}
  ~CUnregistering() override { array->remove(other); }

private:
  Array* array;
  IBase* other;
};

TEST_F(TCleaningSimpleArrayTest, RemoveAtReleasesTheElementOnlyOnceTheArrayIsWhole) {
  // [d, a, b, c]: d's last reference goes with its removal, and d removes a.
  array->insertSpace(0, 1);
  array->getAt(0) = P<IBase>::adopt(new CUnregistering(array.get(), a.get()));
  array->removeAt(0);
  EXPECT_EQ(contents(*array), (std::vector<const IBase*>{b.get(), c.get()}));
  EXPECT_EQ(countOf(a.get()), 1);
  EXPECT_EQ(countOf(b.get()), 2);
  EXPECT_EQ(countOf(c.get()), 2);
  expectCleanTail(*array);
}

TEST(TCleaningSimpleArrayFrailTest, FrailSlotsCountOnlyWhereTheyHold) {
  LifeCounter lives;
  P<IBase> weak = CCounted::create(&lives);
  P<IBase> strong = CCounted::create(&lives);
  {
    P<TCleaningSimpleArray<PFrail<IBase>>> array = TCleaningSimpleArray<PFrail<IBase>>::create();
    array->append(PFrail<IBase>(weak.get(), false));
    array->append(PFrail<IBase>(strong.get(), true));
    array->move(0, 1);  // copies travel with their flags
    EXPECT_EQ(countOf(weak.get()), 1);
    EXPECT_EQ(countOf(strong.get()), 2);
    EXPECT_FALSE(array->getAt(1).holdsReference);
    EXPECT_TRUE(array->getAt(2).holdsReference);  // the emptied slot: null, holding
    EXPECT_EQ(array->getAt(2).object, nullptr);
    EXPECT_TRUE(array->remove(weak.get()));
    EXPECT_EQ(countOf(weak.get()), 1);
  }
  EXPECT_EQ(countOf(strong.get()), 1);
  EXPECT_EQ(lives.destroyed(), 0);
}

}  // namespace
}  // namespace ovra
