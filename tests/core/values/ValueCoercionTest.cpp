#include "core/values/ValueCoercion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/values/CBool.h"
#include "core/values/CDouble.h"
#include "core/values/CFloat.h"
#include "core/values/CInt.h"
#include "core/values/CInt64.h"
#include "core/values/IDouble.h"
#include "core/values/IInt.h"
#include "text/String.h"

namespace ovra {
namespace {

// One object that offers two of the interfaces, to show which one each coercion
// prefers. The two getValue overrides live in separate bases, since they differ only
// in their result types.
class CIntSide : public virtual IInt {
public:
  void setValue(int) override {}
  int getValue() const override { return 3; }
};
class CDoubleSide : public virtual IDouble {
public:
  void setValue(double) override {}
  double getValue() const override { return 7.75; }
};
class CIntAndDouble : public CObject, public CIntSide, public CDoubleSide {};

// An object without interfaces of its own that offers a box as its part.
class CHolder : public CObject {
public:
  explicit CHolder(P<IBase> part) : part(part) { node = CastPart{this->part.get(), nullptr}; }
  bool getCastDelegates(const std::type_info&, IBase*&, CastPart*& parts) override {
    parts = &node;
    return true;
  }

private:
  P<IBase> part;
  CastPart node;
};

TEST(ValueCoercionTest, IntegersFromEveryNumericKind) {
  EXPECT_EQ(toInt(CInt::create(-12).get(), 0), -12);
  // The low 32 bits of an int64, without clamping.
  EXPECT_EQ(toInt(CInt64::create(4294967297LL).get(), 0), 1);
  EXPECT_EQ(toInt(CInt64::create(-1).get(), 0), -1);
  EXPECT_EQ(toInt(CInt64::create(0x80000000LL).get(), 0), INT32_MIN);
  EXPECT_EQ(toInt(CDouble::create(2.9).get(), 0), 2);
  EXPECT_EQ(toInt(CDouble::create(-2.9).get(), 0), -2);
  EXPECT_EQ(toInt(CFloat::create(-7.5f).get(), 0), -7);

  EXPECT_EQ(toInt64(CInt64::create(INT64_MIN).get(), 0), INT64_MIN);
  EXPECT_EQ(toInt64(CDouble::create(1e12).get(), 0), 1000000000000LL);
  EXPECT_EQ(toInt64(CInt::create(-5).get(), 0), -5);
  EXPECT_EQ(toInt64(CFloat::create(-3.99f).get(), 0), -3);
}

TEST(ValueCoercionTest, FloatingPointFromEveryNumericKind) {
  EXPECT_EQ(toFloat(CDouble::create(0.1).get(), 0.0f), 0.1f);
  EXPECT_EQ(toFloat(CFloat::create(0.1f).get(), 0.0f), 0.1f);
  EXPECT_EQ(toFloat(CInt::create(16777217).get(), 0.0f), 16777216.0f);
  EXPECT_EQ(toFloat(CInt64::create((1LL << 40) + 1).get(), 0.0f), 1099511627776.0f);
  // Widened at once, the result is still the rounded one: no wider value leaks out.
  const double widened = toFloat(CInt64::create((1LL << 24) + 1).get(), 0.0f);
  EXPECT_EQ(widened, 16777216.0);

  // The float's exact value, widened: not the double nearest to 0.1.
  EXPECT_EQ(toDouble(CFloat::create(0.1f).get(), 0.0), static_cast<double>(0.1f));
  EXPECT_NE(toDouble(CFloat::create(0.1f).get(), 0.0), 0.1);
  EXPECT_EQ(toDouble(CInt::create(7).get(), 0.0), 7.0);
  EXPECT_EQ(toDouble(CInt64::create((1LL << 53) + 1).get(), 0.0), 9007199254740992.0);
  EXPECT_EQ(toDouble(CDouble::create(-0.25).get(), 0.0), -0.25);
}

TEST(ValueCoercionTest, FlagsAndNumbersNeverMix) {
  EXPECT_TRUE(toBool(CBool::create(true).get(), false));
  EXPECT_FALSE(toBool(CBool::create(false).get(), true));
  EXPECT_TRUE(toBool(CInt::create(1).get(), true));
  EXPECT_FALSE(toBool(CInt::create(1).get(), false));
  EXPECT_EQ(toInt(CBool::create(true).get(), 99), 99);
  EXPECT_EQ(toDouble(CBool::create(true).get(), 9.5), 9.5);
}

TEST(ValueCoercionTest, NullTextAndForeignObjectsGiveTheDefault) {
  String digits = String::copyOf(L"12");
  P<IBase> plain = P<IBase>::adopt(new CObject());
  for (const IBase* object :
       {static_cast<const IBase*>(nullptr), static_cast<const IBase*>(digits.get()),
        static_cast<const IBase*>(plain.get())}) {
    EXPECT_FALSE(toBool(object, false));
    EXPECT_EQ(toInt(object, -4), -4);
    EXPECT_EQ(toInt64(object, -5), -5);
    EXPECT_EQ(toFloat(object, 1.5f), 1.5f);
    EXPECT_EQ(toDouble(object, 2.5), 2.5);
  }
}

TEST(ValueCoercionTest, NaNAndOutOfRangeGiveTheDefaultForIntegers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(toInt(CDouble::create(nan).get(), 17), 17);
  EXPECT_EQ(toInt64(CDouble::create(nan).get(), 17), 17);
  EXPECT_EQ(toInt(CDouble::create(3e9).get(), 17), 17);
  EXPECT_EQ(toInt(CFloat::create(-3e9f).get(), 17), 17);
  EXPECT_EQ(toInt64(CDouble::create(1e19).get(), 17), 17);
  EXPECT_EQ(toInt64(CDouble::create(-HUGE_VAL).get(), 17), 17);
  // The edges themselves still fit.
  EXPECT_EQ(toInt(CDouble::create(2147483647.9).get(), 0), INT32_MAX);
  EXPECT_EQ(toInt(CDouble::create(-2147483648.9).get(), 0), INT32_MIN);
  EXPECT_EQ(toInt64(CDouble::create(-9223372036854775808.0).get(), 0), INT64_MIN);
}

TEST(ValueCoercionTest, ThePreferredInterfaceWins) {
  P<IBase> both = P<IBase>::adopt(new CIntAndDouble());
  EXPECT_EQ(toInt(both.get(), 0), 3);
  EXPECT_EQ(toInt64(both.get(), 0), 7);
  EXPECT_EQ(toDouble(both.get(), 0.0), 7.75);
  EXPECT_EQ(toFloat(both.get(), 0.0f), 7.75f);
}

TEST(ValueCoercionTest, BoxesOfferedAsPartsAreFound) {
  P<IBase> holder = P<IBase>::adopt(new CHolder(CInt64::create(-9)));
  EXPECT_EQ(toInt64(holder.get(), 0), -9);
  EXPECT_EQ(toInt(holder.get(), 0), -9);
  EXPECT_FALSE(toBool(holder.get(), false));
}

}  // namespace
}  // namespace ovra
