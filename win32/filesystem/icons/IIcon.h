#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// An icon's size in pixels.
struct IconSize {
  int32_t width;
  int32_t height;
};

// A loaded icon, as the icon factory hands it out (getIconFactory()->loadIcon(uri)).
// Icons travel through the library as icon URIs; an icon object exists only where one is
// shown or measured.
//
//   P<IIcon> icon = getIconFactory()->loadIcon(*type->getIconURI());
//   IconSize size = icon->getSize();
class IIcon : public virtual IBase {
public:
  // 0 x 0 when the icon's bitmaps cannot be read.
  virtual IconSize getSize() const = 0;
};

}  // namespace ovra
