#pragma once

#include <cstddef>
#include <cstdint>

namespace ovra::win32 {

// The picture of objects that have no icon of their own: a blank page with a folded
// corner, 16 by 16 pixels of 4 bytes (red, green, blue, alpha), row by row from the top.
//
//   const uint8_t* red = defaultIconPixels();  // red of the top left pixel
constexpr int kDefaultIconSize = 16;
constexpr size_t kDefaultIconBytes = kDefaultIconSize * kDefaultIconSize * 4;
const uint8_t* defaultIconPixels();

}  // namespace ovra::win32
