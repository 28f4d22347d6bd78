#include "win32/filesystem/copyStream.h"

#include <vector>

#include "core/object/P.h"
#include "win32/filesystem/IProgressListener.h"

namespace ovra {

namespace {

constexpr int32_t kDefaultBufferSize = 65536;

}  // namespace

bool copyStream(IInStream& input, IOutStream& output, IProgressListener* progress,
                int32_t bufferSize) {
  const P<IInStream> heldInput(&input);
  const P<IOutStream> heldOutput(&output);
  const P<IProgressListener> heldProgress(progress);
  if (bufferSize <= 0) bufferSize = kDefaultBufferSize;
  std::vector<char> buffer(static_cast<size_t>(bufferSize));
  const int64_t total = input.getSize();
  while (!input.isEOF()) {
    const int32_t count = input.readLax(buffer.data(), bufferSize);
    if (progress && !progress->onProgress(input.getPosition(), total)) return false;
    if (count > 0) output.write(buffer.data(), count);
  }
  return true;
}

}  // namespace ovra
