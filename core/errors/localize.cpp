#include "core/errors/localize.h"

#include "core/errors/IStringLocalizer.h"
#include "core/registry/Services.h"

namespace ovra {

String localize(const String& key, const String& defaultText) {
  return getStringLocalizer()->localize(key, defaultText);
}

}  // namespace ovra
