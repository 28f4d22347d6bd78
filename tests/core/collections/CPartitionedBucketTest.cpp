#include "core/collections/CPartitionedBucket.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/collections/IConstEnum.h"
#include "core/collections/IEnum.h"
#include "core/collections/nextAs.h"
#include "core/errors/CInvalidArgError.h"
#include "core/values/CValueList.h"
#include "tests/support/CCounted.h"
#include "tests/support/CollectionObjects.h"
#include "tests/support/LifeCounter.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::CListEnum;
using testsupport::LifeCounter;

std::vector<IBase*> drain(const P<IEnum>& e) {
  std::vector<IBase*> out;
  while (e->hasMore()) out.push_back(e->next().get());
  return out;
}

std::vector<const IBase*> drain(const P<IConstEnum>& e) {
  std::vector<const IBase*> out;
  while (e->hasMore()) out.push_back(e->next().get());
  return out;
}

// The order in which a case-insensitive value list walks these names: the order of the
// null-name operations.
std::vector<String> walkOrder(std::initializer_list<const wchar_t*> names) {
  CValueList list(false);
  for (const wchar_t* name : names) list.setInt(String(name), 0);
  std::vector<String> order;
  P<IConstEnum> e = list.getNames();
  while (e->hasMore()) order.push_back(String(nextAs<IString>(e)));
  return order;
}

class CPartitionedBucketTest : public ::testing::Test {
protected:
  // The name of all partitions.
  const String kAll = String(String::Null());
  P<IPartitionedBucket> bucket = CPartitionedBucket::create();
  P<IBase> x = CCounted::create();
  P<IBase> y = CCounted::create();
  P<IBase> z = CCounted::create();
};

TEST_F(CPartitionedBucketTest, NamesMatchWithoutRegardToCase) {
  bucket->add(String(L"Net"), x);
  bucket->add(String(L"NET"), y);
  EXPECT_EQ(bucket->size(String(L"net")), 2);
  EXPECT_EQ(bucket->size(kAll), 2);
  EXPECT_EQ(drain(bucket->getEnum(String(L"nEt"))), (std::vector<IBase*>{x.get(), y.get()}));
  // The empty string is a name like any other.
  bucket->add(String(L""), z);
  EXPECT_EQ(bucket->size(String(L"")), 1);
  EXPECT_EQ(bucket->size(kAll), 3);
}

TEST_F(CPartitionedBucketTest, ACaseSensitiveBucketKeepsNamesThatDifferInCaseApart) {
  P<IPartitionedBucket> exact = CPartitionedBucket::create(true);
  exact->add(String(L"Net"), x);
  exact->add(String(L"NET"), y);
  EXPECT_EQ(drain(exact->getEnum(String(L"Net"))), std::vector<IBase*>{x.get()});
  EXPECT_EQ(drain(exact->getEnum(String(L"NET"))), std::vector<IBase*>{y.get()});
  EXPECT_EQ(exact->size(String(L"net")), 0);
  EXPECT_FALSE(exact->remove(String(L"net"), x));
  EXPECT_EQ(exact->size(kAll), 2);
  EXPECT_TRUE(exact->remove(kAll, y));
  EXPECT_EQ(drain(exact->getEnum(kAll)), std::vector<IBase*>{x.get()});
}

TEST_F(CPartitionedBucketTest, AMissingPartitionGivesNeutralAnswers) {
  const String none(L"none");
  EXPECT_EQ(bucket->size(none), 0);
  EXPECT_TRUE(bucket->isEmpty(none));
  EXPECT_FALSE(bucket->contains(none, x));
  EXPECT_FALSE(bucket->remove(none, x));
  P<IEnum> e = bucket->getEnum(none);
  EXPECT_FALSE(e->hasMore());
  EXPECT_EQ(e->count(), 0);
  EXPECT_FALSE(bucket->getConstEnum(none)->hasMore());
  P<CListEnum> objects = CListEnum::create({x}, 1);
  bucket->removeAll(none, *objects);
  bucket->trimToSize(none);
  bucket->clear(none);
  // None of these made the partition.
  EXPECT_TRUE(bucket->isEmpty(kAll));
  EXPECT_EQ(drain(bucket->getEnum(kAll)).size(), 0u);
}

TEST_F(CPartitionedBucketTest, RemoveWithTheNullNameVisitsEveryPartition) {
  bucket->add(String(L"A"), x);
  bucket->add(String(L"B"), x);
  bucket->add(String(L"B"), y);
  EXPECT_TRUE(bucket->remove(kAll, x));
  EXPECT_TRUE(bucket->isEmpty(String(L"A")));
  EXPECT_EQ(drain(bucket->getEnum(String(L"B"))), std::vector<IBase*>{y.get()});
  EXPECT_EQ(bucket->size(kAll), 1);
  EXPECT_FALSE(bucket->remove(kAll, x));
  EXPECT_FALSE(bucket->remove(kAll, z));
}

TEST_F(CPartitionedBucketTest, RemoveAllWithTheNullNameAppliesToEveryPartition) {
  bucket->add(String(L"A"), x);
  bucket->add(String(L"A"), y);
  bucket->add(String(L"B"), x);
  bucket->add(String(L"B"), z);
  bucket->add(String(L"C"), y);
  P<CListEnum> objects = CListEnum::create({x, y}, 2);
  bucket->removeAll(kAll, *objects);
  EXPECT_FALSE(objects->hasMore());
  EXPECT_TRUE(bucket->isEmpty(String(L"A")));
  EXPECT_EQ(drain(bucket->getEnum(String(L"B"))), std::vector<IBase*>{z.get()});
  EXPECT_TRUE(bucket->isEmpty(String(L"C")));

  // A named partition alone.
  bucket->add(String(L"C"), z);
  P<CListEnum> more = CListEnum::create({z}, 1);
  bucket->removeAll(String(L"c"), *more);
  EXPECT_TRUE(bucket->isEmpty(String(L"C")));
  EXPECT_TRUE(bucket->contains(String(L"B"), z));
}

TEST_F(CPartitionedBucketTest, IsEmptyAndContainsOverAllPartitions) {
  EXPECT_TRUE(bucket->isEmpty(kAll));
  bucket->add(String(L"A"), x);
  bucket->remove(String(L"A"), x);
  bucket->add(String(L"B"), y);
  EXPECT_FALSE(bucket->isEmpty(kAll));
  EXPECT_TRUE(bucket->contains(kAll, y));
  EXPECT_FALSE(bucket->contains(kAll, x));
  bucket->clear(String(L"b"));
  EXPECT_TRUE(bucket->isEmpty(kAll));
  EXPECT_FALSE(bucket->contains(kAll, y));
}

TEST_F(CPartitionedBucketTest, NullNameEnumerationsRunThroughThePartitionsInNameOrder) {
  P<IBase> a = CCounted::create();
  P<IBase> b = CCounted::create();
  P<IBase> c = CCounted::create();
  bucket->add(String(L"First"), a);
  bucket->add(String(L"First"), b);
  bucket->add(String(L"Second"), c);
  std::vector<IBase*> expected;
  for (const String& name : walkOrder({L"First", L"Second"})) {
    for (IBase* element : drain(bucket->getEnum(name))) expected.push_back(element);
  }
  ASSERT_EQ(expected.size(), 3u);
  P<IEnum> all = bucket->getEnum(kAll);
  EXPECT_EQ(all->count(), 3);
  EXPECT_EQ(drain(all), expected);
  P<IConstEnum> constAll = bucket->getConstEnum(kAll);
  EXPECT_EQ(constAll->count(), 3);
  EXPECT_EQ(drain(constAll), std::vector<const IBase*>(expected.begin(), expected.end()));
}

TEST_F(CPartitionedBucketTest, ClearRemovesThePartitionButNotItsRunningEnumerations) {
  bucket->add(String(L"A"), x);
  bucket->add(String(L"B"), y);
  P<IEnum> running = bucket->getEnum(String(L"A"));
  bucket->clear(String(L"a"));
  EXPECT_EQ(drain(running), std::vector<IBase*>{x.get()});
  EXPECT_FALSE(bucket->getEnum(String(L"A"))->hasMore());
  EXPECT_EQ(drain(bucket->getEnum(kAll)), std::vector<IBase*>{y.get()});
  bucket->removeAll(String(L"B"));
  EXPECT_EQ(bucket->size(String(L"B")), 0);
  bucket->add(String(L"C"), z);
  bucket->clear(kAll);
  EXPECT_EQ(bucket->size(kAll), 0);
  EXPECT_FALSE(bucket->getConstEnum(kAll)->hasMore());
}

TEST_F(CPartitionedBucketTest, AddAllAndTrimKeepTheElements) {
  P<CListEnum> objects = CListEnum::create({x, y}, 2);
  bucket->addAll(String(L"Net"), *objects);
  bucket->add(String(L"Disk"), z);
  bucket->trimToSize(kAll);
  bucket->trimToSize(String(L"net"));
  EXPECT_EQ(drain(bucket->getEnum(String(L"NET"))), (std::vector<IBase*>{x.get(), y.get()}));
  EXPECT_EQ(bucket->size(kAll), 3);
}

TEST_F(CPartitionedBucketTest, AddingNeedsAPartitionName) {
  EXPECT_THROW(bucket->add(kAll, x), CInvalidArgError);
  P<CListEnum> objects = CListEnum::create({x}, 1);
  EXPECT_THROW(bucket->addAll(kAll, *objects), CInvalidArgError);
  EXPECT_TRUE(bucket->isEmpty(kAll));
}

TEST(CPartitionedBucketLifetimeTest, TheBucketReleasesItsObjects) {
  LifeCounter lives;
  {
    P<IPartitionedBucket> bucket = CPartitionedBucket::create();
    bucket->add(String(L"A"), CCounted::create(&lives));
    bucket->add(String(L"B"), CCounted::create(&lives));
    bucket->clear(String(L"A"));
    EXPECT_EQ(lives.destroyed(), 1);
  }
  EXPECT_EQ(lives.destroyed(), 2);
}

}  // namespace
}  // namespace ovra
