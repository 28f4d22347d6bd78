#include "streams/IInStream.h"

#include "streams/CStreamCopyBuffer.h"
#include "streams/ICopyCancel.h"
#include "streams/IOutStream.h"

namespace ovra {

void IInStream::copyTo(IOutStream& out, void* buffer, int32_t bufferSize, ICopyCancel* cancel) {
  CStreamCopyBuffer piece(buffer, bufferSize, this, "IInStream::copyTo");
  while (!isEOF()) {
    if (cancel && cancel->shouldStop()) break;
    const int32_t n = readLax(piece.get(), piece.size());
    out.write(piece.get(), n);
  }
}

}  // namespace ovra
