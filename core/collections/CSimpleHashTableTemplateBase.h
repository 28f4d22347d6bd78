#pragma once

#include "core/object/CObject.h"

namespace ovra {

// The common base of every TSimpleHashTable instance: it makes each one a counted
// object, and adds nothing else.
class CSimpleHashTableTemplateBase : public CObject {};

}  // namespace ovra
