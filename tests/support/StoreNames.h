#pragma once

#include <string>
#include <vector>

#include "core/collections/IConstEnum.h"
#include "core/object/Cast.h"
#include "core/object/P.h"
#include "tests/support/StringConversions.h"
#include "text/IString.h"

// The names that a value store's enumeration hands out, in its order; "<not a string>"
// for an element of another kind.
namespace testsupport {

inline std::vector<std::wstring> namesOf(const ovra::P<ovra::IConstEnum>& names) {
  std::vector<std::wstring> out;
  while (names->hasMore()) {
    const ovra::PC<ovra::IBase> element = names->next();
    const ovra::IString* name = ovra::cast<ovra::IString>(element.get());
    out.push_back(name ? testsupport::wide(ovra::String(const_cast<ovra::IString*>(name)))
                       : L"<not a string>");
  }
  return out;
}

}  // namespace testsupport
