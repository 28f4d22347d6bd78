#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"

namespace ovra {

class IMutex;
class String;

// Makes the library's locks.
class IMutexFactory : public virtual IBase {
public:
  // A new lock local to the process.
  virtual P<IMutex> createMutex() = 0;
  // A new lock on the named mutex shared between processes; an existing mutex of that
  // name is opened. Throws CException when it cannot be made.
  virtual P<IMutex> createGlobalMutex(const String& name) = 0;
};

}  // namespace ovra
