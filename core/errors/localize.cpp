#include "core/localize.h"

#include "core/IStringLocalizer.h"
#include "core/Services.h"

namespace ovra {

String localize(const String& key, const String& defaultText) {
  return getStringLocalizer()->localize(key, defaultText);
}

}  // namespace ovra
