// A DLL with a registry of its own, so that each load starts with every service still
// missing: the services test races threads for their first use in it.
#include <atomic>
#include <thread>
#include <vector>

#include "tests/core/registry/ServiceAccessors.h"

namespace {

int races = 0;

}  // namespace

extern "C" __declspec(dllexport) int probeAccessorCount() {
  return static_cast<int>(ovra::accessors().size());
}

// Starts `threadCount` threads that ask every accessor at once, each in another order,
// and writes what thread t got from accessor k to seen[t * count + k]. Answers how many
// races this load of the library has run, this one included.
extern "C" __declspec(dllexport) int probeRace(int threadCount, ovra::Kept* seen) {
  const auto& all = ovra::accessors();
  const size_t count = all.size();
  const size_t threads = static_cast<size_t>(threadCount);
  std::atomic<size_t> ready{0};
  std::vector<std::thread> running;
  for (size_t t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      ++ready;
      while (ready.load() < threads) std::this_thread::yield();
      // Each thread asks in another order, so that creators run under contention.
      for (size_t i = 0; i < count; ++i) {
        const size_t k = (i + t) % count;
        seen[t * count + k] = all[k]();
      }
    });
  }
  for (std::thread& thread : running) thread.join();
  return ++races;
}
