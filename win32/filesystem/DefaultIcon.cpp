#include "win32/filesystem/DefaultIcon.h"

#include <array>

namespace ovra::win32 {

namespace {

// One letter per pixel: ' ' clear, 'k' outline, 'w' page, 'g' fold, 's' shade.
constexpr const char* kPicture[kDefaultIconSize] = {
    "  kkkkkkkkk     ", "  kwwwwwwwkk    ", "  kwwwwwwwkgk   ", "  kwwwwwwwkggk  ",
    "  kwwwwwwwkkkkk ", "  kwwwwwwwwwwwks", "  kwwwwwwwwwwwks", "  kwwwwwwwwwwwks",
    "  kwwwwwwwwwwwks", "  kwwwwwwwwwwwks", "  kwwwwwwwwwwwks", "  kwwwwwwwwwwwks",
    "  kwwwwwwwwwwwks", "  kwwwwwwwwwwwks", "  kkkkkkkkkkkkks", "   sssssssssssss",
};

constexpr std::array<uint8_t, 4> colourOf(char letter) {
  switch (letter) {
    case 'k': return {0x40, 0x40, 0x48, 0xFF};
    case 'w': return {0xFF, 0xFF, 0xFF, 0xFF};
    case 'g': return {0xC8, 0xD0, 0xE0, 0xFF};
    case 's': return {0x00, 0x00, 0x00, 0x40};
    default: return {0x00, 0x00, 0x00, 0x00};
  }
}

constexpr std::array<uint8_t, kDefaultIconBytes> makePixels() {
  std::array<uint8_t, kDefaultIconBytes> pixels{};
  for (int y = 0; y < kDefaultIconSize; ++y) {
    for (int x = 0; x < kDefaultIconSize; ++x) {
      const std::array<uint8_t, 4> colour = colourOf(kPicture[y][x]);
      for (int c = 0; c < 4; ++c) pixels[(y * kDefaultIconSize + x) * 4 + c] = colour[c];
    }
  }
  return pixels;
}

constexpr std::array<uint8_t, kDefaultIconBytes> kPixels = makePixels();

}  // namespace

const uint8_t* defaultIconPixels() {
  return kPixels.data();
}

}  // namespace ovra::win32
