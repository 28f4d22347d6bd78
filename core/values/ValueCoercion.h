#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// Reading a number or flag back out of any object. Each function tries the boxed-value
// interfaces in a fixed order (through the aggregation-aware cast) and converts the first
// one it finds; a null object, an object without any of them, and a value the target
// cannot hold give the default. Flags and numbers never convert into each other, and
// text is never parsed.
//
//   int width = toInt(values->get(String("width")).get(), 640);

// IBool only.
bool toBool(const IBase* object, bool def);
// IInt; IInt64 (its low 32 bits); IDouble, IFloat (truncated toward zero).
int toInt(const IBase* object, int def);
// IInt64; IDouble (truncated toward zero); IInt; IFloat (truncated toward zero).
int64_t toInt64(const IBase* object, int64_t def);
// IFloat; IDouble, IInt64, IInt (rounded to the nearest float).
float toFloat(const IBase* object, float def);
// IDouble; IFloat, IInt (exact); IInt64 (rounded to the nearest double).
double toDouble(const IBase* object, double def);

}  // namespace ovra
