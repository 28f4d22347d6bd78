#pragma once

#include "core/object/IBase.h"
#include "core/object/PFrail.h"

namespace ovra {

// A function of one pointer argument with that argument, and the object it belongs to.
// When `object` holds a reference, whoever keeps the callback keeps the object alive.
//
//   Callback body;
//   body.function = &Worker::run;  // static void run(void* self)
//   body.argument = worker;
//   body();                        // Worker::run(worker)
struct Callback {
  PFrail<IBase> object;
  void (*function)(void* argument) = nullptr;
  void* argument = nullptr;

  void operator()() const { function(argument); }
};

}  // namespace ovra
