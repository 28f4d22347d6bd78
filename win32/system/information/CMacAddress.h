#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "text/String.h"

namespace ovra {

// A 48-bit hardware address as a value, made from its six bytes or from text; its text
// (the IBase one) is six groups of two upper-case hexadecimal digits joined by "-".
//
//   P<CMacAddress> mac = P<CMacAddress>::adopt(new CMacAddress(String(L"00:1a:2b:3c:4d:5e")));
//   String text;
//   mac->toString(text);  // "00-1A-2B-3C-4D-5E"
class CMacAddress : public CObject {
public:
  static constexpr int kByteCount = 6;

  // 00-00-00-00-00-00.
  CMacAddress();
  // The first six bytes at `bytes`, in transmission order.
  explicit CMacAddress(const uint8_t* bytes);
  // Reads "00-1A-2B-3C-4D-5E", "00:1A:2B:3C:4D:5E" or "001A2B3C4D5E", digits in either
  // case. Throws CException "Could not parse mac address '<text>'" (no title) when the
  // text has none of these forms.
  explicit CMacAddress(const String& text);

  String& toString(String& out) const override;

private:
  // Fills the bytes from the text. Throws CException as the constructor above says.
  void parse(const String& text);

  uint8_t address[kByteCount];
};

}  // namespace ovra
