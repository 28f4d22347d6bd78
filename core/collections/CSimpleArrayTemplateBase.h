#pragma once

#include "core/object/CObject.h"

namespace ovra {

// The common base of every TSimpleArray instance: it makes each one a counted object
// that a P<> can hold, and adds nothing else.
class CSimpleArrayTemplateBase : public CObject {};

}  // namespace ovra
