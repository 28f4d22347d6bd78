#include "streams/manager/CStreamManager.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/object/Cast.h"
#include "streams/CStreamFactory.h"
#include "streams/memory/CMemoryIOStream.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CDiskInStream.h"
#include "streams/win32/CDiskStreamFactory.h"
#include "tests/support/Files.h"
#include "tests/support/StreamFactoryForms.h"
#include "tests/support/StringConversions.h"
#include "tests/support/TempFolder.h"

namespace ovra {
namespace {

// A factory that writes its name into a shared log (when it has one) each time it is
// asked, and serves the URIs of one scheme (every URI when the scheme is null) with a new
// memory stream; or, when `refuse` is set, throws CError for every URI it serves. `onAsk`
// (may be empty) runs before it answers.
class CTestFactory : public CStreamFactory {
public:
  CTestFactory(std::string name, const wchar_t* scheme, std::vector<std::string>* log)
      : name(std::move(name)), scheme(scheme), log(log) {}

  P<IInStream> tryOpenInStream(const IURI& uri, int32_t) override { return answer(uri); }
  P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t) override {
    return answer(uri);
  }
  P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t) override {
    return answer(uri);
  }
  P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t, int32_t, bool) override {
    return answer(uri);
  }
  P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t, int32_t,
                                                   bool) override {
    return answer(uri);
  }
  P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t, int32_t, bool) override {
    return answer(uri);
  }
  P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t, int32_t, bool) override {
    return answer(uri);
  }
  P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t, int32_t, bool) override {
    return answer(uri);
  }
  P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t, int32_t, bool) override {
    return answer(uri);
  }

  bool refuse = false;
  std::function<void()> onAsk;

private:
  P<CMemoryIOStream> answer(const IURI& uri) {
    if (log) log->push_back(name);
    if (onAsk) onAsk();
    if (scheme && !uri.isScheme(String(scheme))) return P<CMemoryIOStream>();
    if (refuse) throw CError(String("refused"), String(String::Null()));
    return CMemoryIOStream::create(nullptr, &uri);
  }

  std::string name;
  const wchar_t* scheme;
  std::vector<std::string>* log;
};

using testsupport::FactoryForm;
using testsupport::factoryForms;

// The forms of one kind (try or open) with the parameters of a plain open.
std::vector<std::function<P<IStreamBase>(IStreamFactory&, const IURI&)>> forms(bool tryForms) {
  std::vector<std::function<P<IStreamBase>(IStreamFactory&, const IURI&)>> chosen;
  for (const FactoryForm& form : factoryForms()) {
    if (form.tryForm != tryForms) continue;
    chosen.push_back(
        [call = form.call](IStreamFactory& f, const IURI& u) { return call(f, u, 1, 3, false); });
  }
  return chosen;
}

std::vector<std::function<P<IStreamBase>(IStreamFactory&, const IURI&)>> tryForms() {
  return forms(true);
}

std::vector<std::function<P<IStreamBase>(IStreamFactory&, const IURI&)>> openForms() {
  return forms(false);
}

class CStreamManagerTest : public ::testing::Test {
protected:
  P<CTestFactory> factory(const char* name, const wchar_t* scheme) {
    return P<CTestFactory>::adopt(new CTestFactory(name, scheme, &log));
  }

  P<CStreamManager> manager = CStreamManager::create();
  std::vector<std::string> log;
  const CURI memURI{String(L"mem:one")};
  const CURI otherURI{String(L"other:two")};
};

TEST_F(CStreamManagerTest, AManagerWithoutFactoriesServesNothing) {
  for (auto& tryOpen : tryForms()) EXPECT_EQ(tryOpen(*manager, memURI), nullptr);
  for (auto& open : openForms()) EXPECT_THROW(open(*manager, memURI), CFileNotFoundError);
}

TEST_F(CStreamManagerTest, EachFormAsksTheFactoriesInOrderUntilOneServesTheURI) {
  manager->addFactory(factory("other", L"other").get());
  manager->addFactory(factory("mem", L"mem").get());
  manager->addFactory(factory("any", nullptr).get());
  const std::vector<std::vector<std::string>> asked = {{"other", "mem"}, {"other", "mem", "any"}};
  for (auto& tryOpen : tryForms()) {
    log.clear();
    P<IStreamBase> stream = tryOpen(*manager, memURI);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(testsupport::narrow(testsupport::textOf(*stream->getURI())), "mem:one")
        << "the factory got the URI";
    EXPECT_EQ(log, asked[0]);
  }
  for (auto& open : openForms()) {
    log.clear();
    EXPECT_NE(open(*manager, CURI(String(L"third:x"))), nullptr) << "\"any\" serves it";
    EXPECT_EQ(log, asked[1]);
  }
}

TEST_F(CStreamManagerTest, OpenFormsRaiseWhereTryFormsReturnNull) {
  manager->addFactory(factory("mem", L"mem").get());
  for (auto& tryOpen : tryForms()) EXPECT_EQ(tryOpen(*manager, otherURI), nullptr);
  for (auto& open : openForms()) {
    try {
      open(*manager, otherURI);
      ADD_FAILURE() << "opened";
    } catch (const CFileNotFoundError& e) {
      ASSERT_NE(e.getURI(), nullptr);
      EXPECT_EQ(testsupport::narrow(testsupport::textOf(*e.getURI())), "other:two");
    }
  }
}

TEST_F(CStreamManagerTest, AFactoryErrorEndsTheSearchAndLeavesTheManagerUnlocked) {
  P<CTestFactory> refusing = factory("refusing", L"mem");
  refusing->refuse = true;
  manager->addFactory(refusing.get());
  manager->addFactory(factory("any", nullptr).get());
  for (auto& tryOpen : tryForms()) {
    log.clear();
    try {
      tryOpen(*manager, memURI);
      ADD_FAILURE() << "no error";
    } catch (const CError& e) {
      EXPECT_EQ(testsupport::wide(e.getDescription()), L"refused");
    }
    EXPECT_EQ(log, std::vector<std::string>{"refusing"}) << "the later factory is not asked";
  }
  // Another thread gets the mutex: the error let it go.
  P<IStreamBase> fromThread;
  std::thread other([&] { fromThread = manager->tryOpenInStream(otherURI, 1); });
  other.join();
  EXPECT_NE(fromThread, nullptr);
}

TEST_F(CStreamManagerTest, TheDiskFactoryDecidesForFileURIsOnlyWhenAskedFirst) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\order.bin";
  ASSERT_TRUE(testsupport::writeFile(path, "on disk"));
  const P<IURI> fileURI = testsupport::uriOf(path);
  P<win32::CDiskStreamFactory> disk = win32::CDiskStreamFactory::create();
  P<CTestFactory> any = factory("any", nullptr);

  // After the disk factory, the test factory is asked only for what the disk one declines.
  manager->addFactory(disk.get());
  manager->addFactory(any.get());
  EXPECT_NE(cast<win32::CDiskInStream>(manager->openInStream(*fileURI, 1).get()), nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_NE(cast<CMemoryIOStream>(manager->openInStream(otherURI, 1).get()), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"any"});

  // Removed, the disk factory leaves the test factory first.
  manager->removeFactory(disk.get());
  EXPECT_NE(cast<CMemoryIOStream>(manager->openInStream(*fileURI, 1).get()), nullptr);

  // Before the disk factory, the test factory serves "file" URIs itself.
  manager->addFactory(disk.get());
  EXPECT_NE(cast<CMemoryIOStream>(manager->openInStream(*fileURI, 1).get()), nullptr);
  EXPECT_EQ(manager->getFactoryCount(), 2);
  EXPECT_EQ(manager->getFactoryAt(0).get(), static_cast<IStreamFactory*>(any.get()));
  EXPECT_EQ(manager->getFactoryAt(1).get(), static_cast<IStreamFactory*>(disk.get()));
}

TEST_F(CStreamManagerTest, AddingAndRemovingFactories) {
  P<CTestFactory> none = factory("none", L"nothing");
  const int32_t countBefore = none->getReferenceCount();
  manager->addFactory(none.get());
  manager->addFactory(none.get());
  EXPECT_EQ(none->getReferenceCount(), countBefore + 2) << "each registration holds it";
  manager->tryOpenInStream(memURI, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"none", "none"})) << "added twice, asked twice";

  P<CTestFactory> stranger = factory("stranger", nullptr);
  manager->removeFactory(stranger.get());
  manager->removeFactory(nullptr);
  EXPECT_EQ(manager->getFactoryCount(), 2) << "removing what was never added changes nothing";

  manager->removeFactory(none.get());
  EXPECT_EQ(manager->getFactoryCount(), 1);
  EXPECT_EQ(none->getReferenceCount(), countBefore + 1);
  manager->removeFactory(none.get());
  EXPECT_EQ(manager->getFactoryCount(), 0);
  EXPECT_EQ(none->getReferenceCount(), countBefore);

  EXPECT_THROW(manager->addFactory(nullptr), CInvalidArgError);
  EXPECT_EQ(manager->getFactoryCount(), 0);
  EXPECT_EQ(manager->getFactoryAt(0), nullptr);
}

TEST_F(CStreamManagerTest, AFactoryMayCallTheManagerAgainAndTakeItselfOff) {
  P<CTestFactory> calling = factory("calling", L"nothing");
  P<CTestFactory> mem = factory("mem", L"mem");
  bool first = true;
  calling->onAsk = [&] {
    if (!first) return;
    first = false;
    EXPECT_NE(manager->tryOpenInStream(memURI, 1), nullptr) << "the mutex is recursive";
    manager->removeFactory(calling.get());
  };
  manager->addFactory(calling.get());
  manager->addFactory(mem.get());
  // The search that took "calling" off ends within the shortened list; the next one
  // asks "mem" alone.
  manager->tryOpenInStream(memURI, 1);
  log.clear();
  EXPECT_NE(manager->tryOpenInStream(memURI, 1), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"mem"});
}

// Opens through one manager run one at a time: the factory, which counts the callers
// inside it, never sees two.
TEST_F(CStreamManagerTest, OpensThroughOneManagerRunOneAtATime) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  // No log: the threads would write it at once when the mutex failed.
  P<CTestFactory> counting = P<CTestFactory>::adopt(new CTestFactory("counting", L"mem", nullptr));
  counting->onAsk = [&] {
    const int now = ++inside;
    if (now > most) most = now;
    SwitchToThread();
    --inside;
  };
  manager->addFactory(counting.get());
  std::vector<std::thread> threads;
  std::atomic<int> served{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        if (manager->tryOpenIOStream(memURI, 0, 3, false)) ++served;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(served.load(), kThreads * kRounds);
}

}  // namespace
}  // namespace ovra
