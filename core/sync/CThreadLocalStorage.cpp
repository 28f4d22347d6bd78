#include "core/sync/CThreadLocalStorage.h"

#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorageManager.h"

namespace ovra {

P<CThreadLocalStorage> CThreadLocalStorage::create() {
  return P<CThreadLocalStorage>::adopt(new CThreadLocalStorage());
}

CThreadLocalStorage::CThreadLocalStorage() : slot(-1), manager(getThreadLocalStorageManager()) {
  slot = manager->allocateSlot();
}

CThreadLocalStorage::~CThreadLocalStorage() {
  manager->freeSlot(slot);
}

void CThreadLocalStorage::setValue(void* value) {
  manager->setValue(slot, value);
}

void* CThreadLocalStorage::getValue() const {
  return manager->getValue(slot);
}

void CThreadLocalStorage::setObject(IBase* object) {
  manager->setObject(slot, object);
}

IBase* CThreadLocalStorage::getObject() const {
  return manager->getObject(slot);
}

}  // namespace ovra
