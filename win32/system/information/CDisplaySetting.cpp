#include "win32/system/information/CDisplaySetting.h"

namespace ovra::win32 {

CDisplaySetting::CDisplaySetting(DEVMODEW mode)
    : width(static_cast<int32_t>(mode.dmPelsWidth)),
      height(static_cast<int32_t>(mode.dmPelsHeight)),
      frequency(static_cast<int32_t>(mode.dmDisplayFrequency)),
      bitsPerPixel(static_cast<int32_t>(mode.dmBitsPerPel)),
      positionX(mode.dmPosition.x),
      positionY(mode.dmPosition.y),
      logPixels(mode.dmLogPixels) {}

int32_t CDisplaySetting::getWidth() const {
  return width;
}
int32_t CDisplaySetting::getHeight() const {
  return height;
}
int32_t CDisplaySetting::getFrequency() const {
  return frequency;
}
int32_t CDisplaySetting::getBitsPerPixel() const {
  return bitsPerPixel;
}
int32_t CDisplaySetting::getPositionX() const {
  return positionX;
}
int32_t CDisplaySetting::getPositionY() const {
  return positionY;
}
int32_t CDisplaySetting::getLogPixels() const {
  return logPixels;
}

}  // namespace ovra::win32
