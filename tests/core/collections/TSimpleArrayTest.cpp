#include <gtest/gtest.h>

#include <vector>

#include "core/collections/TSimpleArray.h"
#include "core/object/P.h"
#include "tests/support/CCounted.h"
#include "tests/support/CollectionObjects.h"
#include "tests/support/LifeCounter.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::countOf;
using testsupport::LifeCounter;
using Array = TSimpleArray<P<IBase>>;

std::vector<const IBase*> contents(const Array& array) {
  std::vector<const IBase*> result;
  for (int i = 0; i < array.getSize(); ++i) result.push_back(array.getAt(i).get());
  return result;
}

// Three objects A, B, C (indexes 0 to 2) and an absent X, each held once by the fixture.
class TSimpleArrayTest : public ::testing::Test {
protected:
  void fill(Array& array) {
    for (const P<IBase>& object : abc) array.append(object);
  }
  // Index 3 stands for X, -1 for null.
  std::vector<const IBase*> ids(const std::vector<int>& indexes) {
    std::vector<const IBase*> result;
    for (int i : indexes) result.push_back(i < 0 ? nullptr : i == 3 ? x.get() : abc[i].get());
    return result;
  }
  // Each object is held by the fixture and once more per slot in use.
  void expectOneReferencePerUse(const Array& array) {
    for (const IBase* object : {abc[0].get(), abc[1].get(), abc[2].get(), x.get()}) {
      int uses = 0;
      for (int i = 0; i < array.getSize(); ++i) uses += array.getAt(i).get() == object;
      EXPECT_EQ(countOf(object), 1 + uses);
    }
  }

  std::vector<P<IBase>> abc{CCounted::create(), CCounted::create(), CCounted::create()};
  P<IBase> x = CCounted::create();
};

TEST_F(TSimpleArrayTest, StepDefaultsToTenForZeroOrLess) {
  EXPECT_EQ(Array(0).getStep(), 10);
  EXPECT_EQ(Array(-5).getStep(), 10);
  EXPECT_EQ(Array(3).getStep(), 3);
}

TEST_F(TSimpleArrayTest, GrowsLinearlyToExactCapacities) {
  Array array(10);
  EXPECT_EQ(array.getCapacity(), 0);
  EXPECT_EQ(array.getData(), nullptr);
  for (int i = 0; i < 10; ++i) array.append(x);
  EXPECT_EQ(array.getCapacity(), 10);
  array.append(x);
  EXPECT_EQ(array.getCapacity(), 20);
  EXPECT_EQ(array.getSize(), 11);
  EXPECT_EQ(countOf(x.get()), 12);

  // A need above capacity + step is met exactly, not rounded to the step.
  Array gap(10);
  gap.insertSpace(0, 25);
  EXPECT_EQ(gap.getCapacity(), 25);
  EXPECT_EQ(gap.getSize(), 25);

  Array stepped(3);
  stepped.append(x);
  EXPECT_EQ(stepped.getCapacity(), 3);
  stepped.moveElements(2, 0, 3);  // needs 5 slots; capacity + step gives 6
  EXPECT_EQ(stepped.getCapacity(), 6);
  EXPECT_EQ(stepped.getSize(), 1);
}

TEST_F(TSimpleArrayTest, SetCapacityDropsAndReleasesTheElementsBeyondIt) {
  LifeCounter lives;
  Array array(10);
  fill(array);
  array.append(CCounted::create(&lives));
  array.setCapacity(2);
  EXPECT_EQ(lives.destroyed(), 1);
  EXPECT_EQ(array.getCapacity(), 2);
  EXPECT_EQ(contents(array), ids({0, 1}));
  EXPECT_EQ(countOf(abc[0].get()), 2);
  EXPECT_EQ(countOf(abc[2].get()), 1);

  array.setCapacity(0);
  EXPECT_EQ(array.getData(), nullptr);
  EXPECT_EQ(array.getSize(), 0);
  EXPECT_EQ(countOf(abc[0].get()), 1);
}

TEST_F(TSimpleArrayTest, MovesPlaceTheElementBeforeTheTargetIndex) {
  struct Case {
    int to, from;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {0, 2, {2, 0, 1}}, {2, 0, {1, 0, 2}}, {3, 0, {1, 2, 0}}, {1, 1, {0, 1, 2}},
      {0, 0, {0, 1, 2}}, {3, 2, {0, 1, 2}}, {1, 2, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "move(" << c.to << ", " << c.from << ")");
    Array array(10);
    fill(array);
    array.move(c.to, c.from);
    EXPECT_EQ(contents(array), ids(c.expected));
    // The slot vacated past the end holds nothing.
    EXPECT_EQ(array.getAt(3).get(), nullptr);
    expectOneReferencePerUse(array);
  }
}

TEST_F(TSimpleArrayTest, MoveToMovesPresentElementsAndInsertsAbsentOnes) {
  struct Case {
    int index;
    int element;  // 3 is X, absent
    std::vector<int> expected;
  };
  const Case cases[] = {
      {-1, 3, {0, 1, 2, 3}}, {1, 3, {0, 3, 1, 2}}, {0, 1, {1, 0, 2}},
      {-1, 1, {0, 2, 1}},    {-1, 0, {1, 2, 0}},   {0, 2, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "moveTo(" << c.index << ", " << c.element << ")");
    Array array(10);
    fill(array);
    array.moveTo(c.index, c.element == 3 ? x : abc[c.element]);
    EXPECT_EQ(contents(array), ids(c.expected));
    expectOneReferencePerUse(array);
  }
}

TEST_F(TSimpleArrayTest, InsertBeforeTheFirstEqualPointerOrAtTheEnd) {
  Array array(10);
  fill(array);
  array.append(abc[1]);
  array.insertBefore(abc[1].get(), x);
  EXPECT_EQ(contents(array), ids({0, 3, 1, 2, 1}));
  array.insertBefore(nullptr, x);  // no null element: the end
  EXPECT_EQ(contents(array), ids({0, 3, 1, 2, 1, 3}));
  expectOneReferencePerUse(array);
}

TEST_F(TSimpleArrayTest, InsertSpaceLeavesCopiesInTheGap) {
  Array array(10);
  fill(array);
  array.insertSpace(1, 2);
  EXPECT_EQ(contents(array), ids({0, 1, 2, 1, 2}));
  array.getAt(1) = x;
  array.getAt(2) = nullptr;
  EXPECT_EQ(contents(array), ids({0, 3, -1, 1, 2}));
  array.insertSpace(5, 1);  // at the end only the size changes
  EXPECT_EQ(array.getSize(), 6);
  EXPECT_EQ(array.getAt(5).get(), nullptr);
}

TEST_F(TSimpleArrayTest, MoveElementsHandlesOverlapInBothDirections) {
  {
    Array up(10);
    fill(up);
    up.append(x);
    up.moveElements(1, 0, 3);  // [A, B, C, X] -> [A, A, B, C]
    EXPECT_EQ(contents(up), ids({0, 0, 1, 2}));
    expectOneReferencePerUse(up);
  }

  Array down(10);
  fill(down);
  down.append(x);
  down.moveElements(0, 1, 3);  // [A, B, C, X] -> [B, C, X, X]
  EXPECT_EQ(contents(down), ids({1, 2, 3, 3}));

  down.moveElements(0, 1, 0);
  down.moveElements(0, 1, -1);
  EXPECT_EQ(contents(down), ids({1, 2, 3, 3}));
  expectOneReferencePerUse(down);
}

TEST_F(TSimpleArrayTest, AnElementTakenFromTheArrayItselfSurvivesGrowthAndShifts) {
  Array array(3);
  fill(array);  // full: the append below reallocates the block that holds its argument
  array.append(array.getAt(0));
  EXPECT_EQ(contents(array), ids({0, 1, 2, 0}));
  // The gap shifts slot 2 before the element is assigned.
  array.insertBefore(abc[0].get(), array.getAt(2));
  EXPECT_EQ(contents(array), ids({2, 0, 1, 2, 0}));
  // Slot 5 lies past the end and holds nothing: null is absent and goes in at index 0.
  array.moveTo(0, array.getAt(5));
  EXPECT_EQ(contents(array), ids({-1, 2, 0, 1, 2, 0}));
  expectOneReferencePerUse(array);
}

TEST_F(TSimpleArrayTest, DestructionReleasesEverySlot) {
  LifeCounter lives;
  {
    Array array(10);
    array.append(CCounted::create(&lives));
    array.append(CCounted::create(&lives));
    fill(array);
  }
  EXPECT_EQ(lives.destroyed(), 2);
  for (const P<IBase>& object : abc) EXPECT_EQ(countOf(object.get()), 1);
}

}  // namespace
}  // namespace ovra
