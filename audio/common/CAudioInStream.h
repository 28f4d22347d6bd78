#pragma once

#include <cstdint>
#include <exception>

#include "audio/common/IAudioSource.h"
#include "audio/ITVXContextAudio.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/buffered/CBufferedIOStream.h"
#include "streams/IInStream.h"
#include "streams/IURI.h"

namespace tvx2::common {

// An audio source read as a byte stream: the PCM of its chunks one after another, in the
// source's format, whatever the sizes of the chunks. Chunks are queued by their blocks,
// without a copy, and only as far as a read needs them. It never rewinds: a new start
// needs a new source and a new stream. No lock: one reader at a time.
//
//   P<CAudioInStream> pcm = CAudioInStream::create(context, source.get());
//   int32_t got = pcm->readLax(buffer, 176400);  // fewer only at the end of the audio
class CAudioInStream : public ovra::CObject, public virtual ovra::IInStream {
public:
  // Keeps the source; a source that is not open is opened and closed again, so that it
  // has read its metadata (and its open errors leave the constructor).
  CAudioInStream(audio::ITVXContextAudio* context, IAudioSource* source);
  static ovra::P<CAudioInStream> create(audio::ITVXContextAudio* context, IAudioSource* source);
  ~CAudioInStream() override;
  CAudioInStream(const CAudioInStream&) = delete;
  CAudioInStream& operator=(const CAudioInStream&) = delete;

  // The bytes handed out by reads and skips.
  int64_t getPosition() const override;
  // The length of the whole PCM from the source's duration and format, in whole frames.
  int64_t getSize() const override;
  // True when the source is not open.
  bool isClosed() const override;
  // Closes the source.
  void close() override;
  // The source's URI.
  ovra::P<ovra::IURI> getURI() const override;

  // All three as readLax: fewer bytes than asked are no error.
  int32_t read(void* data, int32_t count) override;
  // Up to `count` bytes, fewer only at the end of the audio (or when the source, not at
  // its end, gives no chunk: logged as an error); a count that is not positive reads
  // nothing. An error of the source (CTVXError, CTVXEOFError, or any other it raises)
  // comes after the audio decoded before it: a read that meets it with bytes queued
  // returns those, and the next read throws it; with nothing queued it throws at once.
  int32_t readLax(void* data, int32_t count) override;
  int32_t readSome(void* data, int32_t count) override;
  // All three as skipLax.
  int32_t skip(int32_t count) override;
  // Reads up to `count` bytes into a scratch block and drops them; the errors of readLax.
  int32_t skipLax(int32_t count) override;
  int32_t skipSome(int32_t count) override;
  // True when no byte is queued, no error of the source waits to be raised and the
  // source is at its end.
  bool isEOF() const override;

private:
  ovra::P<IAudioSource> source;
  ovra::P<ovra::CBufferedIOStream> buffer;
  ovra::P<audio::ITVXContextAudio> context;
  int64_t position;
  // An error of the source met while bytes were queued, raised by the next read.
  std::exception_ptr pendingError;
};

}  // namespace tvx2::common
