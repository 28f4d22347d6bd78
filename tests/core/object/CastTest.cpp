#include "core/object/Cast.h"

#include <gtest/gtest.h>

#include "core/errors/CCastError.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra {
namespace {

class IAlpha : public virtual IBase {
public:
  virtual int alpha() const = 0;
};

class IBeta : public virtual IBase {
public:
  virtual int beta() const = 0;
};

class CAlpha : public CObject, public virtual IAlpha {
public:
  int alpha() const override { return 1; }
};

class CBeta : public CObject, public virtual IBeta {
public:
  int beta() const override { return 2; }
};

// An object whose hook can refuse, name an outer object or offer parts.
class CDelegating : public CObject {
public:
  bool refuse = false;
  IBase* outer = nullptr;
  CastPart* parts = nullptr;

  bool getCastDelegates(const std::type_info&, IBase*& outerOut, CastPart*& partsOut) override {
    if (refuse) return false;
    outerOut = outer;
    partsOut = parts;
    return true;
  }
};

TEST(CastTest, NullGivesNullWithoutAnError) {
  EXPECT_EQ(cast<IAlpha>(static_cast<IBase*>(nullptr)), nullptr);
  EXPECT_EQ(castChecked<IAlpha>(static_cast<IBase*>(nullptr)), nullptr);
}

TEST(CastTest, FindsInterfacesOfTheObject) {
  P<CAlpha> alpha = P<CAlpha>::adopt(new CAlpha());
  IBase* base = alpha.get();
  ASSERT_NE(cast<IAlpha>(base), nullptr);
  EXPECT_EQ(cast<IAlpha>(base)->alpha(), 1);
  EXPECT_EQ(cast<IBase>(base), base);
  EXPECT_EQ(cast<IBeta>(base), nullptr);
  EXPECT_THROW(castChecked<IBeta>(base), CCastError);
}

TEST(CastTest, CastErrorNamesObjectAndTarget) {
  P<CAlpha> alpha = P<CAlpha>::adopt(new CAlpha());
  try {
    castChecked<IBeta>(alpha.get());
    FAIL() << "no CCastError";
  } catch (const CCastError& e) {
    EXPECT_STREQ(e.what(),
                 "Error casting a 'ovra::(anonymous namespace)::CAlpha' object to "
                 "'ovra::(anonymous namespace)::IBeta'.");
    EXPECT_STREQ(static_cast<const char*>(toCPString(e.getTitle())->data()), "Cast error");
  }
}

TEST(CastTest, ARefusingObjectIsRefusedEveryCast) {
  P<CDelegating> object = P<CDelegating>::adopt(new CDelegating());
  object->refuse = true;
  EXPECT_EQ(cast<IBase>(object.get()), nullptr);
  EXPECT_THROW(castChecked<IBase>(object.get()), CCastError);
}

TEST(CastTest, AnOuterObjectAnswersInsteadOfTheObject) {
  P<CBeta> outer = P<CBeta>::adopt(new CBeta());
  P<CDelegating> object = P<CDelegating>::adopt(new CDelegating());
  object->outer = outer.get();
  EXPECT_EQ(cast<IBeta>(object.get()), static_cast<IBeta*>(outer.get()));
  EXPECT_EQ(cast<IBase>(object.get()), static_cast<IBase*>(outer.get()));
  // The object's own interfaces are not looked at when the outer object fails.
  EXPECT_EQ(cast<CDelegating>(object.get()), nullptr);
  // The error names the object asked, not its outer object.
  try {
    castChecked<IAlpha>(object.get());
    FAIL() << "no CCastError";
  } catch (const CCastError& e) {
    EXPECT_STREQ(e.what(),
                 "Error casting a 'ovra::(anonymous namespace)::CDelegating' object to "
                 "'ovra::(anonymous namespace)::IAlpha'.");
  }

  // The outer object's own outer object is followed in turn.
  P<CDelegating> inner = P<CDelegating>::adopt(new CDelegating());
  inner->outer = object.get();
  EXPECT_EQ(cast<IBeta>(inner.get()), static_cast<IBeta*>(outer.get()));
}

TEST(CastTest, PartsAreSearchedDepthFirstWithoutTheirOuterObjects) {
  P<CAlpha> alphaPart = P<CAlpha>::adopt(new CAlpha());
  P<CBeta> betaOuter = P<CBeta>::adopt(new CBeta());

  // A part that names an outer object: the outer object must not be followed.
  P<CDelegating> middle = P<CDelegating>::adopt(new CDelegating());
  CastPart innermost = {alphaPart.get(), nullptr};
  middle->outer = betaOuter.get();
  middle->parts = &innermost;

  // The list: a part that refuses, the middle part, then a sibling that also offers
  // IAlpha. Depth first, the middle part's own part comes before the sibling.
  P<CDelegating> refusing = P<CDelegating>::adopt(new CDelegating());
  refusing->refuse = true;
  P<CAlpha> sibling = P<CAlpha>::adopt(new CAlpha());
  CastPart third = {sibling.get(), nullptr};
  CastPart second = {middle.get(), &third};
  CastPart first = {refusing.get(), &second};
  P<CDelegating> object = P<CDelegating>::adopt(new CDelegating());
  object->parts = &first;

  EXPECT_EQ(cast<IAlpha>(object.get()), static_cast<IAlpha*>(alphaPart.get()));
  EXPECT_EQ(cast<IBase>(object.get()), static_cast<IBase*>(object.get()));
  EXPECT_EQ(cast<IBeta>(object.get()), nullptr);
  EXPECT_THROW(castChecked<IBeta>(object.get()), CCastError);
}

}  // namespace
}  // namespace ovra
