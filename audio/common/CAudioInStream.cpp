#include "audio/common/CAudioInStream.h"

#include "audio/common/ILogManager.h"
#include "audio/IAudioChunk.h"
#include "core/memory/IMemoryBlock.h"
#include "core/memory/IMemoryManager.h"
#include "text/CStringFormat.h"
#include "text/String.h"

namespace tvx2::common {

using ovra::P;

CAudioInStream::CAudioInStream(audio::ITVXContextAudio* context, IAudioSource* source)
    : source(source), position(0) {
  if (!this->source->isOpen()) {
    this->source->open();
    this->source->close();
  }
  this->context = P<audio::ITVXContextAudio>(context);
  buffer = ovra::CBufferedIOStream::create();
}

P<CAudioInStream> CAudioInStream::create(audio::ITVXContextAudio* context, IAudioSource* source) {
  return P<CAudioInStream>::adopt(new CAudioInStream(context, source));
}

CAudioInStream::~CAudioInStream() {
  if (source->isOpen()) source->close();
}

int64_t CAudioInStream::getPosition() const {
  return position;
}

int64_t CAudioInStream::getSize() const {
  const int32_t frameSize = source->getChannels() * source->getBytesPerSample();
  const int64_t bytes = static_cast<int64_t>(source->getDuration() * source->getSampleRate() *
                                             source->getBytesPerSample() * source->getChannels());
  // A source without a sample size has no whole frames to round to.
  if (frameSize <= 0) return bytes;
  return bytes - bytes % frameSize;
}

bool CAudioInStream::isClosed() const {
  return !source->isOpen();
}

void CAudioInStream::close() {
  source->close();
}

P<ovra::IURI> CAudioInStream::getURI() const {
  return source->getURI();
}

int32_t CAudioInStream::read(void* data, int32_t count) {
  return readLax(data, count);
}

int32_t CAudioInStream::readLax(void* data, int32_t count) {
  if (pendingError) {
    std::exception_ptr error = pendingError;
    pendingError = nullptr;
    std::rethrow_exception(error);
  }
  while (buffer->getSize() < static_cast<int64_t>(count) && !source->isEOF()) {
    P<audio::IAudioChunk> chunk;
    try {
      chunk = source->getNextAudioChunk();
    } catch (...) {
      // The audio decoded before the error is handed out first, so that a caller who
      // stops at the first failure has all of it.
      if (buffer->getSize() == 0) throw;
      pendingError = std::current_exception();
      break;
    }
    if (chunk) {
      buffer->appendBlock(chunk->getMemoryBlock());
    } else if (!source->isEOF()) {
      ovra::CStringFormat format{ovra::String(
          "tvx2::CAudioInStream: error in 'readLax'. Source returned NULL for getAudioChunk "
          "(%s)")};
      format.doString(source->getURI()->toASCIIString());
      context->getLogManager()->logText(ILogManager::kLogError, format.getString());
      break;
    }
  }
  const int32_t n = buffer->readLax(data, count);
  position += n;
  return n;
}

int32_t CAudioInStream::readSome(void* data, int32_t count) {
  return readLax(data, count);
}

int32_t CAudioInStream::skip(int32_t count) {
  return skipLax(count);
}

int32_t CAudioInStream::skipLax(int32_t count) {
  // Nothing to pass over, and no block to borrow for it.
  if (count <= 0) return 0;
  P<ovra::IMemoryBlock> scratch = context->getMemoryManager()->allocate(count);
  return readLax(scratch->getData(), count);
}

int32_t CAudioInStream::skipSome(int32_t count) {
  return skipLax(count);
}

bool CAudioInStream::isEOF() const {
  return buffer->getSize() == 0 && !pendingError && source->isEOF();
}

}  // namespace tvx2::common
