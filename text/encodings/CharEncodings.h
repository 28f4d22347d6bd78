#pragma once

#include "core/object/P.h"
#include "text/encodings/ICharEncoding.h"

namespace ovra {

// The shared instances of the five encodings, kept in the registry of singletons and
// made on first request. The references stay valid until the registry's teardown.
//
//   ICharEncoding* utf8 = getUTF8Encoding().get();
P<ICharEncoding>& getUTF8Encoding();
P<ICharEncoding>& getUTF16Encoding();
P<ICharEncoding>& getUTF32Encoding();
// The C runtime's current multibyte code page.
P<ICharEncoding>& getCPEncoding();
P<ICharEncoding>& getLatin1Encoding();

}  // namespace ovra
