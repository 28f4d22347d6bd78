#include "core/win32/CMutexFactory.h"

#include "core/win32/CGlobalMutexImpl.h"
#include "core/win32/CMutexImpl.h"

namespace ovra::win32 {

P<CMutexFactory> CMutexFactory::create() {
  return P<CMutexFactory>::adopt(new CMutexFactory());
}

P<IMutex> CMutexFactory::createMutex() {
  return CMutexImpl::create();
}

P<IMutex> CMutexFactory::createGlobalMutex(const String& name) {
  return CGlobalMutexImpl::create(name);
}

}  // namespace ovra::win32
