#pragma once

#include "core/object/IBase.h"

namespace ovra {

// The typed base of enumerations whose users call their own element operations
// directly (the string tokenizer); T names the element type and adds no operation.
template <class T>
class WEnum : public virtual IBase {};

}  // namespace ovra
