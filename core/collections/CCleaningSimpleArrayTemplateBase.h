#pragma once

#include "core/object/CObject.h"

namespace ovra {

// The common base of every TCleaningSimpleArray instance: it makes each one a counted
// object that a P<> can hold, and adds nothing else.
class CCleaningSimpleArrayTemplateBase : public CObject {};

}  // namespace ovra
