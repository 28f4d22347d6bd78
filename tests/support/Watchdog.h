#pragma once

#include <windows.h>

#include <string>

// Turns a hang into a failure: while it lives, a thread of its own waits; should the
// scope not end within the time, it prints the step that did not end and ends the
// program at once (TerminateProcess, which needs no lock that the hung step may hold,
// the loader's among them).
//
//   testsupport::Watchdog dog("opening a stream that gives nothing", 60000);
//   source->open();
namespace testsupport {

class Watchdog {
public:
  // Returns once the watching thread runs, so that a step that takes the loader lock
  // next cannot keep that thread from starting.
  Watchdog(std::string step, DWORD milliseconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  static DWORD WINAPI watch(void* self);

  std::string step;
  DWORD milliseconds;
  HANDLE running;
  HANDLE ended;
  HANDLE thread;
};

}  // namespace testsupport
