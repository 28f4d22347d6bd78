#pragma once

#include <atomic>
#include <cstdint>

namespace ovra {

// An intrusive reference count changed by atomic operations. The count starts at 1 (a
// copy starts at 1 too); when a release brings it to 0 it is set to kDestroyingCount
// and the object deletes itself, so references taken and dropped by its own destructor
// can never bring it to 0 a second time.
class CReferencable {
public:
  static constexpr int32_t kDestroyingCount = -1000000;

  CReferencable() : count(1) {}
  CReferencable(const CReferencable&) : count(1) {}
  // The count belongs to the object, not to its value.
  CReferencable& operator=(const CReferencable&) { return *this; }
  virtual ~CReferencable() {}

  virtual void addRef() const;
  virtual void release() const;
  // Runs the deleting destructor of the whole object.
  virtual void destroy() const;

  // The current count; for diagnostics and tests.
  int32_t getReferenceCount() const { return count.load(std::memory_order_relaxed); }

private:
  mutable std::atomic<int32_t> count;
};

}  // namespace ovra
