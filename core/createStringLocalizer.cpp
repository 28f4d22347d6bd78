#include "core/CStringLocalizer.h"
#include "core/StringLocalizer.h"

namespace ovra {

P<IStringLocalizer> createStringLocalizer() {
  return CStringLocalizer::create();
}

}  // namespace ovra
