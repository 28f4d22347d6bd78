#pragma once

#include <cstdint>
#include <string>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra {

// Writes unsigned numbers in a positional base whose digits are given as an alphabet:
// the character at index i is the digit of value i, and the base is the alphabet's
// length.
//
//   CNumericBaseConverter base36("0123456789abcdefghijklmnopqrstuvwxyz");
//   String name = base36.toText(uniqueNumber);
class CNumericBaseConverter : public CObject {
public:
  // Keeps a copy of the NUL-terminated alphabet. An alphabet of fewer than two digits
  // (or a null one) has no positional base and throws CInvalidArgError.
  explicit CNumericBaseConverter(const char* digits);
  static P<CNumericBaseConverter> create(const char* digits);

  int32_t getBase() const;
  // The index of the first place of `c` in the alphabet, letter case included; a
  // character that is not a digit throws CInvalidArgError.
  int32_t digitValue(char c) const;
  // Most significant digit first, no sign or filler; 0 is the text "0" whatever the
  // alphabet.
  String toText(uint64_t value) const;

private:
  std::string digits;
};

}  // namespace ovra
