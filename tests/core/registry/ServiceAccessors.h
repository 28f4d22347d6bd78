// The service accessors of Services.h, for the services test and the library it loads.
#pragma once

#include <vector>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorage.h"
#include "core/sync/CThreadLocalStorageManager.h"
#include "core/sync/ISimpleThreadLocalStorageFactory.h"
#include "streams/IStreamManager.h"
#include "streams/win32/IPathes.h"
#include "win32/filesystem/IFileSystemManager.h"
#include "win32/filesystem/IFileTypesManager.h"
#include "win32/filesystem/IIconFactory.h"
#include "win32/system/threads/ISignalFactory.h"
#include "win32/system/ISystem.h"
#include "win32/system/threads/IThreadManager.h"
#include "win32/system/time/ITimeManager.h"

namespace ovra {
namespace {

// What an accessor gave: the address of the kept pointer and the object.
struct Kept {
  const void* cell;
  const IBase* object;
  bool operator==(const Kept& other) const { return cell == other.cell && object == other.object; }
};

template <class T, P<T>& (*accessor)()>
Kept ask() {
  P<T>& kept = accessor();
  return Kept{&kept, kept.get()};
}

const std::vector<Kept (*)()>& accessors() {
  static const std::vector<Kept (*)()> all = {
      &ask<ISystem, &getSystem>,
      &ask<IPathes, &getPathes>,
      &ask<IStreamManager, &getStreamManager>,
      &ask<ITimeManager, &getTimeManager>,
      &ask<IThreadManager, &getThreadManager>,
      &ask<IFileSystemManager, &getFileSystemManager>,
      &ask<IFileTypesManager, &getFileTypesManager>,
      &ask<IIconFactory, &getIconFactory>,
      &ask<ISignalFactory, &getSignalFactory>,
      &ask<ISimpleThreadLocalStorageFactory, &getSimpleThreadLocalStorageFactory>,
      &ask<CThreadLocalStorageManager, &getThreadLocalStorageManager>,
      &ask<CThreadLocalStorage, &getThreadLocalStorage>,
  };
  return all;
}

}  // namespace
}  // namespace ovra
