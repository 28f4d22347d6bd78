#include "core/CStringLocalizer.h"
#include "core/Services.h"

namespace ovra {

P<IStringLocalizer> createStringLocalizer() {
  return CStringLocalizer::create();
}

}  // namespace ovra
