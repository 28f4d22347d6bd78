#pragma once

#include <windows.h>

#include <utility>

namespace ovra::win32 {

// Owns one Win32 handle and closes it when it goes, so that no error path closes a
// handle by hand. The traits name the handle's type, its invalid values and its closer.
//
//   TScopedHandle<FileHandleTraits> file(CreateFileW(...));
//   if (!file) throwLastError(nullptr);
//   ReadFile(file.get(), ...);   // closed on every way out
template <class Traits>
class TScopedHandle {
public:
  using Handle = typename Traits::Handle;

  TScopedHandle() : handle(Traits::invalid()) {}
  explicit TScopedHandle(Handle handle) : handle(handle) {}
  ~TScopedHandle() { reset(); }
  TScopedHandle(TScopedHandle&& other) noexcept : handle(other.release()) {}
  TScopedHandle& operator=(TScopedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  TScopedHandle(const TScopedHandle&) = delete;
  TScopedHandle& operator=(const TScopedHandle&) = delete;

  // Whether a valid handle is held.
  explicit operator bool() const { return Traits::isValid(handle); }
  Handle get() const { return handle; }
  // Gives up the handle without closing it.
  Handle release() { return std::exchange(handle, Traits::invalid()); }
  // Closes the handle held, if valid, and holds `replacement`.
  void reset(Handle replacement = Traits::invalid()) {
    if (Traits::isValid(handle)) Traits::close(handle);
    handle = replacement;
  }

private:
  Handle handle;
};

// A kernel object closed with CloseHandle; both null and INVALID_HANDLE_VALUE mean none,
// since CreateFileW and CreateToolhelp32Snapshot fail with the one and OpenThread and
// CreateEventW with the other.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle invalid() { return INVALID_HANDLE_VALUE; }
  static bool isValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(Handle h) { CloseHandle(h); }
};

// A search of FindFirstFileW, closed with FindClose.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle invalid() { return INVALID_HANDLE_VALUE; }
  static bool isValid(Handle h) { return h != INVALID_HANDLE_VALUE; }
  static void close(Handle h) { FindClose(h); }
};

// An open registry key, closed with RegCloseKey.
struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle invalid() { return nullptr; }
  static bool isValid(Handle h) { return h != nullptr; }
  static void close(Handle h) { RegCloseKey(h); }
};

// Memory the shell hands over (texts, item ID lists), freed with CoTaskMemFree.
template <class T>
struct TaskMemoryTraits {
  using Handle = T*;
  static Handle invalid() { return nullptr; }
  static bool isValid(Handle h) { return h != nullptr; }
  static void close(Handle h) { CoTaskMemFree(h); }
};

using CKernelHandle = TScopedHandle<KernelHandleTraits>;
using CFindHandle = TScopedHandle<FindHandleTraits>;
using CRegistryKey = TScopedHandle<RegistryKeyTraits>;
template <class T>
using TTaskMemory = TScopedHandle<TaskMemoryTraits<T>>;

}  // namespace ovra::win32
