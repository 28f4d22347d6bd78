#include "tests/support/LocalizerGuard.h"

#include "core/registry/Services.h"

namespace testsupport {

LocalizerGuard::LocalizerGuard() : saved(ovra::getStringLocalizer()) {
  ovra::getStringLocalizer() = ovra::createStringLocalizer();
}

LocalizerGuard::~LocalizerGuard() {
  ovra::getStringLocalizer() = saved;
}

}  // namespace testsupport
