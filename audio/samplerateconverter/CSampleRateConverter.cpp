#include "audio/samplerateconverter/CSampleRateConverter.h"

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

template <int32_t kBytes>
void interleave(unsigned char* at, const int16_t* const* planes, int32_t planeCount,
                int32_t n) {
  // Stereo, the plug-in's output, in one pass without the loop over the planes.
  if (planeCount == 2) {
    const int16_t* first = planes[0];
    const int16_t* second = planes[1];
    for (int32_t s = 0; s < n; ++s, at += 2 * kBytes) {
      store<kBytes>(at, first[s]);
      store<kBytes>(at + kBytes, second[s]);
    }
    return;
  }
  for (int32_t s = 0; s < n; ++s)
    for (int32_t p = 0; p < planeCount; ++p, at += kBytes) store<kBytes>(at, planes[p][s]);
}

template <int32_t kBytes>
void lineUp(unsigned char* at, const int16_t* const* planes, int32_t planeCount, int32_t n) {
  for (int32_t p = 0; p < planeCount; ++p)
    for (int32_t s = 0; s < n; ++s, at += kBytes) store<kBytes>(at, planes[p][s]);
}

template <int32_t kBytes>
void place(bool planar, unsigned char* at, const int16_t* const* planes, int32_t planeCount,
           int32_t n) {
  if (planar)
    lineUp<kBytes>(at, planes, planeCount, n);
  else
    interleave<kBytes>(at, planes, planeCount, n);
}

}  // namespace

CSampleRateConverter::CSampleRateConverter(int32_t srcRate, int32_t srcChannels,
                                           int32_t srcBytesPerSample, int32_t dstRate,
                                           int32_t dstChannels, int32_t dstBytesPerSample,
                                           P<ovra::IMemoryManager> memoryManager, bool planar)
    : memoryManager(memoryManager ? memoryManager : P<ovra::IMemoryManager>(
                                                        ovra::CMemoryManager::create())),
      srcRate(srcRate),
      srcChannels(srcChannels),
      srcBytesPerSample(srcBytesPerSample),
      dstRate(dstRate),
      dstChannels(dstChannels),
      dstBytesPerSample(dstBytesPerSample),
      planar(planar),
      emittedSamples(0),
      consumedBytes{},
      resamplers{},
      channelConverters(createChannelConverters()) {}

P<CSampleRateConverter> CSampleRateConverter::create(
    int32_t srcRate, int32_t srcChannels, int32_t srcBytesPerSample, int32_t dstRate,
    int32_t dstChannels, int32_t dstBytesPerSample, P<ovra::IMemoryManager> memoryManager,
    bool planar) {
  return P<CSampleRateConverter>::adopt(
      new CSampleRateConverter(srcRate, srcChannels, srcBytesPerSample, dstRate, dstChannels,
                               dstBytesPerSample, memoryManager, planar));
}

CSampleRateConverter::~CSampleRateConverter() {
  for (Resampler*& resampler : resamplers) {
    closeResampler(resampler);
    resampler = nullptr;
  }
}

void CSampleRateConverter::convert(P<audio::IAudioChunk>& out, const void* data,
                                   int32_t size, int32_t acmod) {
  const CChannelConverter& converter = checkFormats(acmod);

  P<IMemoryBlock> silence;
  if (!data || size == 0) {
    size = srcBytesPerSample * srcChannels * srcRate;
    silence = memoryManager->allocate(size);
    // An 8-bit sample is unsigned: its silence is the midpoint, not 0.
    silence->fill(srcBytesPerSample == 1 ? 128 : 0);
    data = silence->getData();
  }

  const Planes planes = prepareChannels(data, size, converter);
  if (!resamplers[0]) {
    // The resampler cannot start on an empty input, and nothing is carried yet.
    if (planes[0]->getSize() == 0) {
      out = audio::CAudioChunk::create(0.0, memoryManager->allocate(0).get());
      return;
    }
    openResamplers();
  }

  Planes outputs;
  std::array<int32_t, CChannelConverter::kMaxPlanes> consumed{};
  int32_t n = 0;
  for (int32_t i = 0; i < dstChannels; ++i) {
    outputs[i] = memoryManager->allocate(kOutputSamples * 2);
    int32_t taken = 0;
    const int32_t written = resample(resamplers[i], samplesOf(*outputs[i]),
                                     samplesOf(*planes[i]), taken,
                                     planes[i]->getSize() / 2, kOutputSamples);
    if (written < 0) throw error("CSampleRateConverter: the resampler failed", {});
    consumed[i] = 2 * taken;
    // Every plane is resampled alike; the first one's count holds for all.
    if (i == 0) n = written;
  }

  P<IMemoryBlock> result = assemble(outputs, n);
  lastPlanes = planes;
  consumedBytes = consumed;
  const double timestamp = static_cast<double>(emittedSamples) / dstRate;
  emittedSamples += static_cast<uint32_t>(n);
  out = audio::CAudioChunk::create(timestamp, result.get());
}

const CChannelConverter& CSampleRateConverter::checkFormats(int32_t acmod) const {
  // These come before anything is divided by the sample size or the channel count.
  if (srcBytesPerSample < 1 || srcBytesPerSample > 4)
    throw error("CSampleRateConverter: could not convert samples to short SrcBytesPerSample %d",
                {srcBytesPerSample});
  const CChannelConverter* chosen = nullptr;
  for (const P<CChannelConverter>& candidate : channelConverters)
    if (candidate->getSrcChannels() == srcChannels &&
        candidate->getDstChannels() == dstChannels && candidate->getAcmod() == acmod) {
      chosen = candidate.get();
      break;
    }
  if (!chosen)
    for (const P<CChannelConverter>& candidate : channelConverters)
      if (candidate->getSrcChannels() == srcChannels &&
          candidate->getDstChannels() == dstChannels && candidate->getAcmod() < 0) {
        chosen = candidate.get();
        break;
      }
  if (!chosen)
    throw error("CSampleRateConverter: no suitable ChannelConversion found for %d -> %d",
                {srcChannels, dstChannels});
  // One second of the source is the block of silence that stands in for no data.
  if (srcRate < 1 || dstRate < 1 ||
      int64_t(srcBytesPerSample) * srcChannels * srcRate > kInt32Max)
    throw error("CSampleRateConverter: unsupported sample rates %d -> %d", {srcRate, dstRate});
  if (dstBytesPerSample < 1 || dstBytesPerSample > 4)
    throw error(
        "CSampleRateConverter: could not convert samples from short DstBytesPerSample %d",
        {dstBytesPerSample});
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
      // Read in place: a copy would cost as much as the channel converter's pass.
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

CSampleRateConverter::Planes CSampleRateConverter::prepareChannels(
    const void* data, int32_t size, const CChannelConverter& converter) {
  // All planes are resampled alike and consume alike: one carry serves them all.
  const int32_t carry = lastPlanes[0] ? lastPlanes[0]->getSize() - consumedBytes[0] : 0;
  if (size < 0 || int64_t(size) / srcBytesPerSample * 2 + carry > kInt32Max)
    throw ovra::CInvalidArgError(String("size"), String("CSampleRateConverter::convert"), this,
                                 nullptr);
  const int32_t frames = size / srcChannels / srcBytesPerSample;
  P<IMemoryBlock> converted;
  const int16_t* const shorts = convertToShort(data, size, converted);

  Planes planes;
  CChannelConverter::Planes destinations{};
  for (int32_t i = 0; i < dstChannels; ++i) {
    planes[i] = memoryManager->allocate(carry + 2 * frames);
    if (carry > 0)
      std::memcpy(planes[i]->getData(), lastPlanes[i]->getData() + consumedBytes[i],
                  static_cast<size_t>(carry));
    destinations[i] = samplesOf(*planes[i]) + carry / 2;
  }
  // Samples past the last whole frame take no part.
  if (frames > 0) {
    CChannelConverter::Sources sources{};
    for (int32_t j = 0; j < srcChannels; ++j) sources[j] = shorts + j;
    converter.convert(frames, sources, 2 * srcChannels, destinations);
  }
  return planes;
}

void CSampleRateConverter::openResamplers() {
  for (int32_t i = 0; i < dstChannels; ++i) {
    resamplers[i] =
        openResampler(dstRate, srcRate, kFilterLength, kLog2PhaseCount, false, kCutoff);
    if (!resamplers[i]) {
      for (Resampler*& opened : resamplers) {
        closeResampler(opened);
        opened = nullptr;
      }
      throw error("CSampleRateConverter: could not open the resampler for %d Hz -> %d Hz",
                  {srcRate, dstRate});
    }
  }
}

P<IMemoryBlock> CSampleRateConverter::assemble(const Planes& outputs, int32_t n) const {
  P<IMemoryBlock> result = memoryManager->allocate(dstBytesPerSample * dstChannels * n);
  std::array<const int16_t*, CChannelConverter::kMaxPlanes> planes{};
  for (int32_t i = 0; i < dstChannels; ++i) planes[i] = samplesOf(*outputs[i]);
  unsigned char* at = result->getData();
  switch (dstBytesPerSample) {
    case 1: place<1>(planar, at, planes.data(), dstChannels, n); break;
    case 2: place<2>(planar, at, planes.data(), dstChannels, n); break;
    case 3: place<3>(planar, at, planes.data(), dstChannels, n); break;
    default: place<4>(planar, at, planes.data(), dstChannels, n); break;
  }
  return result;
}

}  // namespace tvx2::samplerateconverter
