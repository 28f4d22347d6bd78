#include "core/values/ValueCoercion.h"

#include <cmath>

#include "core/object/Cast.h"
#include "core/values/IBool.h"
#include "core/values/IDouble.h"
#include "core/values/IFloat.h"
#include "core/values/IInt.h"
#include "core/values/IInt64.h"

namespace ovra {

namespace {

// Truncates toward zero when the result fits the integer type; a NaN or a value out of
// its range is not a number of that type, so the caller's default stands in for it
// (the bare conversion would be undefined).
template <class Int>
Int truncated(double value, Int def) {
  const double whole = std::trunc(value);
  // Both bounds are powers of two, so they are exact as doubles.
  const double low = -std::ldexp(1.0, 8 * sizeof(Int) - 1);
  const double high = std::ldexp(1.0, 8 * sizeof(Int) - 1);
  if (!(whole >= low && whole < high)) return def;
  return static_cast<Int>(whole);
}

// Rounds to Float through memory. The x87 unit converts an integer into its wider
// register exactly and returns results there, so without the store the caller would
// receive the unrounded value (2^24 + 1 as a float).
template <class Float, class Value>
Float rounded(Value value) {
  volatile Float result = static_cast<Float>(value);
  return result;
}

}  // namespace

bool toBool(const IBase* object, bool def) {
  if (const IBool* box = cast<IBool>(object)) return box->getValue();
  return def;
}

int toInt(const IBase* object, int def) {
  if (const IInt* box = cast<IInt>(object)) return box->getValue();
  if (const IInt64* box = cast<IInt64>(object)) {
    // The low 32 bits in two's complement.
    return static_cast<int>(static_cast<uint32_t>(box->getValue()));
  }
  if (const IDouble* box = cast<IDouble>(object)) return truncated<int>(box->getValue(), def);
  if (const IFloat* box = cast<IFloat>(object)) return truncated<int>(box->getValue(), def);
  return def;
}

int64_t toInt64(const IBase* object, int64_t def) {
  if (const IInt64* box = cast<IInt64>(object)) return box->getValue();
  if (const IDouble* box = cast<IDouble>(object)) {
    return truncated<int64_t>(box->getValue(), def);
  }
  if (const IInt* box = cast<IInt>(object)) return box->getValue();
  if (const IFloat* box = cast<IFloat>(object)) {
    return truncated<int64_t>(box->getValue(), def);
  }
  return def;
}

float toFloat(const IBase* object, float def) {
  if (const IFloat* box = cast<IFloat>(object)) return box->getValue();
  if (const IDouble* box = cast<IDouble>(object)) return rounded<float>(box->getValue());
  if (const IInt64* box = cast<IInt64>(object)) return rounded<float>(box->getValue());
  if (const IInt* box = cast<IInt>(object)) return rounded<float>(box->getValue());
  return def;
}

double toDouble(const IBase* object, double def) {
  if (const IDouble* box = cast<IDouble>(object)) return box->getValue();
  if (const IFloat* box = cast<IFloat>(object)) return box->getValue();
  if (const IInt64* box = cast<IInt64>(object)) return rounded<double>(box->getValue());
  if (const IInt* box = cast<IInt>(object)) return box->getValue();
  return def;
}

}  // namespace ovra
