#pragma once

#include <windows.h>

#include <cstdint>

#include "core/object/CObject.h"
#include "win32/system/information/IDisplaySetting.h"

namespace ovra::win32 {

// A display mode as a value, copied from the DEVMODEW that Windows filled for it.
//
//   DEVMODEW mode = {};
//   mode.dmSize = sizeof(mode);
//   EnumDisplaySettingsW(name, ENUM_CURRENT_SETTINGS, &mode);
//   P<IDisplaySetting> current = P<IDisplaySetting>::adopt(new CDisplaySetting(mode));
class CDisplaySetting : public CObject, public virtual IDisplaySetting {
public:
  explicit CDisplaySetting(DEVMODEW mode);

  int32_t getWidth() const override;
  int32_t getHeight() const override;
  int32_t getFrequency() const override;
  int32_t getBitsPerPixel() const override;
  int32_t getPositionX() const override;
  int32_t getPositionY() const override;
  int32_t getLogPixels() const override;

private:
  int32_t width;
  int32_t height;
  int32_t frequency;
  int32_t bitsPerPixel;
  int32_t positionX;
  int32_t positionY;
  int32_t logPixels;
};

}  // namespace ovra::win32
