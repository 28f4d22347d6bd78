#pragma once

#include "core/object/IBase.h"

namespace ovra {

// Turns icon URIs into icons; the one factory is getIconFactory().
class IIconFactory : public virtual IBase {};

}  // namespace ovra
