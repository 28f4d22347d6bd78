#include <gtest/gtest.h>

#include <vector>

#include "core/collections/TFrailArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "tests/support/CCounted.h"
#include "tests/support/CollectionObjects.h"
#include "tests/support/LifeCounter.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::countOf;
using testsupport::LifeCounter;

class IListener : public virtual IBase {
public:
  virtual void notify() = 0;
};

using Listeners = TFrailArray<IListener>;

// Records its calls; may remove itself from the list during its call.
class CListener : public CCounted, public virtual IListener {
public:
  CListener(std::vector<CListener*>* calls, Listeners* list, bool removeSelf, LifeCounter* lives)
      : CCounted(lives), calls(calls), list(list), removeSelf(removeSelf) {}

  void notify() override {
    calls->push_back(this);
    if (removeSelf) list->remove(this);
  }

private:
  std::vector<CListener*>* calls;
  Listeners* list;
  bool removeSelf;
};

class TFrailArrayTest : public ::testing::Test {
protected:
  P<CListener> make(bool removeSelf = false) {
    return P<CListener>::adopt(new CListener(&calls, list.get(), removeSelf, &lives));
  }

  std::vector<CListener*> calls;
  LifeCounter lives;
  P<Listeners> list = P<Listeners>::adopt(new Listeners());
};

TEST_F(TFrailArrayTest, FrailElementsNeverTouchTheCount) {
  P<CListener> listener = make();
  list->addFrail(listener.get());
  EXPECT_EQ(list->size(), 1);
  EXPECT_EQ(countOf(listener.get()), 1);
  EXPECT_TRUE(list->remove(listener.get()));
  EXPECT_EQ(countOf(listener.get()), 1);

  list->addFrail(listener.get());
  list->clear();
  EXPECT_EQ(list->size(), 0);
  EXPECT_EQ(countOf(listener.get()), 1);
  EXPECT_EQ(lives.destroyed(), 0);
}

TEST_F(TFrailArrayTest, HoldingElementsOwnOneReference) {
  P<CListener> listener = make();
  list->add(listener.get());
  EXPECT_EQ(countOf(listener.get()), 2);
  EXPECT_TRUE(list->remove(listener.get()));
  EXPECT_EQ(countOf(listener.get()), 1);
  EXPECT_FALSE(list->remove(listener.get()));

  list->add(listener.get());
  list->add(make().get());  // kept alive by the list alone
  list = nullptr;
  EXPECT_EQ(countOf(listener.get()), 1);
  EXPECT_EQ(lives.destroyed(), 1);
}

TEST_F(TFrailArrayTest, GetAtHandsOutAHoldingReferenceEvenForFrailElements) {
  P<CListener> frail = make();
  list->addFrail(frail.get());
  list->add(nullptr);
  EXPECT_EQ(list->size(), 2);

  PFrail<IListener> first = list->getAt(0);
  EXPECT_EQ(first.object, static_cast<IListener*>(frail.get()));
  EXPECT_TRUE(first.holdsReference);
  EXPECT_EQ(countOf(frail.get()), 2);
  first.reset();
  EXPECT_EQ(countOf(frail.get()), 1);

  EXPECT_EQ(list->getAt(1).object, nullptr);
}

TEST_F(TFrailArrayTest, ABackwardWalkSurvivesListenersThatRemoveThemselves) {
  P<CListener> stays = make();
  P<CListener> leavesFrail = make(true);
  list->add(stays.get());
  list->addFrail(leavesFrail.get());
  list->add(make(true).get());  // held by the list alone: dies after its call

  for (int i = list->size() - 1; i >= 0; --i) {
    PFrail<IListener> listener = list->getAt(i);
    listener.object->notify();
    listener.reset();
  }
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], leavesFrail.get());
  EXPECT_EQ(calls[2], stays.get());
  EXPECT_EQ(list->size(), 1);
  EXPECT_EQ(lives.destroyed(), 1);
  EXPECT_EQ(countOf(leavesFrail.get()), 1);
}

}  // namespace
}  // namespace ovra
