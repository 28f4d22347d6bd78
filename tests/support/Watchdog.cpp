#include "tests/support/Watchdog.h"

#include <cstdio>
#include <utility>

namespace testsupport {

Watchdog::Watchdog(std::string step, DWORD milliseconds)
    : step(std::move(step)),
      milliseconds(milliseconds),
      running(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      ended(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread(nullptr) {
  if (running && ended) thread = CreateThread(nullptr, 0, &Watchdog::watch, this, 0, nullptr);
  if (!thread) {
    std::fprintf(stderr, "watchdog: cannot watch %s (Windows error %lu)\n", this->step.c_str(),
                 GetLastError());
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
  }
  WaitForSingleObject(running, INFINITE);
}

Watchdog::~Watchdog() {
  SetEvent(ended);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(ended);
  CloseHandle(running);
}

DWORD WINAPI Watchdog::watch(void* self) {
  Watchdog& dog = *static_cast<Watchdog*>(self);
  SetEvent(dog.running);
  if (WaitForSingleObject(dog.ended, dog.milliseconds) == WAIT_OBJECT_0) return 0;
  std::fprintf(stderr, "watchdog: still %s after %lu ms\n", dog.step.c_str(),
               static_cast<unsigned long>(dog.milliseconds));
  std::fflush(stderr);
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 1);
  return 1;
}

}  // namespace testsupport
