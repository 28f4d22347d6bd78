#include "streams/manager/OpenStream.h"

#include "core/registry/Services.h"
#include "streams/IStreamManager.h"

namespace ovra {

P<IInStream> openInStream(const IURI& uri, int32_t share) {
  return getStreamManager()->openInStream(uri, share);
}

P<IOutStream> openOutStream(const IURI& uri, int32_t share, int32_t creation, bool deleteOnClose) {
  return getStreamManager()->openOutStream(uri, share, creation, deleteOnClose);
}

}  // namespace ovra
