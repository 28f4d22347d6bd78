#include "win32/system/threads/CSignalFactory.h"

#include "win32/system/threads/CSignalImpl.h"

namespace ovra::win32 {

P<CSignalFactory> CSignalFactory::create() {
  return P<CSignalFactory>::adopt(new CSignalFactory());
}

P<ISignal> CSignalFactory::createSignal() {
  return CSignalImpl::create();
}

}  // namespace ovra::win32
