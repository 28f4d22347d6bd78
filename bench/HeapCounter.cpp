#include "bench/HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <stdexcept>

namespace bench {

namespace {

std::atomic<uint64_t> allocationCount{0};
std::atomic<uint64_t> allocatedBytes{0};
std::atomic<bool> counting{false};

void counted(size_t bytes) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

// The module's original entries, which the wrappers call on.
using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using AlignedMallocFn = void*(__cdecl*)(size_t, size_t);
using AlignedReallocFn = void*(__cdecl*)(void*, size_t, size_t);
using StrdupFn = char*(__cdecl*)(const char*);
using WcsdupFn = wchar_t*(__cdecl*)(const wchar_t*);
using CoTaskMemAllocFn = LPVOID(WINAPI*)(SIZE_T);
using CoTaskMemReallocFn = LPVOID(WINAPI*)(LPVOID, SIZE_T);
using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);
using LocalAllocFn = HLOCAL(WINAPI*)(UINT, SIZE_T);
using GlobalAllocFn = HGLOBAL(WINAPI*)(UINT, SIZE_T);

MallocFn originalMalloc;
CallocFn originalCalloc;
ReallocFn originalRealloc;
AlignedMallocFn originalAlignedMalloc;
AlignedReallocFn originalAlignedRealloc;
StrdupFn originalStrdup;
WcsdupFn originalWcsdup;
CoTaskMemAllocFn originalCoTaskMemAlloc;
CoTaskMemReallocFn originalCoTaskMemRealloc;
HeapAllocFn originalHeapAlloc;
HeapReAllocFn originalHeapReAlloc;
LocalAllocFn originalLocalAlloc;
GlobalAllocFn originalGlobalAlloc;

void* __cdecl countMalloc(size_t n) {
  counted(n);
  return originalMalloc(n);
}
void* __cdecl countCalloc(size_t count, size_t size) {
  counted(count * size);
  return originalCalloc(count, size);
}
void* __cdecl countRealloc(void* p, size_t n) {
  counted(n);
  return originalRealloc(p, n);
}
void* __cdecl countAlignedMalloc(size_t n, size_t alignment) {
  counted(n);
  return originalAlignedMalloc(n, alignment);
}
void* __cdecl countAlignedRealloc(void* p, size_t n, size_t alignment) {
  counted(n);
  return originalAlignedRealloc(p, n, alignment);
}
char* __cdecl countStrdup(const char* text) {
  counted(text ? std::strlen(text) + 1 : 0);
  return originalStrdup(text);
}
wchar_t* __cdecl countWcsdup(const wchar_t* text) {
  counted(text ? (std::wcslen(text) + 1) * sizeof(wchar_t) : 0);
  return originalWcsdup(text);
}
LPVOID WINAPI countCoTaskMemAlloc(SIZE_T n) {
  counted(n);
  return originalCoTaskMemAlloc(n);
}
LPVOID WINAPI countCoTaskMemRealloc(LPVOID p, SIZE_T n) {
  counted(n);
  return originalCoTaskMemRealloc(p, n);
}
LPVOID WINAPI countHeapAlloc(HANDLE heap, DWORD flags, SIZE_T n) {
  counted(n);
  return originalHeapAlloc(heap, flags, n);
}
LPVOID WINAPI countHeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T n) {
  counted(n);
  return originalHeapReAlloc(heap, flags, p, n);
}
HLOCAL WINAPI countLocalAlloc(UINT flags, SIZE_T n) {
  counted(n);
  return originalLocalAlloc(flags, n);
}
HGLOBAL WINAPI countGlobalAlloc(UINT flags, SIZE_T n) {
  counted(n);
  return originalGlobalAlloc(flags, n);
}

struct Wrapper {
  const char* dll;
  const char* function;
  void* replacement;
  void** original;
};

template <class F>
Wrapper wrap(const char* dll, const char* function, F replacement, F* original) {
  return Wrapper{dll, function, reinterpret_cast<void*>(replacement),
                 reinterpret_cast<void**>(original)};
}

const IMAGE_DATA_DIRECTORY& importDirectory(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
}

template <class T>
T* at(HMODULE module, DWORD offset) {
  return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(module) + offset);
}

// The module's import slot of `function` from `dll`, or null.
void** importSlot(HMODULE module, const char* dll, const char* function) {
  const DWORD imports = importDirectory(module).VirtualAddress;
  if (imports == 0) return nullptr;
  for (auto* d = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports); d->Name != 0; ++d) {
    if (_stricmp(at<char>(module, d->Name), dll) != 0) continue;
    const auto* names = at<IMAGE_THUNK_DATA>(module, d->OriginalFirstThunk);
    auto* addresses = at<IMAGE_THUNK_DATA>(module, d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, DWORD(names->u1.AddressOfData));
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&addresses->u1.Function);
    }
  }
  return nullptr;
}

void* exchange(void** slot, void* value) {
  DWORD protection = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection))
    throw std::runtime_error("cannot write an import slot");
  void* old = *slot;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return old;
}

}  // namespace

HeapCounter::HeapCounter(HMODULE module) {
  if (counting.exchange(true)) throw std::runtime_error("one heap counter at a time");
  const Wrapper wrappers[] = {
      wrap("msvcrt.dll", "malloc", &countMalloc, &originalMalloc),
      wrap("msvcrt.dll", "calloc", &countCalloc, &originalCalloc),
      wrap("msvcrt.dll", "realloc", &countRealloc, &originalRealloc),
      wrap("msvcrt.dll", "_aligned_malloc", &countAlignedMalloc, &originalAlignedMalloc),
      wrap("msvcrt.dll", "_aligned_realloc", &countAlignedRealloc, &originalAlignedRealloc),
      wrap("msvcrt.dll", "_strdup", &countStrdup, &originalStrdup),
      wrap("msvcrt.dll", "_wcsdup", &countWcsdup, &originalWcsdup),
      wrap("ole32.dll", "CoTaskMemAlloc", &countCoTaskMemAlloc, &originalCoTaskMemAlloc),
      wrap("ole32.dll", "CoTaskMemRealloc", &countCoTaskMemRealloc, &originalCoTaskMemRealloc),
      wrap("kernel32.dll", "HeapAlloc", &countHeapAlloc, &originalHeapAlloc),
      wrap("kernel32.dll", "HeapReAlloc", &countHeapReAlloc, &originalHeapReAlloc),
      wrap("kernel32.dll", "LocalAlloc", &countLocalAlloc, &originalLocalAlloc),
      wrap("kernel32.dll", "GlobalAlloc", &countGlobalAlloc, &originalGlobalAlloc),
  };
  try {
    for (const Wrapper& w : wrappers) {
      void** slot = importSlot(module, w.dll, w.function);
      if (!slot) continue;
      // The original is in place before the first call can reach the wrapper.
      *w.original = *slot;
      patches.push_back(
          Patch{slot, exchange(slot, w.replacement), std::string(w.dll) + "!" + w.function});
    }
  } catch (...) {
    for (const Patch& p : patches) exchange(p.slot, p.original);
    counting = false;
    throw;
  }
  if (patches.empty()) {
    counting = false;
    throw std::runtime_error("the module imports none of the allocators");
  }
}

HeapCounter::~HeapCounter() {
  for (const Patch& p : patches) exchange(p.slot, p.original);
  counting = false;
}

uint64_t HeapCounter::allocations() const {
  return allocationCount.load();
}

uint64_t HeapCounter::bytes() const {
  return allocatedBytes.load();
}

std::string HeapCounter::patchedImports() const {
  std::string names;
  for (const Patch& p : patches) names += (names.empty() ? "" : ", ") + p.name;
  return names;
}

}  // namespace bench
