#pragma once

#include <array>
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
// destination channel by a channel converter, resampled plane by plane and put together
// in the destination sample size, interleaved or planar. The resampler's history and the
// count of samples handed out carry from one block to the next, so the chunks form one
// time line, each stamped with the time of its first sample. Nothing is flushed at the
// end: what the filter still holds stays there. One caller at a time; no reset.
//
//   P<CSampleRateConverter> converter =
//       CSampleRateConverter::create(48000, 2, 2, 44100, 2, 2, memory, false);
//   converter->convert(chunk, pcm, bytes, -1);  // chunk: 44,100 Hz stereo 16-bit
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
  // the destination sample size is not 1 to 4 bytes, or when the resampler cannot be
  // opened or fails, and ovra::CInvalidArgError when size is negative or too large for
  // its 16-bit form; a format error leaves the converter as it was.
  void convert(ovra::P<audio::IAudioChunk>& out, const void* data, int32_t size,
               int32_t acmod);

private:
  // One entry per destination channel; fixed arrays, so that a call allocates nothing
  // from the heap for them.
  using Planes = std::array<ovra::P<ovra::IMemoryBlock>, CChannelConverter::kMaxPlanes>;

  // The channel converter for the formats; throws the format errors of convert.
  const CChannelConverter& checkFormats(int32_t acmod) const;
  // The block as signed 16-bit samples, from a source sample size of 1 to 4 bytes: the
  // data itself when it is 16-bit already (and aligned for it), else a block of the
  // memory manager's, which `converted` then holds.
  const int16_t* convertToShort(const void* data, int32_t size,
                                ovra::P<ovra::IMemoryBlock>& converted) const;
  // One 16-bit plane per destination channel: the samples carried from the last call,
  // then the block's frames as the converter spreads them.
  Planes prepareChannels(const void* data, int32_t size, const CChannelConverter& converter);
  // One resampler per plane, or none and a CError.
  void openResamplers();
  // The result block of n samples of every output plane.
  ovra::P<ovra::IMemoryBlock> assemble(const Planes& outputs, int32_t n) const;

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
  // The planes of the last call and how many of their bytes the resampler took; null
  // and 0 before the first call that resampled.
  Planes lastPlanes;
  std::array<int32_t, CChannelConverter::kMaxPlanes> consumedBytes;
  // One per destination channel once the first call has made them, else all null.
  std::array<Resampler*, CChannelConverter::kMaxPlanes> resamplers;
  std::vector<ovra::P<CChannelConverter>> channelConverters;
};

}  // namespace tvx2::samplerateconverter
