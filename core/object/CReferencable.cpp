#include "core/object/CReferencable.h"

namespace ovra {

void CReferencable::addRef() const {
  count.fetch_add(1, std::memory_order_relaxed);
}

void CReferencable::release() const {
  // acq_rel: the thread that sees 0 must see every write made before other releases.
  if (count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0) return;
  count.store(kDestroyingCount, std::memory_order_relaxed);
  destroy();
}

void CReferencable::destroy() const {
  delete this;
}

}  // namespace ovra
