#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"
#include "core/registry/Services.h"
#include "win32/system/time/ITimeManager.h"

namespace {

using ovra::CMersenneTwisterRandomNumberGenerator;
using ovra::P;

// std::mt19937 is the reference MT19937 with the same single-word seeding.
std::vector<uint32_t> reference(uint32_t seed, size_t count) {
  std::mt19937 mt(seed);
  std::vector<uint32_t> out(count);
  for (uint32_t& n : out) n = static_cast<uint32_t>(mt());
  return out;
}

TEST(CMersenneTwisterRandomNumberGeneratorTest, FirstOutputsOfTheReferenceSeed) {
  P<CMersenneTwisterRandomNumberGenerator> mt = CMersenneTwisterRandomNumberGenerator::create();
  mt->seed(5489);
  EXPECT_EQ(3499211612u, mt->next());
  EXPECT_EQ(581869302u, mt->next());
  EXPECT_EQ(3890346734u, mt->next());
  // The 10000th output of the reference generator for the default seed.
  for (int i = 4; i < 10000; ++i) mt->next();
  EXPECT_EQ(4123659995u, mt->next());
}

// Across several regenerations (the 625th output starts the second) and seeds.
TEST(CMersenneTwisterRandomNumberGeneratorTest, FollowsTheReferenceSequence) {
  P<CMersenneTwisterRandomNumberGenerator> mt = CMersenneTwisterRandomNumberGenerator::create();
  for (uint32_t seed : {0u, 1u, 5489u, 19650218u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    mt->seed(seed);
    const std::vector<uint32_t> expected = reference(seed, 2000);
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(expected[i], mt->next()) << "output " << i;
  }
}

TEST(CMersenneTwisterRandomNumberGeneratorTest, SameSeedSameSequenceReseedRestarts) {
  P<CMersenneTwisterRandomNumberGenerator> a = CMersenneTwisterRandomNumberGenerator::create();
  P<CMersenneTwisterRandomNumberGenerator> b = CMersenneTwisterRandomNumberGenerator::create();
  a->seed(42);
  b->seed(42);
  std::vector<uint32_t> first;
  for (int i = 0; i < 700; ++i) {
    first.push_back(a->next());
    ASSERT_EQ(first.back(), b->next());
  }
  a->seed(42);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(first[static_cast<size_t>(i)], a->next());
}

// Concurrent callers share one sequence: together they receive exactly its first
// outputs, none twice, and the state is never reseeded with the default seed.
TEST(CMersenneTwisterRandomNumberGeneratorTest, ConcurrentCallersShareOneSequence) {
  P<CMersenneTwisterRandomNumberGenerator> mt = CMersenneTwisterRandomNumberGenerator::create();
  mt->seed(777);
  const size_t perThread = 20000;
  std::vector<std::vector<uint32_t>> drawn(4);
  std::vector<std::thread> threads;
  for (std::vector<uint32_t>& out : drawn) {
    threads.emplace_back([&mt, &out, perThread] {
      out.reserve(perThread);
      for (size_t i = 0; i < perThread; ++i) out.push_back(mt->next());
    });
  }
  for (std::thread& t : threads) t.join();

  std::vector<uint32_t> all;
  for (const std::vector<uint32_t>& out : drawn) all.insert(all.end(), out.begin(), out.end());
  std::vector<uint32_t> expected = reference(777, all.size());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(all == expected);
  // And the sequence goes on where the threads left it.
  EXPECT_EQ(reference(777, all.size() + 1).back(), mt->next());
}

// The seed is the low 32 bits of the time manager's milliseconds at construction.
TEST(CMersenneTwisterRandomNumberGeneratorTest, SeedIsTheTimeManagersMilliseconds) {
  ovra::P<ovra::ITimeManager>& clock = ovra::getTimeManager();
  const int64_t before = clock->getTimeMs();
  P<CMersenneTwisterRandomNumberGenerator> mt = CMersenneTwisterRandomNumberGenerator::create();
  const int64_t after = clock->getTimeMs();
  ASSERT_LE(before, after);
  ASSERT_LT(after - before, 10000);
  const uint32_t first = mt->next();
  const uint32_t second = mt->next();
  bool found = false;
  for (int64_t ms = before; ms <= after && !found; ++ms) {
    const std::vector<uint32_t> expected = reference(static_cast<uint32_t>(ms), 2);
    found = expected[0] == first && expected[1] == second;
  }
  EXPECT_TRUE(found) << "no millisecond from " << before << " to " << after << " seeds it";
}

TEST(CMersenneTwisterRandomNumberGeneratorTest, SingletonIsSeededFromTheClock) {
  P<CMersenneTwisterRandomNumberGenerator>& shared = ovra::getRandomNumberGenerator();
  ASSERT_NE(nullptr, shared.get());
  EXPECT_EQ(shared.get(), ovra::getRandomNumberGenerator().get());
  // Not left unseeded: its outputs are not those of the default seed.
  const std::vector<uint32_t> fallback = reference(5489, 3);
  const uint32_t first = shared->next();
  const uint32_t second = shared->next();
  EXPECT_FALSE(first == fallback[0] && second == fallback[1]);
}

}  // namespace
