#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>

#include "core/object/CObject.h"
#include "core/object/P.h"

namespace ovra {

class IMutex;
class IMutexFactory;

// The registry of the library's global singletons. Each singleton is made on its first
// request by the creator its accessor names, kept until the module is unloaded, and
// then released in the reverse order of completion. Singletons are keyed by the
// address of a static byte the accessor owns, so several may share one interface type.
//
//   P<IThing>& getThing() {
//     static char key;
//     return getGlobalObject<IThing>(&key, &createThing);
//   }
class CGlobalObjFactory : public CObject {
public:
  // Keeps one singleton; the cell it points to never moves.
  class IPtrHolder {
  public:
    virtual ~IPtrHolder() {}
    virtual void destroy() { delete this; }
    // The address of the held P<T>.
    virtual void* get() = 0;
  };

  template <class T>
  class CPtrHolderImpl : public IPtrHolder {
  public:
    explicit CPtrHolderImpl(P<T>&& object) : cell(new P<T>(std::move(object))) {}
    ~CPtrHolderImpl() override { delete cell; }
    void* get() override { return cell; }

  private:
    P<T>* cell;
  };

  // The registry, made on the first call under the process-wide lock. Throws
  // std::logic_error when what the registry's constructor does asks for the registry.
  // A request after teardown has begun is an error of the caller, but one that exit-time
  // code makes easily (a destructor that makes an empty String), so it neither throws
  // nor waits. During the teardown the registry still serves the thread that runs it:
  // singletons not yet released are found, and missing ones are made and released by
  // the teardown in turn. A singleton the teardown has released already, and every
  // request from another thread or after the teardown, is served by a registry of its
  // own that is never released.
  static P<CGlobalObjFactory> getInstance();

  // The singleton under `key`, made by `creator` when it is missing. The reference
  // stays valid until teardown. An exception from the creator propagates and leaves
  // nothing registered; a creator that requests its own key again gets std::logic_error.
  template <class T>
  P<T>& getObject(const void* key, P<T> (*creator)()) {
    return *static_cast<P<T>*>(
        getHolderCell(key, &makeHolder<T>, reinterpret_cast<void (*)()>(creator)));
  }

  ~CGlobalObjFactory() override;

private:
  using Creator = void (*)();
  using HolderMaker = IPtrHolder* (*)(Creator);

  CGlobalObjFactory();

  template <class T>
  static IPtrHolder* makeHolder(Creator creator) {
    P<T> object = reinterpret_cast<P<T> (*)()>(creator)();
    return new CPtrHolderImpl<T>(std::move(object));
  }

  void* getHolderCell(const void* key, HolderMaker makeHolder, Creator creator);
  // getHolderCell on the thread that runs the teardown; takes no lock.
  void* getTeardownHolderCell(uintptr_t key, HolderMaker makeHolder, Creator creator);
  // Runs the creator; throws std::logic_error when the key's creator is running already.
  IPtrHolder* make(uintptr_t key, HolderMaker makeHolder, Creator creator);
  // Appends the holder to the creation order and maps the key to it; destroys it when
  // that fails.
  void keep(uintptr_t key, IPtrHolder* holder);
  IPtrHolder* find(uintptr_t key);
  void teardown();

  static void makeInstance();
  static P<CGlobalObjFactory> getInstanceAfterTeardown();
  // The registry of the requests after the teardown, made on the first one.
  static CGlobalObjFactory* getLateRegistry();
  static void releaseAtExit();

  std::map<uintptr_t, IPtrHolder*> holders;
  std::deque<IPtrHolder*> creationOrder;
  P<IMutexFactory> mutexFactory;
  P<IMutex> creationLock;
  P<IMutex> mapLock;
  // Keys whose creators are running now; creation is serialised by the creation lock,
  // so only the thread holding it reads or writes this.
  std::set<uintptr_t> creating;
  // Set when the teardown begins; from then on a released key maps to no holder.
  bool tearingDown = false;
};

// The accessor's steps: hold the registry for the call and ask it for the singleton.
template <class T>
P<T>& getGlobalObject(const void* key, P<T> (*creator)()) {
  P<CGlobalObjFactory> registry = CGlobalObjFactory::getInstance();
  return registry->getObject<T>(key, creator);
}

}  // namespace ovra
