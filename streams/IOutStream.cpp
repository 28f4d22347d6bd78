#include "streams/IOutStream.h"

#include "core/sync/sleepViaThreadManager.h"
#include "streams/CStreamCopyBuffer.h"
#include "streams/ICopyCancel.h"
#include "streams/IInStream.h"

namespace ovra {

namespace {

// How long copyFrom waits for a source that has nothing yet but has not ended.
constexpr uint32_t kEmptyReadPauseMs = 100;

}  // namespace

void IOutStream::copyFrom(IInStream& in, void* buffer, int32_t bufferSize, ICopyCancel* cancel) {
  CStreamCopyBuffer piece(buffer, bufferSize, this, "IOutStream::copyFrom");
  while (!in.isEOF()) {
    if (cancel && cancel->shouldStop()) break;
    const int32_t n = in.readLax(piece.get(), piece.size());
    if (n > 0) {
      write(piece.get(), n);
    } else {
      sleepViaThreadManager(kEmptyReadPauseMs);
    }
  }
}

}  // namespace ovra
