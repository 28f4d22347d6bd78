#pragma once

#include <cstdint>

#include "core/object/P.h"
#include "streams/IInStream.h"
#include "streams/IOutStream.h"
#include "streams/IStreamFactory.h"
#include "streams/IURI.h"

// Opening a stream through the global stream manager (getStreamManager()), for callers
// that need nothing else of it. The parameters are those of IStreamFactory.
//
//   P<IInStream> in = openInStream(*nativePathToURI(String(L"C:\\a.txt")),
//                                  IStreamFactory::kShareRead);
//   P<IOutStream> out = openOutStream(*uri, IStreamFactory::kShareNone,
//                                     IStreamFactory::kCreateAlways, false);  // created or emptied

namespace ovra {

// IStreamFactory::openInStream of the global manager: throws CFileNotFoundError when no
// factory serves the URI, and the error of the factory that serves it when it cannot open
// it (the disk streams: CFileNotFoundError, CFileAccessDeniedError, CInvalidArgError,
// CError).
P<IInStream> openInStream(const IURI& uri, int32_t share);

// IStreamFactory::openOutStream of the global manager; the errors as for openInStream.
P<IOutStream> openOutStream(const IURI& uri, int32_t share, int32_t creation, bool deleteOnClose);

}  // namespace ovra
