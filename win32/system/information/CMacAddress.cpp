#include "win32/system/information/CMacAddress.h"

#include <cstring>

#include "core/errors/CException.h"
#include "text/CStringFormat.h"
#include "text/CStringTokenizerEnum.h"

namespace ovra {

namespace {

constexpr int kSeparatedLength = 17;
constexpr int kPlainLength = 12;

[[noreturn]] void throwMalformed(const String& text) {
  throw CException(
      CStringFormat(String("Could not parse mac address '%s'")).pushString(text).getString(),
      String(String::Null()));
}

// The value of a hexadecimal digit, -1 for any other character.
int digitValue(unsigned int c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

// The byte that the two digits at `index` of `text` write, -1 when either is no digit.
int byteAt(const IString& text, int index) {
  const int high = digitValue(text.getChar(index));
  const int low = digitValue(text.getChar(index + 1));
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

CMacAddress::CMacAddress() : address() {}

CMacAddress::CMacAddress(const uint8_t* bytes) {
  std::memcpy(address, bytes, kByteCount);
}

CMacAddress::CMacAddress(const String& text) : address() {
  parse(text);
}

String& CMacAddress::toString(String& out) const {
  CStringFormat format(String("%.2X-%.2X-%.2X-%.2X-%.2X-%.2X"));
  for (uint8_t byte : address) format.doInt(byte, false);
  out = format.getString();
  return out;
}

void CMacAddress::parse(const String& text) {
  const int length = text->length();
  if (length == kSeparatedLength) {
    wchar_t separator;
    if (!text->find(static_cast<unsigned int>('-')).isEnd())
      separator = L'-';
    else if (!text->find(static_cast<unsigned int>(':')).isEnd())
      separator = L':';
    else
      throwMalformed(text);
    // The tokenizer stops at a U+0000, so six groups must come out, not merely groups of
    // two digits.
    P<CStringTokenizerEnum> groups = CStringTokenizerEnum::create(text, separator);
    int count = 0;
    while (groups->hasMoreElements()) {
      P<IString> group = groups->nextElement();
      if (count == kByteCount || !group || group->length() != 2) throwMalformed(text);
      const int byte = byteAt(*group, 0);
      if (byte < 0) throwMalformed(text);
      address[count++] = static_cast<uint8_t>(byte);
    }
    if (count != kByteCount) throwMalformed(text);
  } else if (length == kPlainLength) {
    for (int i = 0; i < kByteCount; ++i) {
      const int byte = byteAt(*text, 2 * i);
      if (byte < 0) throwMalformed(text);
      address[i] = static_cast<uint8_t>(byte);
    }
  } else {
    throwMalformed(text);
  }
}

}  // namespace ovra
