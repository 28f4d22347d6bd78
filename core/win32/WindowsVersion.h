#pragma once

#include <cstdint>

namespace ovra::win32 {

// Questions about the running Windows version, asked anew on every call. In a version
// pair the value kNever (all bits set) means the family never qualifies.
//
//   bool vistaOrLater = isWindowsVersionAtLeast(6, 0, kNever, kNever);
constexpr uint32_t kNever = 0xFFFFFFFFu;

// True on the Windows NT family.
bool isWindowsNT();
// True when the running version is at least the pair given for its family (NT or 9x).
bool isWindowsVersionAtLeast(uint32_t ntMajor, uint32_t ntMinor, uint32_t w9xMajor,
                             uint32_t w9xMinor);
// True on the NT family with exactly that major version and at least that minor one.
bool isWindowsNTVersion(uint32_t major, uint32_t minMinor);

}  // namespace ovra::win32
