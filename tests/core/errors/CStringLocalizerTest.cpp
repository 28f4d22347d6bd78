#include "core/errors/CStringLocalizer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/errors/CEndOfEnumError.h"
#include "core/errors/IStringLocalizer.h"
#include "core/errors/localize.h"
#include "core/object/CObject.h"
#include "core/registry/Services.h"
#include "tests/support/LocalizerGuard.h"
#include "text/String.h"

namespace ovra {
namespace {

// A parent that answers every key with one text and counts the questions.
class CCountingLocalizer : public CObject, public virtual IStringLocalizer {
public:
  void clear() override {}
  void setParent(IStringLocalizer*) override {}
  void set(const String&, const String&) override {}
  String localize(const String&, const String&) override {
    ++asked;
    return String(L"from parent");
  }
  int asked = 0;
};

TEST(CStringLocalizerTest, WithoutTextsTheDefaultObjectItselfComesBack) {
  P<CStringLocalizer> localizer = CStringLocalizer::create();
  String def(L"end of enumeration already reached");
  EXPECT_EQ(localizer->localize(String("ovra.CEndOfEnumError.desc"), def).get(), def.get());
}

TEST(CStringLocalizerTest, KeysMatchExactly) {
  P<CStringLocalizer> localizer = CStringLocalizer::create();
  String def(L"default");
  localizer->set(String("x.y"), String(L"abc"));
  EXPECT_EQ(localizer->localize(String("x.y"), def), String(L"abc"));
  EXPECT_EQ(localizer->localize(String::copyOf(L"x.y"), def), String(L"abc"));
  EXPECT_EQ(localizer->localize(String("X.Y"), def).get(), def.get());
  EXPECT_EQ(localizer->localize(String("x.y "), def).get(), def.get());
  localizer->set(String("x.y"), String(L"second"));
  EXPECT_EQ(localizer->localize(String("x.y"), def), String(L"second"));
  localizer->clear();
  EXPECT_EQ(localizer->localize(String("x.y"), def).get(), def.get());
}

TEST(CStringLocalizerTest, AnEmptyTextIsAnAnswer) {
  P<CStringLocalizer> localizer = CStringLocalizer::create();
  P<CCountingLocalizer> parent = P<CCountingLocalizer>::adopt(new CCountingLocalizer());
  localizer->setParent(parent.get());
  localizer->set(String("x.y"), String());
  String text = localizer->localize(String("x.y"), String(L"default"));
  EXPECT_TRUE(text->isEmpty());
  EXPECT_FALSE(text->isNull());
  EXPECT_EQ(parent->asked, 0);
  EXPECT_EQ(localizer->localize(String("other"), String(L"default")), String(L"from parent"));
  EXPECT_EQ(parent->asked, 1);
}

TEST(CStringLocalizerTest, FallsBackToTheParentAndThenToTheDefault) {
  P<CStringLocalizer> child = CStringLocalizer::create();
  P<CStringLocalizer> parent = CStringLocalizer::create();
  P<CStringLocalizer> grandparent = CStringLocalizer::create();
  child->setParent(parent.get());
  parent->setParent(grandparent.get());
  parent->set(String("x.y"), String(L"parent"));
  grandparent->set(String("a.b"), String(L"grandparent"));
  child->set(String("c.d"), String(L"child"));
  String def(L"default");
  EXPECT_EQ(child->localize(String("x.y"), def), String(L"parent"));
  EXPECT_EQ(child->localize(String("a.b"), def), String(L"grandparent"));
  EXPECT_EQ(child->localize(String("c.d"), def), String(L"child"));
  EXPECT_EQ(parent->localize(String("c.d"), def).get(), def.get());
  parent->clear();
  EXPECT_EQ(child->localize(String("x.y"), def).get(), def.get());
  EXPECT_EQ(child->localize(String("a.b"), def), String(L"grandparent"));
  // The child holds its parent.
  grandparent = nullptr;
  EXPECT_EQ(child->localize(String("a.b"), def), String(L"grandparent"));
  child->setParent(nullptr);
  EXPECT_EQ(child->localize(String("a.b"), def).get(), def.get());
}

TEST(CStringLocalizerTest, TheProcessWideLocalizerServesLocalize) {
  testsupport::LocalizerGuard guard;
  P<IStringLocalizer>& first = getStringLocalizer();
  EXPECT_EQ(&first, &getStringLocalizer());
  ASSERT_NE(first, nullptr);
  String def(L"end of enumeration already reached");
  EXPECT_EQ(localize(String("ovra.CEndOfEnumError.desc"), def).get(), def.get());

  first->set(String("ovra.CEndOfEnumError.desc"), String(L"keine weiteren Elemente"));
  EXPECT_EQ(localize(String("ovra.CEndOfEnumError.desc"), def), String(L"keine weiteren Elemente"));
  // The library's own texts go through it.
  CEndOfEnumError error(nullptr, nullptr);
  String description = error.getDescription();
  EXPECT_NE(description->find(L"keine weiteren Elemente", 0), IString::Position::end());

  P<CStringLocalizer> parent = CStringLocalizer::create();
  parent->set(String("ovra.test.parentOnly"), String(L"parent text"));
  first->setParent(parent.get());
  EXPECT_EQ(localize(String("ovra.test.parentOnly"), def), String(L"parent text"));
  first->setParent(nullptr);
  first->clear();
  EXPECT_EQ(localize(String("ovra.CEndOfEnumError.desc"), def).get(), def.get());
}

TEST(CStringLocalizerTest, ThreadsSetAndLookUpAtOnce) {
  P<CStringLocalizer> localizer = CStringLocalizer::create();
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        String key = String::copyOf(("k" + std::to_string(t) + "." + std::to_string(i)).c_str());
        String text = String::copyOf(std::to_wstring(i).c_str());
        localizer->set(key, text);
        if (!(localizer->localize(key, String()) == text)) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(localizer->localize(String("k3.299"), String()), String(L"299"));
}

}  // namespace
}  // namespace ovra
