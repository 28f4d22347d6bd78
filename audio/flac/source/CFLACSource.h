#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "audio/common/IAudioSource.h"
#include "audio/IAudioChunk.h"
#include "audio/ITVXContextAudio.h"
#include "audio/samplerateconverter/CSampleRateConverter.h"
#include "core/memory/IMemoryBlock.h"
#include "core/object/CObject.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/ISeekableInStream.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace tvx2::flac {

// Decodes one FLAC stream, named by a URI, with libFLAC's stream decoder, and hands out
// its audio as chunks in the format its owner asked for: one chunk per FLAC frame, at
// most two channels kept, converted by a sample-rate converter when the stream's own
// format differs; a frame that resamples to more than one conversion's output comes in
// several chunks, and the end brings what the converter still holds. Each chunk stamps
// the time at its end when no converter is needed, the time of its first sample when
// one is. Opening, closing and isOpen take a lock; decoding takes none: one caller at a
// time drives it.
//
//   P<CFLACSource> source = CFLACSource::create(context, "tvx2_flac", *uri, 44100, 2, 2);
//   source->open();
//   while (P<IAudioChunk> chunk = source->getNextAudioChunk()) play(*chunk);
class CFLACSource : public ovra::CObject, public virtual common::IAudioSource {
public:
  // Keeps the context, the name and a copy of the URI; the source starts closed.
  CFLACSource(audio::ITVXContextAudio* context, const ovra::String& name, const ovra::IURI& uri,
              int32_t sampleRate, int32_t channels, int32_t bytesPerSample);
  static ovra::P<CFLACSource> create(audio::ITVXContextAudio* context, const ovra::String& name,
                                     const ovra::IURI& uri, int32_t sampleRate, int32_t channels,
                                     int32_t bytesPerSample);
  ~CFLACSource() override;
  CFLACSource(const CFLACSource&) = delete;
  CFLACSource& operator=(const CFLACSource&) = delete;

  bool isOpen() const override;
  // Opens the file and reads its metadata up to the first frame; an open source stays as
  // it is. The stream manager's error (CFileNotFoundError) passes unchanged; CTVXError
  // "CFLACSource::open() - failed to read metadata in <uri>" when the stream is not FLAC,
  // "... failed to read duration in <uri>" when it has no total sample count, and
  // "CFLACSource - <status> (<n>) in <uri>" when libFLAC reported an error; an error
  // raised inside libFLAC's callbacks (memory exhausted and the like) passes as it was.
  // On every failure the source is closed.
  void open() override;
  // Deletes the decoder and closes the file; keeps the converter and the duration.
  void close() override;
  // Decodes forward until a chunk ends at or after `seconds` and drops that chunk; an
  // earlier time drops one chunk. Throws what getNextAudioChunk throws.
  void seek(double seconds) override;
  double getDuration() const override;
  // Always 100.
  int32_t getPriority() const override;
  // True when no decoded frame waits, libFLAC can give no more and no error that came
  // with the end waits to be raised (or when there is no decoder).
  bool isEOF() const override;
  void setStartOffset(double seconds) override;
  double getStartOffset() const override;
  ovra::P<ovra::IURI> getURI() const override;
  // Always true.
  bool isValid() const override;
  ovra::String getName() const override;

  // Always null.
  ovra::P<ovra::IBase> getProperties() const override;
  // Does nothing.
  void setProperties(ovra::IBase* properties) override;
  // The next frame as a chunk in the requested format, after what the converter still
  // holds of the frames before it; null at the end of the data. A frame whose conversion
  // fails waits for the next call.
  // Throws CTVXEOFError "CFLACSource::getNextAudioChunk()" when called at the end,
  // CTVXError "CFLACSource - <status> (<n>) in <uri>" once for each error that libFLAC
  // reported (decoding goes on at the next call), the converter's CError, and an error
  // raised inside libFLAC's callbacks as it was. Where the data ends early, after the
  // frames decoded before: CTVXError "CFLACSource - read failed (<error>) in <uri>" once
  // when a read of the file failed, else "CFLACSource - stream ends after <n> of
  // <total> samples in <uri>" once when the stream holds fewer samples than its stream
  // information says; then the end.
  ovra::P<audio::IAudioChunk> getNextAudioChunk() override;
  // The requested format: every chunk is delivered in it.
  int32_t getSampleRate() const override;
  int32_t getChannels() const override;
  int32_t getBytesPerSample() const override;
  // 4 (front centre) for 1 requested channel, 3 (front left and right) for 2, else 0.
  int32_t getChannelLayout() const override;

private:
  // libFLAC's callbacks, defined with libFLAC's types in the source file.
  struct Callbacks;
  friend struct Callbacks;

  // A decoded frame not yet handed out, with the count of samples per channel decoded
  // up to its end.
  struct Frame {
    ovra::P<ovra::IMemoryBlock> block;
    int64_t endSample;
  };

  // Starts the decoder and reads the metadata; the text of the failure, or the empty
  // string when the stream can be decoded. Throws an error raised in the callbacks.
  ovra::String startDecoder();
  // Throws the CTVXError of a pending decoder error and forgets it.
  void checkDecoderError();
  // Throws, once, what a callback caught.
  void rethrowCallbackError();
  // Whether the data, at its end, ended early and that is still to be told.
  bool endOfDataFailure() const;
  // At the decoder's end: throws, once, the CTVXError of a failed read or of a stream
  // shorter than its stream information says.
  void checkEndOfData();
  // The text of a pending decoder error; clears it.
  ovra::String takeDecoderError();
  // The message with the URI's text in place of its "%s".
  ovra::String withURI(const char* message) const;
  void log(int32_t level, const ovra::String& text) const;
  // libFLAC's decoder state, or -1 without a decoder.
  int32_t decoderState() const;

  ovra::P<ovra::IURI> uri;
  ovra::P<ovra::ISeekableInStream> inputStream;
  ovra::P<audio::ITVXContextAudio> context;
  int32_t requestedSampleRate;
  int32_t requestedChannels;
  int32_t requestedBytesPerSample;
  // The stream's format as delivered before conversion: at most 2 channels, whole bytes
  // per sample; 0 while closed.
  int32_t sourceSampleRate;
  int32_t sourceChannels;
  int32_t sourceBytesPerSample;
  // The stream information's own channel count and bits per sample, which every frame
  // must match.
  uint32_t streamChannels;
  uint32_t streamBitsPerSample;
  // Frames written by libFLAC and not yet handed out, from readyFrames[nextFrame] on:
  // one call can write several (silence for a gap, then the frame after it).
  std::vector<Frame> readyFrames;
  size_t nextFrame;
  ovra::String name;
  ovra::P<samplerateconverter::CSampleRateConverter> converter;
  double duration;
  double startOffset;
  // The samples per channel that the stream information announces; 0 while unknown.
  int64_t totalSamples;
  int64_t decodedSamples;
  // libFLAC's FLAC__StreamDecoder, whose header stays in the source file; null while
  // closed.
  void* decoder;
  bool decoderErrorPending;
  int32_t decoderErrorStatus;
  // What a callback caught, to be raised once libFLAC has returned: nothing may unwind
  // through its C frames.
  std::exception_ptr callbackError;
  // The error of a read that failed, raised once the frames before it are handed out;
  // empty while there is none.
  ovra::String readFailure;
  // The end of the data was met and what ended it, if anything, was raised.
  bool endTold;
  bool openFlag;
  ovra::P<ovra::IMutex> lock;
};

}  // namespace tvx2::flac
