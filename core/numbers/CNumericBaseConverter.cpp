#include "core/numbers/CNumericBaseConverter.h"

#include "core/errors/CInvalidArgError.h"
#include "text/CStringFormat.h"

namespace ovra {

namespace {

std::string checkedAlphabet(const char* digits) {
  std::string alphabet = digits ? digits : "";
  // Dividing by a base of 0 or 1 would never bring a value to 0.
  if (alphabet.size() < 2) {
    throw CInvalidArgError(String("a numeric base needs at least two digits"),
                           String("CNumericBaseConverter::CNumericBaseConverter"), nullptr,
                           nullptr);
  }
  return alphabet;
}

}  // namespace

CNumericBaseConverter::CNumericBaseConverter(const char* digits)
    : digits(checkedAlphabet(digits)) {}

P<CNumericBaseConverter> CNumericBaseConverter::create(const char* digits) {
  return P<CNumericBaseConverter>::adopt(new CNumericBaseConverter(digits));
}

int32_t CNumericBaseConverter::getBase() const {
  return static_cast<int32_t>(digits.size());
}

int32_t CNumericBaseConverter::digitValue(char c) const {
  const size_t found = digits.find(c);
  if (found != std::string::npos) return static_cast<int32_t>(found);
  CStringFormat text(String("Character '%s' unsupported or not value of base '%d'"));
  text.pushString(String::copyOfLatin1(&c, 1)).doInt(getBase(), true);
  throw CInvalidArgError(text.getString(), String(""), nullptr, nullptr);
}

String CNumericBaseConverter::toText(uint64_t value) const {
  if (value == 0) return String("0");
  const uint64_t base = digits.size();
  // 64 binary digits at most.
  char buffer[65];
  char* first = buffer + sizeof(buffer) - 1;
  *first = '\0';
  for (; value != 0; value /= base) *--first = digits[static_cast<size_t>(value % base)];
  return String::copyOfLatin1(first);
}

}  // namespace ovra
