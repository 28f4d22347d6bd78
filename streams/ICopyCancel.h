#pragma once

#include "core/object/IBase.h"

namespace ovra {

// Asked by IInStream::copyTo and IOutStream::copyFrom before each pass of their loop.
//
//   in.copyTo(out, nullptr, 65536, &cancelButton);
class ICopyCancel : public virtual IBase {
public:
  // True when the copy is to stop now; whatever it throws ends the copy as well.
  virtual bool shouldStop() = 0;
};

}  // namespace ovra
