#pragma once

#include "streams/IOutStream.h"

namespace ovra {

// Marks an output stream that encodes what it is given before passing it on.
//
//   P<ICryptedOutStream> text = CBase64OutStream::create(target, nullptr);
class ICryptedOutStream : public virtual IOutStream {};

}  // namespace ovra
