/*
 * Pins down the reference counting that CObject and the smart pointers share. A new object starts
 * with one reference, which adopt takes over, while building a P from a raw pointer adds another;
 * the last release runs the destructor. Counts are watched from two sides: the object's own count,
 * and a LifeCounter that outlives the objects and tallies destructions.
 */
#include "core/object/CObject.h"

#include <gtest/gtest.h>

#include "core/object/P.h"
#include "core/object/PFrail.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::LifeCounter;

// Records the count its destructor sees, and lends itself to a counted pointer there: a
// destructor that does so must not be run again.
class CLendingWhenDying : public CCounted {
public:
  CLendingWhenDying(LifeCounter* lives, int32_t* countInDestructor)
      : CCounted(lives), countInDestructor(countInDestructor) {}
  // The count is read before self exists, since self adds a reference of its own. The inner braces
  // end self inside the destructor body; its release must not start a second destruction, which
  // the test sees as destroyed() staying at 1.
  ~CLendingWhenDying() override {
    *countInDestructor = getReferenceCount();
    { P<CLendingWhenDying> self(this); }
  }

private:
  // Points at a local of the test, which has to outlive the object.
  int32_t* countInDestructor;
};

TEST(CObjectTest, LastReleaseDestroysOnceWithTheDestructionCount) {
  LifeCounter lives;
  int32_t seen = 0;
  {
    P<CLendingWhenDying> object = P<CLendingWhenDying>::adopt(new CLendingWhenDying(&lives, &seen));
    EXPECT_EQ(object->getReferenceCount(), 1);
    P<CLendingWhenDying> second = object;
    EXPECT_EQ(object->getReferenceCount(), 2);
  }
  EXPECT_EQ(lives.destroyed(), 1);
  EXPECT_EQ(seen, CReferencable::kDestroyingCount);
}

TEST(CObjectTest, ACopyStartsWithItsOwnCount) {
  LifeCounter lives;
  P<CCounted> a = P<CCounted>::adopt(new CCounted(&lives));
  P<CCounted> b = a;
  CCounted copy(*a);
  // The source has two references here, so a copied count would show as 2.
  EXPECT_EQ(copy.getReferenceCount(), 1);
  EXPECT_EQ(a->getReferenceCount(), 2);
}

TEST(PTest, CopyMoveAndSelfAssignment) {
  LifeCounter lives;
  P<CCounted> a = P<CCounted>::adopt(new CCounted(&lives));
  CCounted* raw = a.get();

  P<CCounted>& alias = a;
  // Releasing before adding would take the count from 1 to 0 and destroy the object.
  a = alias;  // self-assignment keeps the object alive
  EXPECT_EQ(lives.destroyed(), 0);
  EXPECT_EQ(raw->getReferenceCount(), 1);

  P<CCounted> moved = std::move(a);
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(moved.get(), raw);
  EXPECT_EQ(raw->getReferenceCount(), 1);

  P<CCounted> other = P<CCounted>::adopt(new CCounted(&lives));
  other = std::move(moved);  // releases what `other` held
  EXPECT_EQ(lives.destroyed(), 1);
  EXPECT_EQ(other.get(), raw);

  P<IBase> base = other;  // conversion adds a reference
  EXPECT_EQ(raw->getReferenceCount(), 2);
  other.reset();
  base = nullptr;
  EXPECT_EQ(lives.destroyed(), 2);
}

// A node that holds the only reference to its child.
class CNode : public CCounted {
public:
  explicit CNode(LifeCounter* lives) : CCounted(lives) {}
  P<CNode> child;
};

TEST(PTest, AssigningWhatTheOldObjectHoldsKeepsItAlive) {
  LifeCounter lives;
  P<CNode> node = P<CNode>::adopt(new CNode(&lives));
  node->child = P<CNode>::adopt(new CNode(&lives));
  CNode* child = node->child.get();
  // The source lives inside the object that the assignment releases: it must gain its
  // reference before that object goes.
  node = node->child;
  // The child's count goes from 1 to 2 on the assignment and back to 1 when the dying parent drops
  // its member.
  EXPECT_EQ(lives.destroyed(), 1);
  EXPECT_EQ(node.get(), child);
  EXPECT_EQ(child->getReferenceCount(), 1);
  node = nullptr;
  EXPECT_EQ(lives.destroyed(), 2);
}

TEST(PTest, RawPointerAddsAndAdoptTakesOver) {
  LifeCounter lives;
  CCounted* raw = new CCounted(&lives);
  {
    P<CCounted> adopted = P<CCounted>::adopt(raw);
    P<CCounted> shared(raw);
    EXPECT_EQ(raw->getReferenceCount(), 2);
    PC<CCounted> constant(shared);
    EXPECT_EQ(raw->getReferenceCount(), 3);
  }
  EXPECT_EQ(lives.destroyed(), 1);
}

TEST(PFrailTest, ReleasesOnlyWhatItHolds) {
  PFrail<CCounted> empty;
  EXPECT_EQ(empty.object, nullptr);
  EXPECT_TRUE(empty.holdsReference);

  LifeCounter lives;
  P<CCounted> owner = P<CCounted>::adopt(new CCounted(&lives));
  PFrail<CCounted> weak(owner.get(), false);
  weak.reset();
  EXPECT_EQ(weak.object, nullptr);
  EXPECT_EQ(owner->getReferenceCount(), 1);

  // detach hands over the owner's single reference without releasing it, so this reset, unlike the
  // weak one, destroys the object.
  PFrail<CCounted> strong(owner.detach(), true);
  strong.reset();
  EXPECT_EQ(lives.destroyed(), 1);
}

TEST(CObjectTest, ToStringIsTheClassNameAndObject) {
  LifeCounter lives;
  P<IBase> object = P<IBase>::adopt(new CCounted(&lives));
  String text;
  // The result is the caller's own string, returned by reference.
  EXPECT_EQ(&object->toString(text), &text);
  String expected = String::copyOf("testsupport::CCounted object");
  EXPECT_TRUE(text->equals(*expected, 0, -1));
}

}  // namespace
}  // namespace ovra
