#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/collections/IEnum.h"
#include "core/errors/CEndOfEnumError.h"
#include "core/object/CObject.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "tests/support/CCounted.h"
#include "text/IComparable.h"

// Elements and sources for the collection tests: reference counts, objects ordered by a
// key for the sorts, an enumeration that reports any count it is given, and objects named
// by letters.
//
//   P<IBase> one = CKeyed::create(1);
//   array->addAll(*CListEnum::create({one}, 1));
//   EXPECT_EQ(countOf(one.get()), 2);  // ours and the array's
namespace testsupport {

// The reference count of any object of the library.
inline int countOf(const ovra::IBase* object) {
  return dynamic_cast<const ovra::CReferencable*>(object)->getReferenceCount();
}

// An object ordered by an integer key, for the sorts; equal keys tell the order that
// the sort leaves equal elements in. A comparison with null is a fault of the caller.
class CKeyed : public ovra::CObject, public virtual ovra::IComparable {
public:
  explicit CKeyed(int key) : key(key) {}

  static ovra::P<ovra::IBase> create(int key) {
    return ovra::P<ovra::IBase>::adopt(new CKeyed(key));
  }

  int compareTo(const ovra::IBase* other) const override {
    if (!other) {
      ADD_FAILURE() << "compareTo called with null";
      return 0;
    }
    const int otherKey = dynamic_cast<const CKeyed&>(*other).key;
    return key < otherKey ? -1 : key > otherKey ? 1 : 0;
  }

  const int key;
};

// Hands out a fixed list of elements and reports whatever count it is given: -1, the
// true number, or a promise that the list does not keep.
class CListEnum : public ovra::CObject, public virtual ovra::IEnum {
public:
  CListEnum(std::vector<ovra::P<ovra::IBase>> elements, int reportedCount)
      : elements(std::move(elements)), reportedCount(reportedCount) {}

  static ovra::P<CListEnum> create(std::vector<ovra::P<ovra::IBase>> elements, int reportedCount) {
    return ovra::P<CListEnum>::adopt(new CListEnum(std::move(elements), reportedCount));
  }

  bool hasMore() override { return position < elements.size(); }
  int count() override { return reportedCount; }
  ovra::P<ovra::IBase> next() override {
    if (position >= elements.size()) throw ovra::CEndOfEnumError(this, nullptr);
    return elements[position++];
  }
  ovra::PC<ovra::IBase> next() const override { return const_cast<CListEnum*>(this)->next(); }
  void reset() override { position = 0; }

private:
  std::vector<ovra::P<ovra::IBase>> elements;
  int reportedCount;
  size_t position = 0;
};

// Objects named by letters, each held once by this set, so that a collection is built
// and read back as a string of names ("." for null, "?" for an object not of the set)
// and a case reads as "ABC" -> "AXYBC". Fixtures of the collection tests derive from it.
//
//   class CArrayTest : public ::testing::Test, protected Letters { ... Letters("ABCXY") };
//   EXPECT_EQ(namesOf(*array), "AXB");
class Letters {
protected:
  explicit Letters(const std::string& names) {
    for (char name : names) objects[name] = CCounted::create();
  }

  // The object named `name`; null for ".". Throws std::out_of_range for a letter not of
  // the set.
  ovra::P<ovra::IBase> object(char name) const {
    return name == '.' ? ovra::P<ovra::IBase>() : objects.at(name);
  }

  std::vector<ovra::P<ovra::IBase>> list(const std::string& names) const {
    std::vector<ovra::P<ovra::IBase>> result;
    for (char name : names) result.push_back(object(name));
    return result;
  }

  char nameOf(const ovra::IBase* element) const {
    if (!element) return '.';
    for (const auto& entry : objects) {
      if (entry.second.get() == element) return entry.first;
    }
    return '?';
  }

  // The names of an array's elements (anything with size() and getAt()), in its order.
  template <class Array>
  std::string namesOf(const Array& array) const {
    std::string result;
    for (int i = 0; i < array.size(); ++i) result += nameOf(array.getAt(i));
    return result;
  }

  // Each object is held by this set and once per slot of `array` that lists it.
  template <class Array>
  void expectOneReferencePerUse(const Array& array) const {
    for (const auto& entry : objects) {
      int uses = 0;
      for (int i = 0; i < array.size(); ++i) uses += array.getAt(i) == entry.second.get();
      EXPECT_EQ(countOf(entry.second.get()), 1 + uses) << entry.first;
    }
  }

  std::map<char, ovra::P<ovra::IBase>> objects;
};

}  // namespace testsupport
