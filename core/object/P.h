#pragma once

#include <cstddef>
#include <utility>

namespace ovra {

// An owning pointer to a counted object: a P that is not null holds one reference.
// Makers hand out their new object (count 1) with adopt(), which takes that reference
// over instead of adding one.
//
//   P<IThing> a = CThing::create();  // the maker adopts
//   P<IThing> b = a;                 // count 2
template <class T>
class P {
public:
  constexpr P() noexcept : ptr(nullptr) {}
  constexpr P(std::nullptr_t) noexcept : ptr(nullptr) {}
  explicit P(T* object) : ptr(object) {
    if (ptr) ptr->addRef();
  }
  P(const P& other) : ptr(other.ptr) {
    if (ptr) ptr->addRef();
  }
  template <class U>
  P(const P<U>& other) : ptr(other.get()) {
    if (ptr) ptr->addRef();
  }
  P(P&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
  template <class U>
  P(P<U>&& other)
  noexcept : ptr(other.detach()) {}
  ~P() { reset(); }

  // Takes over the reference the caller holds (a maker's initial count).
  static P adopt(T* object) noexcept {
    P result;
    result.ptr = object;
    return result;
  }

  // The new object gains its reference before the old one loses its own, so assigning
  // a pointer to the object it already holds never destroys that object.
  P& operator=(const P& other) {
    T* old = ptr;
    if (other.ptr) other.ptr->addRef();
    ptr = other.ptr;
    if (old) old->release();
    return *this;
  }
  template <class U>
  P& operator=(const P<U>& other) {
    return *this = P(other);
  }
  P& operator=(P&& other) noexcept {
    if (this != &other) {
      T* old = ptr;
      ptr = other.ptr;
      other.ptr = nullptr;
      if (old) old->release();
    }
    return *this;
  }
  P& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() {
    T* old = ptr;
    ptr = nullptr;
    if (old) old->release();
  }

  // Hands the reference to the caller and leaves this pointer null.
  T* detach() noexcept {
    T* result = ptr;
    ptr = nullptr;
    return result;
  }

  T* get() const noexcept { return ptr; }
  T* operator->() const noexcept { return ptr; }
  T& operator*() const noexcept { return *ptr; }
  explicit operator bool() const noexcept { return ptr != nullptr; }

private:
  T* ptr;
};

template <class T, class U>
bool operator==(const P<T>& a, const P<U>& b) {
  return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const P<T>& a, const P<U>& b) {
  return a.get() != b.get();
}
template <class T>
bool operator==(const P<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
template <class T>
bool operator!=(const P<T>& a, std::nullptr_t) {
  return a.get() != nullptr;
}

// A counted pointer to an object that its holder reads but does not change; the
// constant collections hold their elements this way.
template <class T>
class PC {
public:
  constexpr PC() noexcept : ptr(nullptr) {}
  constexpr PC(std::nullptr_t) noexcept : ptr(nullptr) {}
  explicit PC(const T* object) : ptr(object) {
    if (ptr) ptr->addRef();
  }
  PC(const PC& other) : ptr(other.ptr) {
    if (ptr) ptr->addRef();
  }
  template <class U>
  PC(const PC<U>& other) : ptr(other.get()) {
    if (ptr) ptr->addRef();
  }
  template <class U>
  PC(const P<U>& other) : ptr(other.get()) {
    if (ptr) ptr->addRef();
  }
  PC(PC&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
  template <class U>
  PC(P<U>&& other)
  noexcept : ptr(other.detach()) {}
  ~PC() { reset(); }

  static PC adopt(const T* object) noexcept {
    PC result;
    result.ptr = object;
    return result;
  }

  PC& operator=(const PC& other) {
    const T* old = ptr;
    if (other.ptr) other.ptr->addRef();
    ptr = other.ptr;
    if (old) old->release();
    return *this;
  }
  PC& operator=(PC&& other) noexcept {
    if (this != &other) {
      const T* old = ptr;
      ptr = other.ptr;
      other.ptr = nullptr;
      if (old) old->release();
    }
    return *this;
  }
  PC& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() {
    const T* old = ptr;
    ptr = nullptr;
    if (old) old->release();
  }

  const T* get() const noexcept { return ptr; }
  const T* operator->() const noexcept { return ptr; }
  const T& operator*() const noexcept { return *ptr; }
  explicit operator bool() const noexcept { return ptr != nullptr; }

private:
  const T* ptr;
};

template <class T, class U>
bool operator==(const PC<T>& a, const PC<U>& b) {
  return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const PC<T>& a, const PC<U>& b) {
  return a.get() != b.get();
}

}  // namespace ovra
