#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// An event flag that one thread sets and others wait for; it stays set until reset.
//
//   P<ISignal> done = createSignal();
//   done->set();                // on one thread
//   done->wait(-1);             // on another: returns at once now
class ISignal : public virtual IBase {
public:
  // Releases every waiter; the signal stays set.
  virtual void set() = 0;
  virtual void reset() = 0;
  virtual bool isSet() = 0;
  // Waits up to `milliseconds` (-1: without limit); true only when the signal is set.
  virtual bool wait(int64_t milliseconds) = 0;
};

}  // namespace ovra
