#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/collections/CEmptyEnum.h"
#include "core/collections/CMultiEnum.h"
#include "core/collections/IArray.h"
#include "core/collections/IEnum.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/object/P.h"
#include "tests/support/CollectionObjects.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::CListEnum;
using testsupport::countOf;

class CMultiEnumTest : public ::testing::Test, protected testsupport::Letters {
protected:
  CMultiEnumTest() : Letters("ABCD") {}

  // An array enumeration over the named objects ("." for null).
  P<IEnum> part(const std::string& names) {
    P<IArray> array = createArray();
    for (char name : names) array->add(object(name));
    return array->getEnum();
  }

  P<CMultiEnum> multi(const std::vector<P<IEnum>>& parts) {
    P<CMultiEnum> e = CMultiEnum::create();
    for (const P<IEnum>& p : parts) e->add(p.get());
    return e;
  }

  std::string drain(IEnum& e) {
    std::string result;
    while (e.hasMore()) result += nameOf(e.next().get());
    return result;
  }
};

TEST_F(CMultiEnumTest, RunsThroughThePartsInOrderSkippingEmptyOnes) {
  struct Case {
    const char* label;
    std::vector<std::string> parts;
    const char* expected;
  };
  const Case cases[] = {
      {"empty, AB, C", {"", "AB", "C"}, "ABC"},
      {"empty parts only", {"", "", ""}, ""},
      {"no parts", {}, ""},
      {"empty between and after", {"A", "", ".", "", "BC", ""}, "A.BC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<P<IEnum>> parts;
    int total = 0;
    for (const std::string& names : c.parts) {
      parts.push_back(part(names));
      total += static_cast<int>(names.size());
    }
    P<CMultiEnum> e = multi(parts);
    EXPECT_EQ(e->count(), total);
    EXPECT_EQ(drain(*e), c.expected);
    EXPECT_THROW(e->next(), CEndOfEnumError);
    EXPECT_FALSE(e->hasMore());
  }
}

TEST_F(CMultiEnumTest, ChainsTheEmptyEnumerationAndOtherMultiEnumerations) {
  P<CMultiEnum> inner = multi({part("B"), makeEmptyEnum(), part("C")});
  P<CMultiEnum> outer = multi({makeEmptyEnum(), part("A"), inner, part("D")});
  EXPECT_EQ(outer->count(), 4);
  EXPECT_EQ(drain(*outer), "ABCD");
}

TEST_F(CMultiEnumTest, ACountThatCannotBeToldMakesTheTotalUnknown) {
  P<CMultiEnum> e = multi({part("AB"), CListEnum::create({objects.at('C')}, -1), part("D")});
  EXPECT_EQ(e->count(), -1);
  EXPECT_EQ(drain(*e), "ABCD");
}

TEST_F(CMultiEnumTest, BothNextsShareOnePosition) {
  P<CMultiEnum> e = multi({part("A"), part("BC")});
  P<IBase> first = e->next();
  PC<IBase> second = static_cast<IConstEnum&>(*e).next();
  EXPECT_EQ(nameOf(first.get()), 'A');
  EXPECT_EQ(nameOf(second.get()), 'B');
  EXPECT_EQ(nameOf(e->next().get()), 'C');
  EXPECT_THROW(static_cast<IConstEnum&>(*e).next(), CEndOfEnumError);
}

TEST_F(CMultiEnumTest, AddingAfterAnyEnumerationCallIsRefused) {
  const std::function<void(CMultiEnum&)> calls[] = {
      [](CMultiEnum& e) { e.count(); },
      [](CMultiEnum& e) { e.hasMore(); },
      [](CMultiEnum& e) { e.next(); },
      [](CMultiEnum& e) { e.reset(); },
  };
  for (const auto& call : calls) {
    P<CMultiEnum> e = multi({part("A")});
    e->add(part("B").get());  // before any call: accepted
    call(*e);
    P<IEnum> refused = part("C");
    try {
      e->add(refused.get());
      ADD_FAILURE() << "add accepted";
    } catch (const CInvalidObjectStateError& error) {
      EXPECT_EQ(error.getDescription(),
                String("The object is in an invalid state (object: ovra::CMultiEnum object): "
                       "No more sub enums can be added to a multi enum after one of its IEnum "
                       "methods has been called.."));
    }
    EXPECT_EQ(countOf(refused.get()), 1);
    EXPECT_EQ(e->count(), 2);
  }
}

TEST_F(CMultiEnumTest, ResetStartsAgainWithoutResettingTheParts) {
  P<CMultiEnum> e = multi({part("AB"), part("C")});
  EXPECT_EQ(drain(*e), "ABC");
  e->reset();
  EXPECT_FALSE(e->hasMore());

  // A part that has not run out continues where it stood.
  P<CMultiEnum> partly = multi({part("AB"), part("C")});
  EXPECT_EQ(nameOf(partly->next().get()), 'A');
  partly->reset();
  EXPECT_EQ(drain(*partly), "BC");
}

TEST_F(CMultiEnumTest, HoldsItsPartsUntilItGoes) {
  P<IEnum> first = part("A");
  P<CMultiEnum> e = multi({first});
  EXPECT_EQ(countOf(first.get()), 2);
  e = nullptr;
  EXPECT_EQ(countOf(first.get()), 1);
}

}  // namespace
}  // namespace ovra
