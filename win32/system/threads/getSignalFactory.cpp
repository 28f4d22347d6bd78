/*
 * Reaches the global signal factory through the registry, with a static variable's address as key
 * and createSignalFactory as its maker; createSignal goes through that factory.
 */
#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "win32/system/threads/CSignalFactory.h"
#include "win32/system/threads/ISignal.h"

namespace ovra {

P<ISignalFactory>& getSignalFactory() {
  static char key;
  return getGlobalObject<ISignalFactory>(&key, &createSignalFactory);
}

P<ISignalFactory> createSignalFactory() {
  return win32::CSignalFactory::create();
}

P<ISignal> createSignal() {
  return getSignalFactory()->createSignal();
}

}  // namespace ovra
