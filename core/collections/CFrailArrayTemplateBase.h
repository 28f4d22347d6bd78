#pragma once

#include "core/object/CObject.h"

namespace ovra {

// The common base of every TFrailArray instance: it makes each one a counted object
// that a P<> can hold, and adds nothing else.
class CFrailArrayTemplateBase : public CObject {};

}  // namespace ovra
