#include "core/memory/CMemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "core/errors/CCastError.h"
#include "core/memory/CCachedMemoryBlock.h"
#include "core/memory/IMemoryBlock.h"
#include "core/object/Cast.h"
#include "tests/support/LifeCounter.h"

namespace ovra {
namespace {

using testsupport::LifeCounter;

TEST(CMemoryManagerTest, RequestsGetThePowerOfTwoCapacityOfTheirClass) {
  P<CMemoryManager> memory = CMemoryManager::create();
  struct Case {
    int32_t size, capacity;
  } cases[] = {{1, 2}, {2, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 16}, {1000, 1024}, {1024, 2048}};
  for (const Case& c : cases) {
    P<IMemoryBlock> block = memory->allocate(c.size);
    EXPECT_EQ(block->getSize(), c.size);
    EXPECT_EQ(block->getCapacity(), c.capacity) << "size " << c.size;
    EXPECT_NE(cast<CCachedMemoryBlock>(block.get()), nullptr);
  }
  P<IMemoryBlock> empty = memory->allocate(0);
  EXPECT_EQ(empty->getSize(), 0);
}

TEST(CMemoryManagerTest, AReleasedBlockIsHandedOutAgainForItsClass) {
  P<CMemoryManager> memory = CMemoryManager::create();
  P<IMemoryBlock> block = memory->allocate(5);
  IMemoryBlock* first = block.get();
  const unsigned char* buffer = block->getData();
  std::memcpy(block->getData(), "hello", 5);

  block = nullptr;
  EXPECT_EQ(memory->getCachedBytes(), 4u);

  P<IMemoryBlock> other = memory->allocate(16);  // class 4: a new block
  EXPECT_NE(other.get(), first);
  P<IMemoryBlock> again = memory->allocate(7);  // class 2, whatever the exact size
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(again->getData(), buffer);
  EXPECT_EQ(again->getSize(), 7);
  EXPECT_EQ(std::memcmp(again->getData(), "hello", 5), 0) << "a recycled block keeps its bytes";
  EXPECT_EQ(memory->getCachedBytes(), 0u);
}

TEST(CMemoryManagerTest, TrimFreesEveryCachedBlock) {
  P<CMemoryManager> memory = CMemoryManager::create();
  {
    std::vector<P<IMemoryBlock>> blocks;
    for (int32_t size : {1, 3, 3, 100, 5000}) blocks.push_back(memory->allocate(size));
  }
  EXPECT_EQ(memory->getCachedBytes(), 1u + 2 + 2 + 64 + 4096);
  memory->trim();
  EXPECT_EQ(memory->getCachedBytes(), 0u);
  P<IMemoryBlock> fresh = memory->allocate(3);
  EXPECT_EQ(memory->getCachedBytes(), 0u);
}

TEST(CMemoryManagerTest, RequestsAboveTheLastClassGetPlainBlocks) {
  P<CMemoryManager> memory = P<CMemoryManager>::adopt(new CMemoryManager(4));
  P<IMemoryBlock> large = memory->allocate(16);  // class 4 of classes 0 to 3
  EXPECT_EQ(cast<CCachedMemoryBlock>(large.get()), nullptr);
  EXPECT_EQ(large->getCapacity(), 16);
  large = nullptr;
  EXPECT_EQ(memory->getCachedBytes(), 0u);

  // A manager without classes caches nothing, also not the empty block.
  P<CMemoryManager> none = P<CMemoryManager>::adopt(new CMemoryManager(-1));
  EXPECT_EQ(cast<CCachedMemoryBlock>(none->allocate(1).get()), nullptr);
  EXPECT_EQ(none->allocate(0)->getSize(), 0);
  EXPECT_EQ(none->getCachedBytes(), 0u);
}

TEST(CMemoryManagerTest, GrowingMovesTheBytesIntoALargerClass) {
  P<CMemoryManager> memory = CMemoryManager::create();
  P<IMemoryBlock> block = memory->allocate(5);
  std::memcpy(block->getData(), "abcde", 5);
  const unsigned char* oldBuffer = block->getData();

  block->setSize(20);
  EXPECT_EQ(block->getCapacity(), 32);
  EXPECT_EQ(std::memcmp(block->getData(), "abcde", 5), 0);
  EXPECT_EQ(memory->getCachedBytes(), 4u) << "the old buffer goes back to class 2";
  P<IMemoryBlock> reuse = memory->allocate(4);
  EXPECT_EQ(reuse->getData(), oldBuffer);

  block->append("!", 1);
  EXPECT_EQ(block->getSize(), 21);
  EXPECT_EQ(block->getCapacity(), 32);
}

TEST(CMemoryManagerTest, GrowingPastTheCachedClassesThrowsAndKeepsTheBlock) {
  P<CMemoryManager> memory = P<CMemoryManager>::adopt(new CMemoryManager(4));
  P<IMemoryBlock> block = memory->allocate(10);
  std::memcpy(block->getData(), "0123456789", 10);
  EXPECT_THROW(block->setSize(100), CCastError);
  EXPECT_EQ(block->getSize(), 10);
  EXPECT_EQ(block->getCapacity(), 16);
  EXPECT_EQ(std::memcmp(block->getData(), "0123456789", 10), 0);
}

TEST(CMemoryManagerTest, AppendFromTheBlocksOwnBytesAcrossAGrowth) {
  P<CMemoryManager> memory = CMemoryManager::create();
  P<IMemoryBlock> block = memory->allocate(6);
  std::memcpy(block->getData(), "abcdef", 6);
  block->append(block->getData(), 6);  // capacity 8: grows into class 3
  EXPECT_EQ(std::memcmp(block->getData(), "abcdefabcdef", 12), 0);
  block->assign(block->getData() + 6, 6);
  EXPECT_EQ(block->getSize(), 6);
  EXPECT_EQ(std::memcmp(block->getData(), "abcdef", 6), 0);
}

class CWatchedManager : public CMemoryManager {
public:
  explicit CWatchedManager(LifeCounter* lives) : CMemoryManager(30), life(lives) {}

private:
  LifeCounter::Life life;
};

TEST(CMemoryManagerTest, ABlockInUseKeepsItsManagerAlive) {
  LifeCounter lives;
  P<CMemoryManager> memory = P<CMemoryManager>::adopt(new CWatchedManager(&lives));
  P<IMemoryBlock> block = memory->allocate(100);
  P<IMemoryBlock> cached = memory->allocate(3);
  cached = nullptr;
  memory = nullptr;
  EXPECT_EQ(lives.destroyed(), 0);
  block->setSize(50);
  block = nullptr;  // the last reference to the manager; it frees the cached blocks
  EXPECT_EQ(lives.destroyed(), 1);
}

TEST(CMemoryManagerTest, ThreadsShareTheCacheWithoutSharingABlock) {
  P<CMemoryManager> memory = CMemoryManager::create();
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        const int32_t size = 1 + (round * 37 + t * 11) % 300;
        P<IMemoryBlock> block = memory->allocate(size);
        std::memset(block->getData(), t + 1, static_cast<size_t>(size));
        std::this_thread::yield();
        for (int32_t i = 0; i < size; ++i) {
          if (block->getData()[i] != t + 1) {
            ++faults;
            break;
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(faults.load(), 0) << "a block was handed to two users at once";
  memory->trim();
  EXPECT_EQ(memory->getCachedBytes(), 0u);
}

}  // namespace
}  // namespace ovra
