#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// One mode of a display device: its size, refresh rate, colour depth and place on the
// desktop.
//
//   P<IDisplaySetting> mode = display->getCurrentSetting();
//   int32_t pixels = mode->getWidth() * mode->getHeight();
class IDisplaySetting : public virtual IBase {
public:
  // Pixels.
  virtual int32_t getWidth() const = 0;
  // Pixels.
  virtual int32_t getHeight() const = 0;
  // Hertz.
  virtual int32_t getFrequency() const = 0;
  virtual int32_t getBitsPerPixel() const = 0;
  // The device's place on the desktop, relative to the primary display: a display left
  // of or above the primary one has a negative coordinate.
  virtual int32_t getPositionX() const = 0;
  virtual int32_t getPositionY() const = 0;
  // Pixels per logical inch, when the mode reports them.
  virtual int32_t getLogPixels() const = 0;
};

}  // namespace ovra
