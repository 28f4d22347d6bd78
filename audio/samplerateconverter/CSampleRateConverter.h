#pragma once

#include <cstdint>
#include <vector>

#include "audio/IAudioChunk.h"
#include "audio/samplerateconverter/CChannelConverter.h"
#include "core/memory/IMemoryBlock.h"
#include "core/memory/IMemoryManager.h"
#include "core/object/CObject.h"
#include "core/object/P.h"

namespace tvx2::samplerateconverter {

struct Resampler;

// Turns blocks of interleaved PCM of one format (rate, channels, bytes per sample) into
// audio chunks of another: each block is brought to 16 bits, spread over one plane per
// destination channel by a channel converter (the block goes as it is when the channel
// counts are equal, since those converters copy every channel), resampled over all
// channels at once and put together in the destination sample size, interleaved or
// planar. The resampler's history and the count of samples handed out carry from one
// block to the next, so the chunks form one time line, each stamped with the time of its
// first sample. One call hands out at most 96,000 samples per channel; what did not fit
// waits in the converter (hasBacklog) and comes out with drain, and at the end of the
// input drain(true) lets go of what the filter still holds. One caller at a time; no
// reset.
//
//   P<CSampleRateConverter> converter =
//       CSampleRateConverter::create(48000, 2, 2, 44100, 2, 2, memory, false);
//   converter->convert(chunk, pcm, bytes, -1);  // chunk: 44,100 Hz stereo 16-bit
//   while (converter->hasBacklog()) converter->drain(chunk, false);
class CSampleRateConverter : public ovra::CObject {
public:
  // Takes the formats as given (they are checked by convert) and the memory manager every
  // buffer comes from; a null one is replaced by a manager of the converter's own.
  CSampleRateConverter(int32_t srcRate, int32_t srcChannels, int32_t srcBytesPerSample,
                       int32_t dstRate, int32_t dstChannels, int32_t dstBytesPerSample,
                       ovra::P<ovra::IMemoryManager> memoryManager, bool planar);
  static ovra::P<CSampleRateConverter> create(int32_t srcRate, int32_t srcChannels,
                                              int32_t srcBytesPerSample, int32_t dstRate,
                                              int32_t dstChannels, int32_t dstBytesPerSample,
                                              ovra::P<ovra::IMemoryManager> memoryManager,
                                              bool planar);
  ~CSampleRateConverter() override;
  CSampleRateConverter(const CSampleRateConverter&) = delete;
  CSampleRateConverter& operator=(const CSampleRateConverter&) = delete;

  // Converts `size` bytes at `data` (null or 0 bytes: one second of silence at the source
  // format) and hands out a new chunk of what the resampler gave; bytes past the last
  // whole frame are ignored. `acmod` picks among channel converters of the same channel
  // counts, -1 for the default. A first call with less than one frame changes nothing
  // and hands out an empty chunk stamped 0. Throws ovra::CError when the source sample
  // size is not 1 to 4 bytes, when no channel converter serves the channel counts, when
  // a rate is not positive (or one second of the source does not fit in a block), when
  // the destination sample size is not 1 to 4 bytes, when the resampler cannot be opened
  // or has failed, or after drain(true), and ovra::CInvalidArgError when size is
  // negative or too large for its 16-bit form. Every failure but the resampler's own
  // leaves the converter as it was, so that the same block can be given again.
  void convert(ovra::P<audio::IAudioChunk>& out, const void* data, int32_t size, int32_t acmod);

  // True when the last call filled its 96,000 samples per channel: more output may wait,
  // which drain hands out without new input.
  bool hasBacklog() const;
  // Hands out a new chunk of what the resampler holds, at most one call's output, from no
  // new input; with `end`, the input has ended: the filter lets go of the samples it
  // holds back, and later calls go on with the rest (convert then refuses more input).
  // An empty chunk when nothing is left. Throws ovra::CError when the resampler has
  // failed, now or before; a converter that never resampled hands out an empty chunk.
  void drain(ovra::P<audio::IAudioChunk>& out, bool end);
  // True once drain(true) has handed out an empty chunk: nothing is left.
  bool isDrained() const;

private:
  // The channel converter for the formats; throws the format errors of convert. The
  // formats are fixed: they are checked again only for another acmod.
  const CChannelConverter& checkFormats(int32_t acmod);
  // The block as signed 16-bit samples, from a source sample size of 1 to 4 bytes: the
  // data itself when it is 16-bit already (and aligned for it), else a block of the
  // memory manager's, which `converted` then holds.
  const int16_t* convertToShort(const void* data, int32_t size,
                                ovra::P<ovra::IMemoryBlock>& converted) const;
  // Opens the resampler, or throws a CError.
  void openResampler();
  // Resamples `frames` frames of input (or flushes, with `flush`) into a new chunk.
  void emit(ovra::P<audio::IAudioChunk>& out, const int16_t* const input[], int32_t frames,
            bool flush);

  ovra::P<ovra::IMemoryManager> memoryManager;
  int32_t srcRate;
  int32_t srcChannels;
  int32_t srcBytesPerSample;
  int32_t dstRate;
  int32_t dstChannels;
  int32_t dstBytesPerSample;
  bool planar;
  // Output samples per channel handed out so far; wraps at 2^32.
  uint32_t emittedSamples;
  // Made by the first call that resamples.
  Resampler* resampler;
  // The last call filled its room; drain(true) was called; it then gave nothing; the
  // resampler failed, after which its state is unknown and nothing more comes out.
  bool backlog;
  bool ended;
  bool drained;
  bool failed;
  std::vector<ovra::P<CChannelConverter>> channelConverters;
  // The converter that the last format check chose, and for which acmod; null before.
  const CChannelConverter* chosen;
  int32_t chosenAcmod;
};

}  // namespace tvx2::samplerateconverter
