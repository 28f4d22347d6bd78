#include "core/object/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>

namespace ovra {

std::string getClassName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status != 0 || !demangled) return type.name();
  std::string result(demangled);
  std::free(demangled);
  return result;
}

}  // namespace ovra
