#include "core/object/CObject.h"

#include <gtest/gtest.h>

#include "core/object/P.h"
#include "core/object/PFrail.h"
#include "text/String.h"

namespace ovra {
namespace {

// Counts its own destructions and records the count its destructor sees.
class CCounted : public CObject {
public:
  explicit CCounted(int* destroyed, int32_t* countInDestructor = nullptr)
      : destroyed(destroyed), countInDestructor(countInDestructor) {}
  ~CCounted() override {
    if (countInDestructor) *countInDestructor = getReferenceCount();
    // A destructor that lends `this` to a counted pointer must not be run again.
    { P<CCounted> self(this); }
    ++*destroyed;
  }

private:
  int* destroyed;
  int32_t* countInDestructor;
};

TEST(CObjectTest, LastReleaseDestroysOnceWithTheDestructionCount) {
  int destroyed = 0;
  int32_t seen = 0;
  {
    P<CCounted> object = P<CCounted>::adopt(new CCounted(&destroyed, &seen));
    EXPECT_EQ(object->getReferenceCount(), 1);
    P<CCounted> second = object;
    EXPECT_EQ(object->getReferenceCount(), 2);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(seen, CReferencable::kDestroyingCount);
}

TEST(CObjectTest, ACopyStartsWithItsOwnCount) {
  int destroyed = 0;
  P<CCounted> a = P<CCounted>::adopt(new CCounted(&destroyed));
  P<CCounted> b = a;
  CCounted copy(*a);
  EXPECT_EQ(copy.getReferenceCount(), 1);
  EXPECT_EQ(a->getReferenceCount(), 2);
}

TEST(PTest, CopyMoveAndSelfAssignment) {
  int destroyed = 0;
  P<CCounted> a = P<CCounted>::adopt(new CCounted(&destroyed));
  CCounted* raw = a.get();

  P<CCounted>& alias = a;
  a = alias;  // self-assignment keeps the object alive
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(raw->getReferenceCount(), 1);

  P<CCounted> moved = std::move(a);
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(moved.get(), raw);
  EXPECT_EQ(raw->getReferenceCount(), 1);

  P<CCounted> other = P<CCounted>::adopt(new CCounted(&destroyed));
  other = std::move(moved);  // releases what `other` held
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(other.get(), raw);

  P<IBase> base = other;  // conversion adds a reference
  EXPECT_EQ(raw->getReferenceCount(), 2);
  other.reset();
  base = nullptr;
  EXPECT_EQ(destroyed, 2);
}

// A node that holds the only reference to its child.
class CNode : public CObject {
public:
  explicit CNode(int* destroyed) : destroyed(destroyed) {}
  ~CNode() override { ++*destroyed; }
  P<CNode> child;

private:
  int* destroyed;
};

TEST(PTest, AssigningWhatTheOldObjectHoldsKeepsItAlive) {
  int destroyed = 0;
  P<CNode> node = P<CNode>::adopt(new CNode(&destroyed));
  node->child = P<CNode>::adopt(new CNode(&destroyed));
  CNode* child = node->child.get();
  // The source lives inside the object that the assignment releases: it must gain its
  // reference before that object goes.
  node = node->child;
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(node.get(), child);
  EXPECT_EQ(child->getReferenceCount(), 1);
  node = nullptr;
  EXPECT_EQ(destroyed, 2);
}

TEST(PTest, RawPointerAddsAndAdoptTakesOver) {
  int destroyed = 0;
  CCounted* raw = new CCounted(&destroyed);
  {
    P<CCounted> adopted = P<CCounted>::adopt(raw);
    P<CCounted> shared(raw);
    EXPECT_EQ(raw->getReferenceCount(), 2);
    PC<CCounted> constant(shared);
    EXPECT_EQ(raw->getReferenceCount(), 3);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(PFrailTest, ReleasesOnlyWhatItHolds) {
  PFrail<CCounted> empty;
  EXPECT_EQ(empty.object, nullptr);
  EXPECT_TRUE(empty.holdsReference);

  int destroyed = 0;
  P<CCounted> owner = P<CCounted>::adopt(new CCounted(&destroyed));
  PFrail<CCounted> weak(owner.get(), false);
  weak.reset();
  EXPECT_EQ(weak.object, nullptr);
  EXPECT_EQ(owner->getReferenceCount(), 1);

  PFrail<CCounted> strong(owner.detach(), true);
  strong.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(CObjectTest, ToStringIsTheClassNameAndObject) {
  int destroyed = 0;
  P<IBase> object = P<IBase>::adopt(new CCounted(&destroyed));
  String text;
  EXPECT_EQ(&object->toString(text), &text);
  String expected = String::copyOf("ovra::(anonymous namespace)::CCounted object");
  EXPECT_TRUE(text->equals(*expected, 0, -1));
}

}  // namespace
}  // namespace ovra
