#pragma once

#include <atomic>

namespace testsupport {

// Counts the lives of test objects: each object made with the counter adds one to its
// constructions and, when it goes, one to its destructions, so that a lost or doubled
// release shows as a wrong count. Objects may live and die on any thread.
//
//   LifeCounter lives;
//   { P<CCounted> object = CCounted::create(&lives); }
//   EXPECT_EQ(lives.destroyed(), 1);
class LifeCounter {
public:
  // One counted life: a member of a test class that cannot derive from CCounted, made
  // and destroyed with the object that holds it. Without a counter it counts nothing.
  class Life {
  public:
    explicit Life(LifeCounter* counter) : counter(counter) {
      if (counter) ++counter->made;
    }
    // A copied object is a life of its own on the same counter.
    Life(const Life& other) : Life(other.counter) {}
    // An assigned object stays the life it was.
    Life& operator=(const Life&) { return *this; }
    ~Life() {
      if (counter) ++counter->gone;
    }

  private:
    LifeCounter* counter;
  };

  LifeCounter() = default;
  LifeCounter(const LifeCounter&) = delete;
  LifeCounter& operator=(const LifeCounter&) = delete;

  int constructed() const { return made.load(); }
  int destroyed() const { return gone.load(); }
  // Made and not yet destroyed.
  int alive() const { return made.load() - gone.load(); }

private:
  std::atomic<int> made{0};
  std::atomic<int> gone{0};
};

}  // namespace testsupport
