#pragma once

#include "core/P.h"

namespace ovra {

class IStringLocalizer;

// The process-wide string localizer, a registry singleton made on the first call (a
// CStringLocalizer without texts or parent) and kept until unload. localize
// (core/localize.h) asks it; callers that have texts of their own set them here or
// hang a localizer of theirs in as its parent.
//
//   getStringLocalizer()->set(String("ovra.CNoSuchObjectError.desc"), String(L"Weg."));
P<IStringLocalizer>& getStringLocalizer();
P<IStringLocalizer> createStringLocalizer();

}  // namespace ovra
