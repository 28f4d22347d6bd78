#pragma once

#include <type_traits>

#include "text/CString.h"

namespace ovra {

// The null string of a string class: empty, terminated, and the only kind of string
// whose isNull() is true. Built in copy mode over a static empty text of its unit.
//
//   P<IString> null = P<IString>::adopt(new TNullString<wchar_t, CWCharString>());
template <class Unit, class Base>
class TNullString : public Base {
public:
  TNullString() : TNullString(std::is_constructible<Base, const Unit*, int, int, int>()) {}

  bool isNull() const override { return true; }

private:
  static constexpr Unit kEmptyText[1] = {0};

  // The classes whose constructor takes a character count, and those whose length is it.
  explicit TNullString(std::true_type) : Base(kEmptyText, -1, -1, CString::kCopy) {}
  explicit TNullString(std::false_type) : Base(kEmptyText, -1, CString::kCopy) {}
};

}  // namespace ovra
