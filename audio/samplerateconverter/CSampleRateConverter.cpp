#include "audio/samplerateconverter/CSampleRateConverter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "audio/CAudioChunk.h"
#include "audio/samplerateconverter/ChannelConverters.h"
#include "audio/samplerateconverter/Resampler.h"
#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryManager.h"
#include "text/CStringFormat.h"
#include "text/String.h"

namespace tvx2::samplerateconverter {

using ovra::IMemoryBlock;
using ovra::P;
using ovra::String;

namespace {

// The resampler's settings: a 16-tap filter, 2^10 phases, no interpolation between
// phases, the corner at the Nyquist frequency.
constexpr int32_t kFilterLength = 16;
constexpr int32_t kLog2PhaseCount = 10;
constexpr double kCutoff = 1.0;

// The most samples per plane one call hands out; the resampler keeps the rest.
constexpr int32_t kOutputSamples = 96000;

// More input frames than the end of the input adds to what the resampler holds: it
// mirrors half its filter, a few hundred frames at most at any rate.
constexpr int32_t kFlushFrames = 1024;

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

ovra::CError error(const char* text, std::initializer_list<int32_t> values) {
  ovra::CStringFormat format{String(text)};
  for (const int32_t value : values) format.doInt(value, true);
  return ovra::CError(format.getString(), String(String::Null()));
}

int16_t* samplesOf(IMemoryBlock& block) {
  return reinterpret_cast<int16_t*>(block.getData());
}

// A 16-bit sample in a destination sample of kBytes bytes: one byte is unsigned and
// scaled to 0..254; wider samples carry it in their upper two bytes, the lower ones 0.
template <int32_t kBytes>
inline void store(unsigned char* at, int16_t value) {
  if constexpr (kBytes == 1) {
    *at = static_cast<unsigned char>(static_cast<int32_t>((value / 65535.0 + 0.5) * 255.0));
  } else if constexpr (kBytes == 2) {
    // One 16-bit store: the compiler does not merge the two bytes into it.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "PCM is little-endian");
    std::memcpy(at, &value, 2);
  } else {
    const uint16_t bits = static_cast<uint16_t>(value);
    for (int32_t k = 0; k < kBytes - 2; ++k) at[k] = 0;
    at[kBytes - 2] = static_cast<unsigned char>(bits & 0xFF);
    at[kBytes - 1] = static_cast<unsigned char>(bits >> 8);
  }
}

// n frames of interleaved 16-bit samples in the destination layout: interleaved, or the
// channels one after the other.
template <int32_t kBytes>
void place(bool planar, unsigned char* at, const int16_t* samples, int32_t channels, int32_t n) {
  if (!planar) {
    for (int32_t i = 0; i < n * channels; ++i, at += kBytes) store<kBytes>(at, samples[i]);
    return;
  }
  for (int32_t c = 0; c < channels; ++c)
    for (int32_t s = 0; s < n; ++s, at += kBytes) store<kBytes>(at, samples[s * channels + c]);
}

}  // namespace

CSampleRateConverter::CSampleRateConverter(int32_t srcRate, int32_t srcChannels,
                                           int32_t srcBytesPerSample, int32_t dstRate,
                                           int32_t dstChannels, int32_t dstBytesPerSample,
                                           P<ovra::IMemoryManager> memoryManager, bool planar)
    : memoryManager(memoryManager ? memoryManager
                                  : P<ovra::IMemoryManager>(ovra::CMemoryManager::create())),
      srcRate(srcRate),
      srcChannels(srcChannels),
      srcBytesPerSample(srcBytesPerSample),
      dstRate(dstRate),
      dstChannels(dstChannels),
      dstBytesPerSample(dstBytesPerSample),
      planar(planar),
      emittedSamples(0),
      resampler(nullptr),
      backlog(false),
      ended(false),
      drained(false),
      failed(false),
      channelConverters(createChannelConverters()),
      chosen(nullptr),
      chosenAcmod(0) {}

P<CSampleRateConverter> CSampleRateConverter::create(int32_t srcRate, int32_t srcChannels,
                                                     int32_t srcBytesPerSample, int32_t dstRate,
                                                     int32_t dstChannels, int32_t dstBytesPerSample,
                                                     P<ovra::IMemoryManager> memoryManager,
                                                     bool planar) {
  return P<CSampleRateConverter>::adopt(
      new CSampleRateConverter(srcRate, srcChannels, srcBytesPerSample, dstRate, dstChannels,
                               dstBytesPerSample, memoryManager, planar));
}

CSampleRateConverter::~CSampleRateConverter() {
  closeResampler(resampler);
}

void CSampleRateConverter::convert(P<audio::IAudioChunk>& out, const void* data, int32_t size,
                                   int32_t acmod) {
  const CChannelConverter& converter = checkFormats(acmod);
  if (failed) throw error("CSampleRateConverter: the resampler failed", {});
  if (ended) throw error("CSampleRateConverter: the input has ended", {});

  P<IMemoryBlock> silence;
  if (!data || size == 0) {
    size = srcBytesPerSample * srcChannels * srcRate;
    silence = memoryManager->allocate(size);
    // An 8-bit sample is unsigned: its silence is the midpoint, not 0.
    silence->fill(srcBytesPerSample == 1 ? 128 : 0);
    data = silence->getData();
  }
  // The 16-bit form of the block and its planes are blocks of int32 sizes as well.
  if (size < 0 || int64_t(size) / srcBytesPerSample * 2 > kInt32Max ||
      int64_t(size) / srcChannels / srcBytesPerSample * 2 * dstChannels > kInt32Max)
    throw ovra::CInvalidArgError(String("size"), String("CSampleRateConverter::convert"), this,
                                 nullptr);
  const int32_t frames = size / srcChannels / srcBytesPerSample;
  if (!resampler) {
    // The resampler cannot start on an empty input.
    if (frames == 0) {
      out = audio::CAudioChunk::create(0.0, memoryManager->allocate(0).get());
      return;
    }
    openResampler();
  }

  P<IMemoryBlock> converted;
  const int16_t* const shorts = convertToShort(data, size, converted);
  std::array<const int16_t*, CChannelConverter::kMaxPlanes> input{};
  P<IMemoryBlock> planes;
  if (srcChannels == dstChannels) {
    // The converters between equal counts copy every channel: the resampler takes the
    // samples interleaved as they are.
    input[0] = shorts;
  } else {
    planes = memoryManager->allocate(2 * dstChannels * frames);
    CChannelConverter::Planes destinations{};
    for (int32_t i = 0; i < dstChannels; ++i) {
      destinations[i] = samplesOf(*planes) + i * frames;
      input[i] = destinations[i];
    }
    // Samples past the last whole frame take no part.
    if (frames > 0) {
      CChannelConverter::Sources sources{};
      for (int32_t j = 0; j < srcChannels; ++j) sources[j] = shorts + j;
      converter.convert(frames, sources, 2 * srcChannels, destinations);
    }
  }
  emit(out, input.data(), frames, false);
}

bool CSampleRateConverter::hasBacklog() const {
  return backlog;
}

void CSampleRateConverter::drain(P<audio::IAudioChunk>& out, bool end) {
  if (failed) throw error("CSampleRateConverter: the resampler failed", {});
  ended = ended || end;
  // Nothing was resampled, nothing was handed out: an empty chunk at the start.
  if (!resampler) {
    out = audio::CAudioChunk::create(0.0, memoryManager->allocate(0).get());
    drained = ended;
    return;
  }
  emit(out, nullptr, 0, ended);
}

bool CSampleRateConverter::isDrained() const {
  return drained;
}

const CChannelConverter& CSampleRateConverter::checkFormats(int32_t acmod) {
  if (chosen && acmod == chosenAcmod) return *chosen;
  // These come before anything is divided by the sample size or the channel count.
  if (srcBytesPerSample < 1 || srcBytesPerSample > 4)
    throw error("CSampleRateConverter: could not convert samples to short SrcBytesPerSample %d",
                {srcBytesPerSample});
  const CChannelConverter* found = nullptr;
  for (const P<CChannelConverter>& candidate : channelConverters)
    if (candidate->getSrcChannels() == srcChannels && candidate->getDstChannels() == dstChannels &&
        candidate->getAcmod() == acmod) {
      found = candidate.get();
      break;
    }
  if (!found)
    for (const P<CChannelConverter>& candidate : channelConverters)
      if (candidate->getSrcChannels() == srcChannels &&
          candidate->getDstChannels() == dstChannels && candidate->getAcmod() < 0) {
        found = candidate.get();
        break;
      }
  if (!found)
    throw error("CSampleRateConverter: no suitable ChannelConversion found for %d -> %d",
                {srcChannels, dstChannels});
  // One second of the source is the block of silence that stands in for no data.
  if (srcRate < 1 || dstRate < 1 || int64_t(srcBytesPerSample) * srcChannels * srcRate > kInt32Max)
    throw error("CSampleRateConverter: unsupported sample rates %d -> %d", {srcRate, dstRate});
  if (dstBytesPerSample < 1 || dstBytesPerSample > 4)
    throw error("CSampleRateConverter: could not convert samples from short DstBytesPerSample %d",
                {dstBytesPerSample});
  chosen = found;
  chosenAcmod = acmod;
  return *chosen;
}

const int16_t* CSampleRateConverter::convertToShort(const void* data, int32_t size,
                                                    P<IMemoryBlock>& converted) const {
  const unsigned char* in = static_cast<const unsigned char*>(data);
  switch (srcBytesPerSample) {
    case 1: {
      converted = memoryManager->allocate(size * 2);
      int16_t* out = samplesOf(*converted);
      for (int32_t i = 0; i < size; ++i) out[i] = static_cast<int16_t>((in[i] - 128) * 256);
      break;
    }
    case 2:
      // Read in place: a copy would cost as much as the resampler's own pass over it.
      if (reinterpret_cast<uintptr_t>(data) % alignof(int16_t) == 0)
        return static_cast<const int16_t*>(data);
      converted = memoryManager->allocate(size);
      if (size > 0) std::memcpy(converted->getData(), in, static_cast<size_t>(size));
      break;
    default: {
      // 3 and 4 bytes: the upper two bytes of each sample, the lower ones dropped.
      const int32_t bytes = srcBytesPerSample;
      converted = memoryManager->allocate(static_cast<int32_t>(int64_t(size) * 2 / bytes));
      unsigned char* out = converted->getData();
      const int32_t samples = size / bytes;
      for (int32_t i = 0; i < samples; ++i, in += bytes, out += 2) {
        out[0] = in[bytes - 2];
        out[1] = in[bytes - 1];
      }
      break;
    }
  }
  return samplesOf(*converted);
}

void CSampleRateConverter::openResampler() {
  resampler =
      samplerateconverter::openResampler(dstRate, srcRate, dstChannels, srcChannels != dstChannels,
                                         kFilterLength, kLog2PhaseCount, false, kCutoff);
  if (!resampler)
    throw error("CSampleRateConverter: could not open the resampler for %d Hz -> %d Hz",
                {srcRate, dstRate});
}

void CSampleRateConverter::emit(P<audio::IAudioChunk>& out, const int16_t* const input[],
                                int32_t frames, bool flush) {
  // Room for what this call can give and no more, so that steady resampling recycles
  // blocks of its own size. A room that proved too small would only split the output
  // into more calls.
  int32_t room = resampleBound(resampler, flush ? kFlushFrames : frames);
  if (room < 0 || room > kOutputSamples) room = kOutputSamples;
  // 16-bit interleaved samples are the resampler's own output; other layouts are made
  // from it.
  const bool direct = dstBytesPerSample == 2 && (!planar || dstChannels == 1);
  P<IMemoryBlock> result = memoryManager->allocate(dstBytesPerSample * dstChannels * room);
  P<IMemoryBlock> samples = direct ? result : memoryManager->allocate(2 * dstChannels * room);
  P<audio::IAudioChunk> chunk =
      audio::CAudioChunk::create(static_cast<double>(emittedSamples) / dstRate, result.get());

  // Everything is at hand before the resampler takes the input: nothing fails after it.
  const int32_t n = flush ? flushResampler(resampler, samplesOf(*samples), room)
                          : resample(resampler, samplesOf(*samples), input, frames, room);
  if (n < 0) {
    failed = true;
    throw error("CSampleRateConverter: the resampler failed", {});
  }
  if (!direct) {
    unsigned char* at = result->getData();
    const int16_t* from = samplesOf(*samples);
    switch (dstBytesPerSample) {
      case 1: place<1>(planar, at, from, dstChannels, n); break;
      case 2: place<2>(planar, at, from, dstChannels, n); break;
      case 3: place<3>(planar, at, from, dstChannels, n); break;
      default: place<4>(planar, at, from, dstChannels, n); break;
    }
  }
  result->setSize(dstBytesPerSample * dstChannels * n);
  backlog = n == kOutputSamples;
  drained = flush && n == 0;
  emittedSamples += static_cast<uint32_t>(n);
  out = chunk;
}

}  // namespace tvx2::samplerateconverter
