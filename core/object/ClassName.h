#pragma once

#include <string>
#include <typeinfo>

namespace ovra {

// The readable name of a type, such as "ovra::CString": g++ spells run-time type names
// mangled, and every text of the library that names a class uses this form.
std::string getClassName(const std::type_info& type);

}  // namespace ovra
