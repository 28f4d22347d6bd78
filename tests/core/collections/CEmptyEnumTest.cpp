#include <gtest/gtest.h>

#include "core/collections/CEmptyEnum.h"
#include "core/collections/IConstEnum.h"
#include "core/collections/IEnum.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/object/P.h"

namespace ovra {
namespace {

TEST(CEmptyEnumTest, HasNothingAndStaysSoAfterReset) {
  P<IEnum> e = makeEmptyEnum();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(e->hasMore());
    EXPECT_EQ(e->count(), 0);
    EXPECT_THROW(e->next(), CEndOfEnumError);
    EXPECT_THROW(static_cast<IConstEnum&>(*e).next(), CEndOfEnumError);
    e->reset();
  }
  EXPECT_NE(makeEmptyEnum().get(), e.get());
}

TEST(CEmptyEnumTest, TheErrorNamesTheEnumeration) {
  P<IEnum> e = makeEmptyEnum();
  try {
    e->next();
    FAIL() << "no error";
  } catch (const CEndOfEnumError& error) {
    EXPECT_EQ(error.getDescription(),
              String("The object is in an invalid state (object: ovra::CEmptyEnum object): "
                     "end of enumeration already reached."));
  }
}

}  // namespace
}  // namespace ovra
