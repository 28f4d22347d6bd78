#pragma once

#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "core/sync/IMutexFactory.h"

namespace ovra {

// The process-wide mutex factory, made on first use (during start-up) and released at
// unload. It is not a registry singleton: the registry itself takes its locks from a
// factory, and this one works before the registry exists and after its teardown.
P<IMutexFactory>& getMutexFactory();

// A new local mutex from the process-wide factory (after its release at unload, from a
// factory made for the call).
P<IMutex> createMutex();

// Sets `member` to a new local mutex, releasing whatever it held.
void initMutex(P<IMutex>& member);

// The process-wide lock: guards the making of the registry and the start of threads.
// Made at start-up (core/StartUpGlobals.cpp), or on the spot by an earlier call.
P<IMutex>& getGlobalMutex();

// The creator of the Windows mutex factory.
P<IMutexFactory> createMutexFactory();

}  // namespace ovra
