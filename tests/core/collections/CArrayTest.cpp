#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collections/CArray.h"
#include "core/collections/IArray.h"
#include "core/collections/IEnum.h"
#include "core/errors/CCastError.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/object/P.h"
#include "tests/support/CCounted.h"
#include "tests/support/CollectionObjects.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::CKeyed;
using testsupport::CListEnum;
using testsupport::countOf;

// The letters A, B, C, X, Y; arrays written as strings of names.
class CArrayTest : public ::testing::Test, protected testsupport::Letters {
protected:
  CArrayTest() : Letters("ABCXY") {}

  P<IArray> make(const std::string& names) {
    P<IArray> array = createArray();
    for (char name : names) array->add(object(name));
    return array;
  }
};

TEST_F(CArrayTest, InsertAtAnIndexOrTheEnd) {
  struct Case {
    int index;
    const char* expected;
  };
  for (const Case& c : {Case{-1, "ABX"}, Case{0, "XAB"}, Case{1, "AXB"}, Case{2, "ABX"}}) {
    P<IArray> array = make("AB");
    array->insert(c.index, object('X'));
    EXPECT_EQ(namesOf(*array), c.expected) << "insert at " << c.index;
  }
}

TEST_F(CArrayTest, InsertAllKeepsTheSourceOrderFromEverySource) {
  struct Case {
    const char* label;
    int index;
    const char* expected;
  };
  const Case cases[] = {{"middle", 1, "AXYBC"}, {"front", 0, "XYABC"}, {"end", -1, "ABCXY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    P<IArray> fromArray = make("ABC");
    fromArray->insertAll(c.index, *make("XY"));
    EXPECT_EQ(namesOf(*fromArray), c.expected);

    for (int reported : {2, -1}) {
      P<IArray> fromEnum = make("ABC");
      fromEnum->insertAll(c.index, *CListEnum::create(list("XY"), reported));
      EXPECT_EQ(namesOf(*fromEnum), c.expected) << "count " << reported;
    }
  }
  P<IArray> appended = make("A");
  appended->addAll(*CListEnum::create(list("X.Y"), -1));
  appended->addAll(*CListEnum::create(list("B"), 1));
  appended->addAll(*make("C"));
  EXPECT_EQ(namesOf(*appended), "AX.YBC");
  expectOneReferencePerUse(*appended);
}

TEST_F(CArrayTest, InsertAllOfItselfDoublesTheElements) {
  P<IArray> array = make("ABC");
  array->insertAll(1, *array);
  EXPECT_EQ(namesOf(*array), "AABCBC");
  array->addAll(*make(""));
  array->insertAll(0, *make(""));
  EXPECT_EQ(namesOf(*array), "AABCBC");
  expectOneReferencePerUse(*array);
}

TEST_F(CArrayTest, AShortEnumerationLeavesNullSlotsAndNoDuplicates) {
  // The source promises three elements and yields one: its end-of-enumeration error
  // passes through, the array keeps the size made for three, and the slots not filled
  // are null rather than stale copies of the shifted elements.
  P<IArray> array = make("ABC");
  EXPECT_THROW(array->insertAll(1, *CListEnum::create(list("X"), 3)), CEndOfEnumError);
  EXPECT_EQ(namesOf(*array), "AX..BC");
  expectOneReferencePerUse(*array);

  P<IArray> appended = make("AB");
  EXPECT_THROW(appended->addAll(*CListEnum::create(list(""), 2)), CEndOfEnumError);
  EXPECT_EQ(namesOf(*appended), "AB..");
}

TEST_F(CArrayTest, InsertBeforeIdenticalElementsOrAtTheEnd) {
  P<IArray> array = make("ABC");
  array->insertBefore(object('Y'), object('X'));  // Y absent
  EXPECT_EQ(namesOf(*array), "ABCX");
  array->insertBefore(object('B'), object('Y'));
  EXPECT_EQ(namesOf(*array), "AYBCX");
  array->insertAllBefore(object('C'), *make("XY"));
  EXPECT_EQ(namesOf(*array), "AYBXYCX");
  expectOneReferencePerUse(*array);

  P<IArray> other = make("AB");
  other->insertAllBefore(object('C'), *CListEnum::create(list("XY"), 2));  // C absent
  EXPECT_EQ(namesOf(*other), "ABXY");
}

TEST_F(CArrayTest, MoveAndMoveToReorder) {
  struct Case {
    const char* label;
    int index;
    char element;  // 0: move(index, from) with `from` below
    int from;
    const char* expected;
  };
  const Case cases[] = {
      {"moveTo end", -1, 'A', 0, "BCA"},    {"moveTo front", 0, 'C', 0, "CAB"},
      {"moveTo absent", 1, 'X', 0, "AXBC"}, {"move(0, 2)", 0, 0, 2, "CAB"},
      {"move(2, 0)", 2, 0, 0, "BAC"},       {"move(3, 0)", 3, 0, 0, "BCA"},
  };
  for (const Case& c : cases) {
    P<IArray> array = make("ABC");
    if (c.element) {
      array->moveTo(c.index, object(c.element));
    } else {
      array->move(c.index, c.from);
    }
    EXPECT_EQ(namesOf(*array), c.expected) << c.label;
    expectOneReferencePerUse(*array);
  }
}

TEST_F(CArrayTest, RemovalsGoByIdentityOnePerSourceElement) {
  P<IArray> array = make("BAB");
  array->removeAll(*make("BB"));
  EXPECT_EQ(namesOf(*array), "A");

  array = make("BACBX");
  array->removeAll(*CListEnum::create(list("BYB"), 3));
  EXPECT_EQ(namesOf(*array), "ACX");
  EXPECT_TRUE(array->remove(object('C')));
  EXPECT_FALSE(array->remove(object('C')));
  array->removeAt(0);
  EXPECT_EQ(namesOf(*array), "X");
  array->removeAll();
  EXPECT_TRUE(array->isEmpty());
  expectOneReferencePerUse(*array);
}

TEST_F(CArrayTest, SearchesFindTheFirstIdenticalElement) {
  P<IArray> array = make("AB.BA");
  EXPECT_EQ(array->indexOf(object('B')), 1);
  EXPECT_EQ(array->indexOf(nullptr), 2);
  EXPECT_EQ(array->indexOf(object('X')), -1);
  EXPECT_EQ(array->indexOfFrom(2, object('B')), 3);
  EXPECT_EQ(array->indexOfFrom(4, object('A')), 4);
  EXPECT_EQ(array->indexOfFrom(5, object('A')), -1);
  EXPECT_EQ(array->indexOfFrom(9, object('A')), -1);
  EXPECT_TRUE(array->contains(object('A')));
  EXPECT_FALSE(array->contains(object('X')));
  // An equal-looking but different object is not the same element.
  EXPECT_FALSE(array->contains(CCounted::create()));
}

TEST_F(CArrayTest, SetSizeSetAtAndTrimKeepTheCounts) {
  P<IArray> array = make("ABC");
  array->setSize(5);
  EXPECT_EQ(namesOf(*array), "ABC..");
  array->setAt(4, object('X'));
  array->setAt(0, object('Y'));
  EXPECT_EQ(namesOf(*array), "YBC.X");
  array->setSize(2);
  EXPECT_EQ(namesOf(*array), "YB");
  array->trimToSize();
  EXPECT_EQ(namesOf(*array), "YB");
  array->add(object('A'));
  EXPECT_EQ(array->getConstAt(2), object('A').get());
  expectOneReferencePerUse(*array);

  array->clear();
  array->trimToSize();
  array->add(object('C'));
  EXPECT_EQ(namesOf(*array), "C");
}

int compareKeys(const P<IBase>* a, const P<IBase>* b, intptr_t context) {
  ++*reinterpret_cast<int*>(context);
  return dynamic_cast<CKeyed&>(**a).compareTo(b->get());
}

int alwaysEqual(const P<IBase>*, const P<IBase>*, intptr_t) {
  return 0;
}

// The keys of the array, each followed by the tag of the object that carries it.
std::string keysOf(const IArray& array, const std::vector<P<IBase>>& input) {
  std::string result;
  for (int i = 0; i < array.size(); ++i) {
    const IBase* element = array.getAt(i);
    for (size_t k = 0; k < input.size(); ++k) {
      if (input[k].get() == element) {
        result += std::to_string(dynamic_cast<const CKeyed*>(element)->key);
        result += static_cast<char>('a' + k);
      }
    }
  }
  return result;
}

TEST_F(CArrayTest, SortLeavesEqualElementsInTheHeapsortsOrder) {
  // Tags name the input places: "2a 1b" is key 2 from place 0, key 1 from place 1. A
  // stable sort would give "1b1d2a2c2e" for the first case.
  struct Case {
    std::vector<int> keys;
    const char* expected;
  };
  const Case cases[] = {
      {{2, 1, 2, 1, 2}, "1b1d2c2e2a"},
      {{1, 1, 1, 0, 1, 1}, "0d1c1b1e1f1a"},
      {{3, 1, 2, 1, 3, 2, 1}, "1g1b1d2c2f3e3a"},
      {{5, 4, 3, 2, 1}, "1e2d3c4b5a"},
  };
  for (const Case& c : cases) {
    std::vector<P<IBase>> input;
    P<IArray> byFunction = createArray();
    P<IArray> byComparable = createArray();
    for (int key : c.keys) {
      input.push_back(CKeyed::create(key));
      byFunction->add(input.back());
      byComparable->add(input.back());
    }
    int calls = 0;
    byFunction->sort(compareKeys, reinterpret_cast<intptr_t>(&calls));
    EXPECT_EQ(keysOf(*byFunction, input), c.expected);
    EXPECT_GT(calls, 0);
    byComparable->sort(true);
    EXPECT_EQ(keysOf(*byComparable, input), c.expected);
  }
}

TEST_F(CArrayTest, AComparisonThatAlwaysAnswersZeroRotatesTheFirstElementToTheEnd) {
  struct Case {
    const char* input;
    const char* expected;
  };
  for (const Case& c : {Case{"ABCX", "BCXA"}, Case{"ABCXY", "BCXYA"}, Case{"AB", "BA"},
                        Case{"A", "A"}, Case{"", ""}}) {
    P<IArray> array = make(c.input);
    array->sort(alwaysEqual, 0);
    EXPECT_EQ(namesOf(*array), c.expected) << c.input;
    expectOneReferencePerUse(*array);
  }
}

TEST_F(CArrayTest, SortThroughComparablePutsNullsFirstOrLast) {
  P<IBase> a = String("A").getPointer(), b = String("B").getPointer();
  P<IBase> c = String("C").getPointer();
  P<IArray> array = createArray();
  for (const P<IBase>& element : {c, P<IBase>(), a, b}) array->add(element);

  // A null is never handed to compareTo: the strings' own would fail on it.
  array->sort(true);
  EXPECT_EQ(array->getAt(0), nullptr);
  EXPECT_EQ(array->getAt(1), a.get());
  EXPECT_EQ(array->getAt(2), b.get());
  EXPECT_EQ(array->getAt(3), c.get());

  array->sort(false);
  EXPECT_EQ(array->getAt(0), c.get());
  EXPECT_EQ(array->getAt(1), b.get());
  EXPECT_EQ(array->getAt(2), a.get());
  EXPECT_EQ(array->getAt(3), nullptr);

  P<IArray> keyed = createArray();
  P<IBase> one = CKeyed::create(1), two = CKeyed::create(2);
  for (const P<IBase>& element : {P<IBase>(), two, P<IBase>(), one, P<IBase>()})
    keyed->add(element);
  keyed->sort(false);
  EXPECT_EQ(keyed->getAt(0), two.get());
  EXPECT_EQ(keyed->getAt(1), one.get());
  for (int i = 2; i < 5; ++i) EXPECT_EQ(keyed->getAt(i), nullptr);
}

TEST_F(CArrayTest, SortOfAnObjectWithoutComparableRaisesAndLosesNothing) {
  P<IArray> array = make("A");
  array->add(CKeyed::create(1));
  EXPECT_THROW(array->sort(true), CCastError);
  EXPECT_THROW(array->sort(false), CCastError);
  EXPECT_EQ(array->size(), 2);
  EXPECT_TRUE(array->contains(object('A')));
  EXPECT_EQ(countOf(objects.at('A').get()), 2);

  P<IArray> single = make("A");
  single->sort(true);  // one element: nothing is compared
  EXPECT_EQ(namesOf(*single), "A");
}

TEST_F(CArrayTest, AFailingComparisonPropagatesAndLosesNothing) {
  P<IArray> array = make("ABCXY");
  auto failing = [](const P<IBase>*, const P<IBase>*, intptr_t) -> int {
    throw CEndOfEnumError(nullptr, nullptr);
  };
  EXPECT_THROW(array->sort(failing, 0), CEndOfEnumError);
  EXPECT_EQ(namesOf(*array), "ABCXY");
  expectOneReferencePerUse(*array);
}

TEST_F(CArrayTest, EnumeratorsWalkForwardsAndBackwards) {
  P<IArray> array = make("A.B");
  struct Walk {
    const char* label;
    P<IConstEnum> e;
    const char* expected;
  };
  const Walk walks[] = {
      {"getEnum", array->getEnum(), "A.B"},
      {"getConstEnum", array->getConstEnum(), "A.B"},
      {"getReverseEnum", array->getReverseEnum(), "B.A"},
      {"getReverseConstEnum", array->getReverseConstEnum(), "B.A"},
      {"ovra::getEnum", getEnum(array), "A.B"},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.label);
    std::string seen;
    while (walk.e->hasMore()) seen += nameOf(walk.e->next().get());
    EXPECT_EQ(seen, walk.expected);
    EXPECT_EQ(walk.e->count(), 3);
    EXPECT_THROW(walk.e->next(), CEndOfEnumError);
    EXPECT_FALSE(walk.e->hasMore());
    walk.e->reset();
    EXPECT_EQ(nameOf(walk.e->next().get()), walk.expected[0]);
  }
}

TEST_F(CArrayTest, TheChangeableNextHandsOutTheElementWithAReference) {
  P<IArray> array = make("AB");
  P<IEnum> e = array->getEnum();
  P<IBase> first = e->next();
  EXPECT_EQ(first, object('A'));
  EXPECT_EQ(countOf(first.get()), 3);
  // Both nexts share one position.
  PC<IBase> second = static_cast<IConstEnum&>(*e).next();
  EXPECT_EQ(second.get(), object('B').get());
  EXPECT_FALSE(e->hasMore());
}

TEST_F(CArrayTest, EnumeratorsReadTheLiveStoreAndOutliveTheArray) {
  P<IArray> array = make("ABC");
  P<IEnum> forward = array->getEnum();
  P<IEnum> reverse = array->getReverseEnum();
  EXPECT_EQ(forward->next(), object('A'));
  EXPECT_EQ(forward->next(), object('B'));
  EXPECT_EQ(forward->count(), 3);
  array->add(object('X'));  // seen at the end of the running walk
  EXPECT_EQ(forward->next(), object('C'));
  EXPECT_EQ(forward->next(), object('X'));
  EXPECT_FALSE(forward->hasMore());

  EXPECT_EQ(reverse->next(), object('C'));  // it started at the old last element
  reverse->reset();
  EXPECT_EQ(reverse->next(), object('X'));

  array = nullptr;  // the enumerators keep the elements alive
  EXPECT_EQ(countOf(objects.at('A').get()), 2);
  forward->reset();
  EXPECT_EQ(forward->next(), object('A'));
  reverse = nullptr;
  forward = nullptr;
  EXPECT_EQ(countOf(objects.at('A').get()), 1);
}

TEST_F(CArrayTest, EnumeratorsOfAnEmptyArrayAreAtTheirEnd) {
  P<IArray> array = createArray();
  for (const P<IConstEnum>& e : {P<IConstEnum>(array->getReverseEnum()),
                                 array->getReverseConstEnum(), array->getConstEnum()}) {
    EXPECT_FALSE(e->hasMore());
    EXPECT_EQ(e->count(), 0);
    EXPECT_THROW(e->next(), CEndOfEnumError);
  }
}

}  // namespace
}  // namespace ovra
