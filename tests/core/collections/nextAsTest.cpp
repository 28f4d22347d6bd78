#include <gtest/gtest.h>

#include "core/collections/IArray.h"
#include "core/collections/IConstEnum.h"
#include "core/collections/nextAs.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/object/P.h"
#include "tests/support/CCounted.h"
#include "text/IString.h"
#include "text/String.h"

namespace ovra {
namespace {

TEST(nextAsTest, CastsEachElementAndStepsAlsoWhenItIsNoString) {
  String text("text");
  P<IArray> array = createArray();
  array->add(testsupport::CCounted::create());
  array->add(text.getPointer());
  array->add(nullptr);
  P<IConstEnum> e = array->getConstEnum();

  EXPECT_EQ(nextAs<IString>(e), nullptr);
  P<IString> found = nextAs<IString>(e);
  EXPECT_EQ(found.get(), text.get());
  EXPECT_EQ(nextAs<IString>(e), nullptr);
  EXPECT_THROW(nextAs<IString>(e), CEndOfEnumError);
}

}  // namespace
}  // namespace ovra
