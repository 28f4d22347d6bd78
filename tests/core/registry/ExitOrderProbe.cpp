// A DLL that watches the library's unload from the inside: a singleton whose destructor,
// run by the registry's teardown, looks at the start-up globals and asks the registry
// for more; an object destroyed after every exit-time release of the library, which asks
// once more; and a request for the process-wide lock made before the library's start-up.
#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/StartUpGlobals.h"
#include "core/sync/IMutex.h"
#include "core/sync/Mutex.h"
#include "text/String.h"
#include "text/unicode/CUnicodeTables.h"

namespace {

using ovra::P;
using Log = void (*)(const char*);
Log logLine = nullptr;

class CNamed : public ovra::CObject {
public:
  explicit CNamed(const char* name) : name(name) {}
  ~CNamed() override {
    if (logLine) logLine(name);
  }

private:
  const char* name;
};

char earlyKey;
char observerKey;
char newestKey;
char lateKey;
char afterKey;
CNamed* early = nullptr;
int newestMade = 0;

P<CNamed> createEarly() {
  early = new CNamed("early");
  return P<CNamed>::adopt(early);
}
P<CNamed> createNewest() {
  ++newestMade;
  return P<CNamed>::adopt(new CNamed("newest"));
}
P<CNamed> createLate() {
  return P<CNamed>::adopt(new CNamed("late"));
}
P<CNamed> createAfter() {
  return P<CNamed>::adopt(new CNamed("after"));
}

// Released by the teardown right after "newest", the one made after it. Logs what it
// finds, one event each.
class CObserver : public ovra::CObject {
public:
  ~CObserver() override {
    logLine(ovra::CUnicodeTables::toUpper('a') == 'A' ? "observer: tables" : "observer: no tables");
    logLine(ovra::win32::getMessageWindowClassName() ==
                    ovra::String(L"ovra.win32.CMessageWindow.WindowClass")
                ? "observer: name"
                : "observer: no name");
    P<ovra::IMutex>& lock = ovra::getGlobalMutex();
    if (lock && lock->tryLock(0)) {
      lock->unlock();
      logLine("observer: lock");
    } else {
      logLine("observer: no lock");
    }
    logLine(ovra::getMutexFactory() ? "observer: factory" : "observer: no factory");
    // Requests during the teardown: a shared string, a singleton not yet released, one
    // already released (made anew by the late registry, never released) and one never
    // made before (made by the teardown's registry, released in turn).
    ovra::String empty;
    logLine(empty->isEmpty() ? "observer: string" : "observer: no string");
    logLine(ovra::getGlobalObject<CNamed>(&earlyKey, &createEarly).get() == early
                ? "observer: early"
                : "observer: another early");
    ovra::getGlobalObject<CNamed>(&newestKey, &createNewest);
    logLine(newestMade == 2 ? "observer: newest made anew" : "observer: newest not made anew");
    ovra::getGlobalObject<CNamed>(&lateKey, &createLate);
  }
};

P<CObserver> createObserver() {
  return P<CObserver>::adopt(new CObserver());
}

// Made before the library's start-up initialisers, so destroyed after all of the
// library's exit-time releases.
struct AfterEverything {
  AfterEverything() {}
  ~AfterEverything() {
    if (!logLine) return;
    ovra::String text = ovra::String::copyOf("after");
    logLine(text->length() == 5 ? "after: string" : "after: no string");
    P<CNamed>& late = ovra::getGlobalObject<CNamed>(&afterKey, &createAfter);
    logLine(late ? "after: singleton" : "after: no singleton");
    // The process-wide factory is released by now; createMutex still gives a lock.
    logLine(ovra::getMutexFactory() ? "after: factory kept" : "after: factory released");
    P<ovra::IMutex> lock = ovra::createMutex();
    lock->lock();
    lock->unlock();
    logLine("after: lock");
  }
};
AfterEverything afterEverything __attribute__((init_priority(101)));

// Asks for the process-wide lock before the library's start-up initialiser has made it
// (but after afterEverything is made, whose destructor must still run last).
struct EarlyLock {
  EarlyLock()
      : beforeStartUp(ovra::CUnicodeTables::getCharCount() == 0), lock(ovra::getGlobalMutex()) {}
  bool beforeStartUp;
  // Held, so that a second lock cannot be made at the same address.
  P<ovra::IMutex> lock;
};
EarlyLock earlyLock __attribute__((init_priority(102)));

}  // namespace

// True when the lock made on the spot for the early request is the one the library
// kept after its start-up initialiser ran.
extern "C" __declspec(dllexport) bool probeEarlyLockKept() {
  return earlyLock.beforeStartUp && earlyLock.lock && earlyLock.lock == ovra::getGlobalMutex();
}

extern "C" __declspec(dllexport) void probeStart(Log log) {
  logLine = log;
  ovra::getGlobalObject<CNamed>(&earlyKey, &createEarly);
  ovra::getGlobalObject<CObserver>(&observerKey, &createObserver);
  ovra::getGlobalObject<CNamed>(&newestKey, &createNewest);
}
