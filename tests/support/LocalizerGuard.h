#pragma once

#include "core/errors/IStringLocalizer.h"
#include "core/object/P.h"

namespace testsupport {

// Gives the process-wide localizer (getStringLocalizer) a fresh one for the guard's life
// and puts the one it found back when it goes, so that the texts and parent a test sets
// reach no test after it, whatever order the tests run in and wherever one fails.
//
//   LocalizerGuard localizer;
//   getStringLocalizer()->set(String("ovra.CEndOfEnumError.desc"), String("no more"));
class LocalizerGuard {
public:
  LocalizerGuard();
  ~LocalizerGuard();
  LocalizerGuard(const LocalizerGuard&) = delete;
  LocalizerGuard& operator=(const LocalizerGuard&) = delete;

private:
  ovra::P<ovra::IStringLocalizer> saved;
};

}  // namespace testsupport
