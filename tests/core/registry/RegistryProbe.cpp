// A DLL with a registry of its own: the test loads it, makes singletons in it and
// watches the order in which unloading releases them.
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

ovra::P<CNamed> createInner() { return ovra::P<CNamed>::adopt(new CNamed("inner")); }
ovra::P<CNamed> createOuter() {
  ovra::getGlobalObject<CNamed>(&innerKey, &createInner);
  return ovra::P<CNamed>::adopt(new CNamed("outer"));
}
ovra::P<CNamed> createLast() { return ovra::P<CNamed>::adopt(new CNamed("last")); }

}  // namespace

extern "C" __declspec(dllexport) void probeStart(Log log) {
  logRelease = log;
  ovra::getGlobalObject<CNamed>(&outerKey, &createOuter);
  ovra::getGlobalObject<CNamed>(&lastKey, &createLast);
}
