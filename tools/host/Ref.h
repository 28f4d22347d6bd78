#pragma once

// One reference to an interface of the plug-in, released when it goes: the reference
// host's and the plug-in tests' (they use the plug-in through its interfaces alone, as a
// host does).
//
//   host::Ref<IHVFAudioStream> stream;
//   check(source->OpenStream(uri, stream.out()), "OpenStream");
namespace host {

template <class T>
class Ref {
public:
  Ref() = default;
  explicit Ref(T* pointer) : pointer(pointer) {}
  ~Ref() { reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : pointer(other.detach()) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      reset();
      pointer = other.detach();
    }
    return *this;
  }

  // For an out-parameter: drops the reference held first, if any.
  T** out() {
    reset();
    return &pointer;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }
  T* get() const { return pointer; }
  T* operator->() const { return pointer; }
  explicit operator bool() const { return pointer != nullptr; }
  // Hands the reference to the caller.
  T* detach() {
    T* result = pointer;
    pointer = nullptr;
    return result;
  }
  void reset() {
    if (pointer) pointer->Release();
    pointer = nullptr;
  }

private:
  T* pointer = nullptr;
};

}  // namespace host
