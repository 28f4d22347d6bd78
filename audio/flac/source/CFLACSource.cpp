#include "audio/flac/source/CFLACSource.h"

#include <FLAC/format.h>
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "audio/CAudioChunk.h"
#include "audio/common/CTVXEOFError.h"
#include "audio/common/CTVXError.h"
#include "audio/common/ILogManager.h"
#include "core/errors/CException.h"
#include "core/memory/IMemoryManager.h"
#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "streams/IStreamManager.h"
#include "streams/uri/CURI.h"
#include "text/CStringFormat.h"

namespace tvx2::flac {

using common::ILogManager;
using ovra::P;
using ovra::String;

namespace {

FLAC__StreamDecoder* flacOf(void* decoder) {
  return static_cast<FLAC__StreamDecoder*>(decoder);
}

// The names of libFLAC's error statuses, by their number.
const char* errorStatusName(int32_t status) {
  switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
      return "FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC";
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
      return "FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER";
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
      return "FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH";
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
      return "FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM";
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA:
      return "FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA";
    default: return "Unknown Error";
  }
}

// Whole bytes for a sample of this many bits.
int32_t bytesForBits(uint32_t bits) {
  return static_cast<int32_t>((bits + 7) / 8);
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "2- and 4-byte samples are stored in the machine's order, which PCM's must be");

// One sample of kBytes bytes, little-endian; a 1-byte sample is unsigned around 128.
// Whole 16- and 32-bit stores: the compiler does not merge single bytes into them.
template <int32_t kBytes>
inline void put(unsigned char* at, int32_t value) {
  if constexpr (kBytes == 1) {
    at[0] = static_cast<unsigned char>(value + 128);
  } else if constexpr (kBytes == 2) {
    const uint16_t bits = static_cast<uint16_t>(value);
    std::memcpy(at, &bits, 2);
  } else if constexpr (kBytes == 4) {
    const uint32_t bits = static_cast<uint32_t>(value);
    std::memcpy(at, &bits, 4);
  } else {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int32_t k = 0; k < kBytes; ++k) at[k] = static_cast<unsigned char>(bits >> (8 * k));
  }
}

// One frame interleaved in samples of kBytes bytes, each sample moved left by `left` bits
// and then right by `right` bits (so that it fills its bytes from the top: a 12-bit
// sample becomes the upper 12 bits of 16), the first `kept` channels from libFLAC and
// silence for the channels after them up to `channels`. Stereo at whole bytes, nearly
// every file, takes one pass with no shifts: this loop is most of the source's own time.
template <int32_t kBytes>
void interleave(unsigned char* at, const FLAC__int32* const buffer[], uint32_t kept,
                uint32_t channels, uint32_t samples, uint32_t left, uint32_t right) {
  if (channels == 2 && kept == 2 && left == 0 && right == 0) {
    const FLAC__int32* first = buffer[0];
    const FLAC__int32* second = buffer[1];
    for (uint32_t i = 0; i < samples; ++i, at += 2 * kBytes) {
      put<kBytes>(at, first[i]);
      put<kBytes>(at + kBytes, second[i]);
    }
    return;
  }
  const size_t frameBytes = size_t(channels) * kBytes;
  for (uint32_t c = 0; c < channels; ++c) {
    unsigned char* out = at + size_t(c) * kBytes;
    if (c >= kept) {
      for (uint32_t i = 0; i < samples; ++i, out += frameBytes) put<kBytes>(out, 0);
      continue;
    }
    const FLAC__int32* in = buffer[c];
    for (uint32_t i = 0; i < samples; ++i, out += frameBytes)
      put<kBytes>(out, static_cast<int32_t>(static_cast<uint32_t>(in[i]) << left) >> right);
  }
}

}  // namespace

// libFLAC calls these from its C frames: each catches everything and keeps it for the
// source to raise once libFLAC has returned.
struct CFLACSource::Callbacks {
  static FLAC__StreamDecoderReadStatus readCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                    size_t* bytes, void* client) {
    CFLACSource& source = *static_cast<CFLACSource*>(client);
    const size_t asked = std::min(*bytes, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    *bytes = 0;
    try {
      const int32_t n = source.inputStream->readLax(buffer, static_cast<int32_t>(asked));
      // A read that gives nothing ends the data even when the stream does not say it is
      // at its end: libFLAC would ask again for ever.
      if (n <= 0) return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
      *bytes = static_cast<size_t>(n);
      return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    } catch (const ovra::CException& error) {
      // libFLAC stops here; the failure is raised once the frames decoded before it are
      // handed out.
      try {
        ovra::CStringFormat format{String("CFLACSource: trying to read (%s)")};
        format.doString(error.getDescription());
        source.log(ILogManager::kLogInfo, format.getString());
        ovra::CStringFormat failure{String("CFLACSource - read failed (%s) in %s")};
        failure.doString(error.getDescription());
        failure.doString(source.uri->toASCIIString());
        source.readFailure = failure.getString();
      } catch (...) {
        source.callbackError = std::current_exception();
      }
    } catch (...) {
      source.callbackError = std::current_exception();
    }
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  }

  static FLAC__StreamDecoderWriteStatus writeCallback(const FLAC__StreamDecoder*,
                                                      const FLAC__Frame* frame,
                                                      const FLAC__int32* const buffer[],
                                                      void* client) {
    CFLACSource& source = *static_cast<CFLACSource*>(client);
    try {
      storeFrame(source, frame->header, buffer);
      return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    } catch (...) {
      source.callbackError = std::current_exception();
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
  }

  // Interleaves a frame into a block of its own and queues it.
  static void storeFrame(CFLACSource& source, const FLAC__FrameHeader& header,
                         const FLAC__int32* const buffer[]) {
    // A frame unlike the stream information is damage: its samples are stored in the
    // stream's format all the same, and the error is raised with the next chunk asked for.
    if (header.channels != source.streamChannels ||
        header.bits_per_sample != source.streamBitsPerSample ||
        static_cast<int32_t>(header.sample_rate) != source.sourceSampleRate) {
      source.decoderErrorPending = true;
      source.decoderErrorStatus = FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER;
    }
    if (source.sourceChannels <= 0 || source.sourceBytesPerSample <= 0 ||
        source.sourceBytesPerSample > 4)
      return;

    // The block is sized from the stream's format, which is what the interleaving writes.
    const uint32_t channels = static_cast<uint32_t>(source.sourceChannels);
    const uint32_t kept = std::min(header.channels, channels);
    const uint32_t width = 8 * static_cast<uint32_t>(source.sourceBytesPerSample);
    const uint32_t bits = std::min(header.bits_per_sample, 32u);
    const uint32_t left = bits < width ? width - bits : 0;
    const uint32_t right = bits > width ? bits - width : 0;
    P<ovra::IMemoryBlock> block = source.context->getMemoryManager()->allocate(
        static_cast<int32_t>(header.blocksize * channels * source.sourceBytesPerSample));
    unsigned char* at = block->getData();
    switch (source.sourceBytesPerSample) {
      case 1: interleave<1>(at, buffer, kept, channels, header.blocksize, left, right); break;
      case 2: interleave<2>(at, buffer, kept, channels, header.blocksize, left, right); break;
      case 3: interleave<3>(at, buffer, kept, channels, header.blocksize, left, right); break;
      default: interleave<4>(at, buffer, kept, channels, header.blocksize, left, right); break;
    }
    source.decodedSamples += header.blocksize;
    source.readyFrames.push_back(Frame{block, source.decodedSamples});
  }

  static void metadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                               void* client) {
    CFLACSource& source = *static_cast<CFLACSource*>(client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    source.sourceSampleRate = static_cast<int32_t>(info.sample_rate);
    source.sourceChannels = static_cast<int32_t>(std::min(info.channels, 2u));
    source.sourceBytesPerSample = bytesForBits(info.bits_per_sample);
    source.streamChannels = info.channels;
    source.streamBitsPerSample = info.bits_per_sample;
    const int64_t totalSamples = static_cast<int64_t>(info.total_samples);
    source.totalSamples = std::max<int64_t>(totalSamples, 0);
    if (totalSamples <= 0) {
      try {
        source.log(ILogManager::kLogError,
                   source.withURI("CFLACSource: missing total samples in stream info (%s)"));
      } catch (...) {
        source.callbackError = std::current_exception();
      }
      return;
    }
    if (source.sourceSampleRate > 0)
      source.duration = static_cast<double>(totalSamples) / source.sourceSampleRate;
  }

  static void errorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status,
                            void* client) {
    CFLACSource& source = *static_cast<CFLACSource*>(client);
    source.decoderErrorPending = true;
    source.decoderErrorStatus = static_cast<int32_t>(status);
  }
};

CFLACSource::CFLACSource(audio::ITVXContextAudio* context, const String& name,
                         const ovra::IURI& uri, int32_t sampleRate, int32_t channels,
                         int32_t bytesPerSample)
    : uri(ovra::createURI(uri)),
      context(context),
      requestedSampleRate(sampleRate),
      requestedChannels(channels),
      requestedBytesPerSample(bytesPerSample),
      sourceSampleRate(0),
      sourceChannels(0),
      sourceBytesPerSample(0),
      streamChannels(0),
      streamBitsPerSample(0),
      nextFrame(0),
      name(name),
      duration(-1.0),
      startOffset(0.0),
      totalSamples(0),
      decodedSamples(0),
      decoder(nullptr),
      decoderErrorPending(false),
      decoderErrorStatus(0),
      endTold(false),
      openFlag(false),
      lock(ovra::createMutex()) {}

P<CFLACSource> CFLACSource::create(audio::ITVXContextAudio* context, const String& name,
                                   const ovra::IURI& uri, int32_t sampleRate, int32_t channels,
                                   int32_t bytesPerSample) {
  return P<CFLACSource>::adopt(
      new CFLACSource(context, name, uri, sampleRate, channels, bytesPerSample));
}

CFLACSource::~CFLACSource() {
  if (isOpen()) close();
}

bool CFLACSource::isOpen() const {
  ovra::CMutexLock guard(lock);
  return openFlag;
}

void CFLACSource::open() {
  ovra::CMutexLock guard(lock);
  if (openFlag) return;
  log(ILogManager::kLogInfo, withURI("CFLACSource: trying to open %s"));
  inputStream =
      ovra::getStreamManager()->openSeekableInStream(*uri, ovra::IStreamFactory::kShareRead);

  String failure;
  try {
    failure = startDecoder();
  } catch (...) {
    close();
    throw;
  }
  if (!failure->isEmpty()) {
    close();
    throw common::CTVXError(failure);
  }
  openFlag = true;
}

String CFLACSource::startDecoder() {
  // A decoder that cannot even be made cannot read the metadata either.
  decoder = FLAC__stream_decoder_new();
  if (!decoder) return withURI("CFLACSource::open() - failed to read metadata in %s");
  FLAC__StreamDecoder* flac = flacOf(decoder);
  FLAC__stream_decoder_set_metadata_respond(flac, FLAC__METADATA_TYPE_VORBIS_COMMENT);

  const FLAC__StreamDecoderInitStatus init = FLAC__stream_decoder_init_stream(
      flac, &Callbacks::readCallback, nullptr, nullptr, nullptr, nullptr, &Callbacks::writeCallback,
      &Callbacks::metadataCallback, &Callbacks::errorCallback, this);
  rethrowCallbackError();
  if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    return withURI("CFLACSource::open() - failed to read metadata in %s");
  if (decoderErrorPending) return takeDecoderError();

  const bool read = FLAC__stream_decoder_process_until_end_of_metadata(flac);
  rethrowCallbackError();
  if (!read) return withURI("CFLACSource::open() - failed to read metadata in %s");
  if (!(duration > 0.0)) return withURI("CFLACSource::open() - failed to read duration in %s");
  if (decoderErrorPending) return takeDecoderError();

  // A new converter for each open, since one keeps its time line; none when the file no
  // longer needs one.
  converter = nullptr;
  if (sourceSampleRate != requestedSampleRate || sourceChannels != requestedChannels ||
      sourceBytesPerSample != requestedBytesPerSample)
    converter = samplerateconverter::CSampleRateConverter::create(
        sourceSampleRate, sourceChannels, sourceBytesPerSample, requestedSampleRate,
        requestedChannels, requestedBytesPerSample, context->getMemoryManager(), false);
  return String();
}

void CFLACSource::close() {
  ovra::CMutexLock guard(lock);
  if (decoder) {
    FLAC__stream_decoder_delete(flacOf(decoder));
    decoder = nullptr;
  }
  decoderErrorPending = false;
  callbackError = nullptr;
  readFailure = String();
  endTold = false;
  if (inputStream) {
    // Closing raises nothing: a file that fails to close is let go all the same.
    try {
      if (!inputStream->isClosed()) inputStream->close();
    } catch (...) {
    }
    inputStream = nullptr;
  }
  sourceSampleRate = 0;
  sourceChannels = 0;
  sourceBytesPerSample = 0;
  streamChannels = 0;
  streamBitsPerSample = 0;
  readyFrames.clear();
  nextFrame = 0;
  decodedSamples = 0;
  try {
    log(ILogManager::kLogInfo, withURI("CFLACSource: %s closed"));
  } catch (...) {
  }
  openFlag = false;
}

void CFLACSource::seek(double seconds) {
  P<audio::IAudioChunk> chunk = getNextAudioChunk();
  while (chunk) {
    // A time that cannot be compared (NaN) stops here as well.
    if (!(chunk->getTimestamp() < seconds)) break;
    if (isEOF()) break;
    chunk = getNextAudioChunk();
  }
  checkDecoderError();
}

double CFLACSource::getDuration() const {
  return duration;
}

int32_t CFLACSource::getPriority() const {
  return 100;
}

bool CFLACSource::isEOF() const {
  if (nextFrame < readyFrames.size()) return false;
  // What the converter still holds counts as decoded frames that wait.
  if (decoder && converter && !converter->isDrained()) return false;
  const int32_t state = decoderState();
  if (state < 0) return true;
  if (state < FLAC__STREAM_DECODER_END_OF_STREAM) return false;
  // The end is told only after the errors that came with it.
  return !decoderErrorPending && !endOfDataFailure();
}

void CFLACSource::setStartOffset(double seconds) {
  startOffset = seconds;
}

double CFLACSource::getStartOffset() const {
  return startOffset;
}

P<ovra::IURI> CFLACSource::getURI() const {
  return uri;
}

bool CFLACSource::isValid() const {
  return true;
}

String CFLACSource::getName() const {
  return name;
}

P<ovra::IBase> CFLACSource::getProperties() const {
  return nullptr;
}

void CFLACSource::setProperties(ovra::IBase*) {}

P<audio::IAudioChunk> CFLACSource::getNextAudioChunk() {
  if (isEOF()) throw common::CTVXEOFError(String("CFLACSource::getNextAudioChunk()"));
  P<audio::IAudioChunk> chunk;
  // What the converter had no room for comes before the next frame is decoded, a call's
  // output at a time: memory then holds about one frame, whatever it resamples to.
  if (converter && converter->hasBacklog()) {
    converter->drain(chunk, false);
    if (chunk->getSize() > 0) return chunk;
  }
  while (nextFrame == readyFrames.size()) {
    // An error that came with the end (a stream cut inside a frame) is raised before the
    // end is told.
    checkDecoderError();
    if (decoderState() >= FLAC__STREAM_DECODER_END_OF_STREAM) {
      // At the end the converter lets go of what its filter holds back, before the end,
      // or the error of a stream shorter than it says, is told.
      if (converter && !converter->isDrained()) {
        converter->drain(chunk, true);
        if (!converter->isDrained()) return chunk;
      }
      checkEndOfData();
      return nullptr;
    }
    const bool decoded = FLAC__stream_decoder_process_single(flacOf(decoder));
    rethrowCallbackError();
    if (!decoded) checkDecoderError();
  }

  // The frame leaves the list once it is converted: a conversion that fails leaves it for
  // the next call.
  const Frame& frame = readyFrames[nextFrame];
  if (converter)
    converter->convert(chunk, frame.block->getData(), frame.block->getSize(), -1);
  else
    chunk = audio::CAudioChunk::create(static_cast<double>(frame.endSample) / requestedSampleRate,
                                       frame.block.get());
  // Emptied, the list keeps its room: steady decoding allocates nothing for it.
  if (++nextFrame == readyFrames.size()) {
    readyFrames.clear();
    nextFrame = 0;
  }
  return chunk;
}

int32_t CFLACSource::getSampleRate() const {
  return requestedSampleRate;
}

int32_t CFLACSource::getChannels() const {
  return requestedChannels;
}

int32_t CFLACSource::getBytesPerSample() const {
  return requestedBytesPerSample;
}

int32_t CFLACSource::getChannelLayout() const {
  switch (requestedChannels) {
    case 1: return 4;
    case 2: return 3;
    default: return 0;
  }
}

void CFLACSource::checkDecoderError() {
  if (decoderErrorPending) throw common::CTVXError(takeDecoderError());
}

void CFLACSource::rethrowCallbackError() {
  if (!callbackError) return;
  std::exception_ptr error = callbackError;
  callbackError = nullptr;
  // A callback's error that stopped the decoder is what ended the data.
  if (decoderState() >= FLAC__STREAM_DECODER_END_OF_STREAM) endTold = true;
  std::rethrow_exception(error);
}

bool CFLACSource::endOfDataFailure() const {
  return !endTold && (!readFailure->isEmpty() || decodedSamples < totalSamples);
}

void CFLACSource::checkEndOfData() {
  if (!endOfDataFailure()) return;
  endTold = true;
  if (!readFailure->isEmpty()) {
    const String failure = readFailure;
    readFailure = String();
    throw common::CTVXError(failure);
  }
  // A file cut between frames decodes without an error from libFLAC.
  ovra::CStringFormat format{String("CFLACSource - stream ends after %d of %d samples in %s")};
  format.doInt(decodedSamples, true);
  format.doInt(totalSamples, true);
  format.doString(uri->toASCIIString());
  throw common::CTVXError(format.getString());
}

String CFLACSource::takeDecoderError() {
  decoderErrorPending = false;
  ovra::CStringFormat format{String("CFLACSource - %s (%d) in %s")};
  format.doString(String(errorStatusName(decoderErrorStatus)));
  format.doInt(decoderErrorStatus, true);
  format.doString(uri->toASCIIString());
  return format.getString();
}

String CFLACSource::withURI(const char* message) const {
  ovra::CStringFormat format{String(message)};
  format.doString(uri->toASCIIString());
  return format.getString();
}

void CFLACSource::log(int32_t level, const String& text) const {
  context->getLogManager()->logText(level, text);
}

int32_t CFLACSource::decoderState() const {
  return decoder ? static_cast<int32_t>(FLAC__stream_decoder_get_state(flacOf(decoder))) : -1;
}

}  // namespace tvx2::flac
