#include "core/registry/StartUpGlobals.h"

#include <windows.h>

#include <cstdlib>

#include "core/registry/TStaticCell.h"
#include "core/sync/Mutex.h"
#include "core/win32/ModuleInstance.h"
#include "text/unicode/CUnicodeTables.h"
#include "text/unicode/UnicodeCaseData.h"

namespace ovra {

namespace {

// All of this is constant-initialised: valid before any dynamic initialiser of any
// source file runs, whatever their order.
TStaticCell<P<IMutex>> globalMutex;
bool globalMutexMade = false;
TStaticCell<P<IString>> windowClassName;
bool startUpDone = false;
void (*waitingRelease)() = nullptr;

void releaseGlobalMutex() {
  globalMutex.value.reset();
}

void releaseWindowClassName() {
  // The message windows' class goes with the module: left registered, it would keep
  // pointing at this module's window procedure after an unload. The registry of
  // singletons, and with it every window it kept, is gone by now; a class that still
  // has windows stays.
  if (!windowClassName.value) return;
  UnregisterClassW(static_cast<const wchar_t*>(windowClassName.value->data()),
                   win32::getModuleInstance());
  windowClassName.value.reset();
}

void makeWindowClassName() {
  windowClassName.value = String(L"ovra.win32.CMessageWindow.WindowClass").getPointer();
  std::atexit(&releaseWindowClassName);
}

void unpackUnicodeTables() {
  // A failed unpack leaves the tables empty (every code point maps to itself) and
  // loading goes on.
  CUnicodeTables::unpack(unicodeCaseCharCount, unicodeCaseDeltas, unicodeCaseDeltasLength,
                         unicodeLowerCasePages, unicodeLowerCasePagesLength, unicodeUpperCasePages,
                         unicodeUpperCasePagesLength, unicodeCaseBlockCount);
  std::atexit(&CUnicodeTables::clear);
}

void finishStartUp() {
  startUpDone = true;
  if (waitingRelease) std::atexit(waitingRelease);
  waitingRelease = nullptr;
}

// The start-up initialisers, run in this order because they stand in one file. Each
// registers its release at exit; the C runtime runs those in reverse order.
struct Initialiser {
  explicit Initialiser(void (*run)()) { run(); }
};

}  // namespace

P<IMutex>& getGlobalMutex() {
  // Made by the first initialiser, or on the spot by a call from an initialiser of
  // another file that runs earlier; the made-flag makes sure that happens once.
  if (!globalMutexMade) {
    globalMutexMade = true;
    initMutex(globalMutex.value);
    std::atexit(&releaseGlobalMutex);
  }
  return globalMutex.value;
}

void atExitBeforeStartUpGlobals(void (*release)()) {
  if (startUpDone)
    std::atexit(release);
  else
    waitingRelease = release;
}

namespace win32 {

String getMessageWindowClassName() {
  return String(windowClassName.value);
}

}  // namespace win32

namespace {

Initialiser makeLock([] { getGlobalMutex(); });
Initialiser makeName(&makeWindowClassName);
Initialiser makeTables(&unpackUnicodeTables);
Initialiser endStartUp(&finishStartUp);

}  // namespace

}  // namespace ovra
