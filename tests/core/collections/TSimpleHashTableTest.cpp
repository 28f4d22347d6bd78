#include "core/collections/TSimpleHashTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "text/String.h"

namespace ovra {
namespace {

// Integer keys whose hash is the key itself, so that tests place keys in buckets at
// will; the calls are counted to show when the table asks its keys.
struct CountingTraits {
  static int hashCalls;
  static int equalCalls;
  static uint32_t hash(const int& key) {
    ++hashCalls;
    return static_cast<uint32_t>(key);
  }
  static bool equal(const int& a, const int& b) {
    ++equalCalls;
    return a == b;
  }
};
int CountingTraits::hashCalls = 0;
int CountingTraits::equalCalls = 0;

// Every key in one chain.
struct CollidingTraits {
  static uint32_t hash(const int&) { return 7; }
  static bool equal(const int& a, const int& b) { return a == b; }
};

using IntTable = TSimpleHashTable<int, int, CountingTraits>;

template <class Table>
std::vector<int> keysInTableOrder(const Table& table) {
  std::vector<int> keys;
  for (int i = 0; i < table.getBucketCount(); ++i) {
    for (auto* node = table.getBuckets()[i]; node; node = node->next) keys.push_back(node->key);
  }
  return keys;
}

TEST(TSimpleHashTableTest, GrowsBeforeReachingTheLoadFactor) {
  IntTable table;
  EXPECT_EQ(table.getBucketCount(), 0);
  EXPECT_EQ(table.getBuckets(), nullptr);
  // {insertions so far, buckets}: the 8th insertion grows to 20, the 16th to 40.
  const int expected[][2] = {{1, 10}, {7, 10}, {8, 20}, {15, 20}, {16, 40}, {31, 40}, {32, 80}};
  int inserted = 0;
  for (const auto& step : expected) {
    for (; inserted < step[0]; ++inserted) EXPECT_TRUE(table.put(inserted * 3, inserted));
    EXPECT_EQ(table.getBucketCount(), step[1]) << "after " << inserted << " insertions";
  }
  EXPECT_EQ(table.getCount(), 32);
  for (int i = 0; i < 32; ++i) {
    auto* node = table.find(i * 3);
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(node->value, i);
  }
  EXPECT_EQ(table.find(1), nullptr);
}

TEST(TSimpleHashTableTest, GrowthMovesNodesWithoutHashingAgain) {
  IntTable table;
  CountingTraits::hashCalls = 0;
  for (int i = 0; i < 200; ++i) table.put(i, -i);
  EXPECT_EQ(table.getBucketCount(), 320);
  EXPECT_EQ(CountingTraits::hashCalls, 200);
  // A lookup compares keys only where the stored hash matches.
  CountingTraits::equalCalls = 0;
  ASSERT_NE(table.find(123), nullptr);
  EXPECT_EQ(CountingTraits::equalCalls, 1);
}

TEST(TSimpleHashTableTest, NewNodesGoFirstAndGrowthReversesMovedChains) {
  IntTable table;
  for (int key : {1, 11, 21, 31, 41, 51, 61}) table.put(key, 0);
  EXPECT_EQ(keysInTableOrder(table), (std::vector<int>{61, 51, 41, 31, 21, 11, 1}));
  // Growing to 20 buckets splits the chain into buckets 1 and 11, each reversed; the
  // new key then heads bucket 11.
  table.put(71, 0);
  ASSERT_EQ(table.getBucketCount(), 20);
  EXPECT_EQ(keysInTableOrder(table), (std::vector<int>{1, 21, 41, 61, 71, 11, 31, 51}));
}

TEST(TSimpleHashTableTest, PutReplacesTheValueOfAPresentKey) {
  IntTable table;
  EXPECT_TRUE(table.put(5, 1));
  EXPECT_FALSE(table.put(5, 2));
  EXPECT_EQ(table.getCount(), 1);
  EXPECT_EQ(table.find(5)->value, 2);
}

TEST(TSimpleHashTableTest, RemovesFromAnyPlaceInAChain) {
  for (int victim : {1, 2, 3}) {
    TSimpleHashTable<int, int, CollidingTraits> table;
    for (int key : {1, 2, 3}) table.put(key, key * 10);
    EXPECT_TRUE(table.remove(victim));
    EXPECT_FALSE(table.remove(victim));
    EXPECT_EQ(table.getCount(), 2);
    EXPECT_EQ(table.find(victim), nullptr);
    for (int key : {1, 2, 3}) {
      if (key == victim) continue;
      ASSERT_NE(table.find(key), nullptr) << victim;
      EXPECT_EQ(table.find(key)->value, key * 10) << victim;
    }
  }
}

TEST(TSimpleHashTableTest, RemovingKeepsTheBucketsAndClearingDropsThem) {
  IntTable table;
  for (int i = 0; i < 8; ++i) table.put(i, i);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(table.remove(i));
  EXPECT_EQ(table.getCount(), 0);
  EXPECT_EQ(table.getBucketCount(), 20);
  table.clear();
  EXPECT_EQ(table.getBucketCount(), 0);
  EXPECT_FALSE(table.remove(3));
  table.put(3, 3);
  EXPECT_EQ(table.getBucketCount(), 10);
}

// A value that puts a key into its own table as it is destroyed.
struct CReinserting {
  TSimpleHashTable<int, std::shared_ptr<CReinserting>, CollidingTraits>* table = nullptr;
  ~CReinserting() {
    if (table) table->put(99, nullptr);
  }
};

TEST(TSimpleHashTableTest, ClearEmptiesTheTableBeforeTheValuesGo) {
  TSimpleHashTable<int, std::shared_ptr<CReinserting>, CollidingTraits> table;
  auto value = std::make_shared<CReinserting>();
  value->table = &table;
  table.put(1, value);
  value.reset();  // the table holds the last reference
  table.put(2, nullptr);
  table.clear();
  // The key put by the destructor went into a table of its own, which keeps it.
  EXPECT_EQ(table.getCount(), 1);
  EXPECT_EQ(table.getBucketCount(), 10);
  EXPECT_NE(table.find(99), nullptr);
  EXPECT_EQ(table.find(2), nullptr);
}

TEST(TSimpleHashTableTest, StringKeysMatchByCharactersWhateverTheEncoding) {
  TSimpleHashTable<String, int> table;
  table.put(String("width"), 1);
  table.put(String::copyOf(L"Width"), 2);
  EXPECT_EQ(table.getCount(), 2);
  ASSERT_NE(table.find(String::copyOfUTF8("width")), nullptr);
  EXPECT_EQ(table.find(String::copyOfUTF8("width"))->value, 1);
  EXPECT_EQ(table.find(String(L"Width"))->value, 2);
  EXPECT_EQ(table.find(String(L"widt")), nullptr);
}

}  // namespace
}  // namespace ovra
