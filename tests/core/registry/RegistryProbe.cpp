// A DLL with a registry of its own: the test loads it, makes singletons in it and
// watches the order in which unloading releases them, also when their destructors ask
// the registry for singletons again.
#include "core/registry/CGlobalObjFactory.h"

namespace {

using Log = void (*)(const char*);
Log logRelease = nullptr;

class CNamed : public ovra::CObject {
public:
  explicit CNamed(const char* name) : name(name) {}
  ~CNamed() override {
    if (logRelease) logRelease(name);
  }

private:
  const char* name;
};

char innerKey;
char outerKey;
char lastKey;

ovra::P<CNamed> createInner() {
  return ovra::P<CNamed>::adopt(new CNamed("inner"));
}
ovra::P<CNamed> createOuter() {
  ovra::getGlobalObject<CNamed>(&innerKey, &createInner);
  return ovra::P<CNamed>::adopt(new CNamed("outer"));
}
ovra::P<CNamed> createLast() {
  return ovra::P<CNamed>::adopt(new CNamed("last"));
}

}  // namespace

extern "C" __declspec(dllexport) void probeStart(Log log) {
  logRelease = log;
  ovra::getGlobalObject<CNamed>(&outerKey, &createOuter);
  ovra::getGlobalObject<CNamed>(&lastKey, &createLast);
}

namespace {

// Asks the registry for a singleton from its destructor, and logs that it was released
// and whether the request was served.
class CAsking : public ovra::CObject {
public:
  using Creator = ovra::P<CAsking> (*)();
  CAsking(const char* name, const char* askedKey, Creator askedCreator)
      : name(name), askedKey(askedKey), askedCreator(askedCreator) {}
  ~CAsking() override {
    if (logRelease) logRelease(name);
    ovra::P<CAsking>& asked = ovra::getGlobalObject<CAsking>(askedKey, askedCreator);
    if (logRelease) logRelease(asked ? "served" : "unserved");
  }

private:
  const char* name;
  const char* askedKey;
  Creator askedCreator;
};

char selfKey;
char firstKey;
char secondKey;

ovra::P<CAsking> createSelf() {
  return ovra::P<CAsking>::adopt(new CAsking("self", &selfKey, &createSelf));
}
ovra::P<CAsking> createSecond();
ovra::P<CAsking> createFirst() {
  return ovra::P<CAsking>::adopt(new CAsking("first", &secondKey, &createSecond));
}
ovra::P<CAsking> createSecond() {
  return ovra::P<CAsking>::adopt(new CAsking("second", &firstKey, &createFirst));
}

}  // namespace

// A singleton whose destructor asks for its own key.
extern "C" __declspec(dllexport) void probeStartSelfAsking(Log log) {
  logRelease = log;
  ovra::getGlobalObject<CAsking>(&selfKey, &createSelf);
}

// Two singletons whose destructors ask for each other.
extern "C" __declspec(dllexport) void probeStartMutualAsking(Log log) {
  logRelease = log;
  ovra::getGlobalObject<CAsking>(&firstKey, &createFirst);
  ovra::getGlobalObject<CAsking>(&secondKey, &createSecond);
}
