#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/CString.h"

namespace ovra {

// A string that views a range of another string's bytes and keeps that string alive.
// It never owns its bytes and never reports itself terminated, even when it reaches the
// end of a terminated owner. A slice of a slice views the same bytes and holds the slice
// it was made from.
//
//   P<IString> word = CStringSlice::create(bytes + 4, 3, 3, encoding, this);
class CStringSlice : public CString {
public:
  CStringSlice(const unsigned char* data, int byteLength, int charCount, ICharEncoding* encoding,
               const IBase* owner);
  // The owner is released before the CString part goes.
  ~CStringSlice() override;

  static P<IString> create(const unsigned char* data, int byteLength, int charCount,
                           ICharEncoding* encoding, const IBase* owner);

private:
  P<const IBase> owner;
};

}  // namespace ovra
