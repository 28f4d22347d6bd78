#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collections/CConstMultiEnum.h"
#include "core/collections/CEmptyEnum.h"
#include "core/collections/IArray.h"
#include "core/collections/IConstArray.h"
#include "core/collections/IConstEnum.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/object/P.h"
#include "tests/support/CCounted.h"
#include "tests/support/CollectionObjects.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::CListEnum;

class CConstMultiEnumTest : public ::testing::Test {
protected:
  P<IBase> a = CCounted::create(), b = CCounted::create(), c = CCounted::create();
};

TEST_F(CConstMultiEnumTest, RunsThroughConstantAndChangeableParts) {
  P<IConstArray> constant = createEmptyConstArray();
  constant->add(b);
  constant->add(nullptr);
  P<IArray> changeable = createArray();
  changeable->add(c);

  P<CConstMultiEnum> e = CConstMultiEnum::create();
  e->add(makeEmptyEnum().get());
  e->add(CListEnum::create({a}, 1).get());
  e->add(constant->getConstEnum().get());
  e->add(createEmptyConstArray()->getConstEnum().get());
  e->add(changeable->getReverseConstEnum().get());
  EXPECT_EQ(e->count(), 4);

  std::vector<const IBase*> seen;
  while (e->hasMore()) seen.push_back(e->next().get());
  EXPECT_EQ(seen, (std::vector<const IBase*>{a.get(), b.get(), nullptr, c.get()}));
  EXPECT_THROW(e->next(), CEndOfEnumError);
  e->reset();
  EXPECT_FALSE(e->hasMore());
}

TEST_F(CConstMultiEnumTest, UnknownCountsAndLockingAsForTheChangeableTwin) {
  P<CConstMultiEnum> e = CConstMultiEnum::create();
  e->add(CListEnum::create({a}, -1).get());
  e->add(CListEnum::create({b}, 1).get());
  EXPECT_EQ(e->count(), -1);
  try {
    e->add(makeEmptyEnum().get());
    ADD_FAILURE() << "add accepted";
  } catch (const CInvalidObjectStateError& error) {
    EXPECT_EQ(error.getDescription(),
              String("The object is in an invalid state (object: ovra::CConstMultiEnum "
                     "object): No more sub enums can be added to a multi enum after one of "
                     "its IConstEnum methods has been called.."));
  }
  EXPECT_EQ(e->next().get(), a.get());
  EXPECT_EQ(e->next().get(), b.get());
  EXPECT_FALSE(e->hasMore());
}

}  // namespace
}  // namespace ovra
