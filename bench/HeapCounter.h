#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Counts the heap allocations that one loaded module makes, for the life of the object,
// by pointing the module's imports of the allocators at counting wrappers: the C
// runtime's malloc family (which the module's own operator new calls as well), COM's task
// allocator and the Win32 heap functions, whichever of them it imports. Each call that
// asks for memory counts once (a realloc too). One counter at a time.
//
//   HeapCounter counter(GetModuleHandleW(L"qbvnFLAC.dll"));
//   uint64_t before = counter.allocations();
class HeapCounter {
public:
  // Throws std::runtime_error when the module imports none of the allocators or one of
  // its import slots cannot be written.
  explicit HeapCounter(HMODULE module);
  ~HeapCounter();
  HeapCounter(const HeapCounter&) = delete;
  HeapCounter& operator=(const HeapCounter&) = delete;

  uint64_t allocations() const;
  uint64_t bytes() const;
  // The imports it replaced, as "msvcrt.dll!malloc, ...".
  std::string patchedImports() const;

private:
  struct Patch {
    void** slot;
    void* original;
    std::string name;
  };
  std::vector<Patch> patches;
};

}  // namespace bench
