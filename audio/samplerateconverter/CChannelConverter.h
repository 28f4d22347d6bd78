#pragma once

#include <array>
#include <cstdint>

#include "core/object/CObject.h"

namespace tvx2::samplerateconverter {

// Spreads interleaved 16-bit PCM of one channel count over one 16-bit plane per
// destination channel of another count. Downmixes add channels with mix(), whose sums
// never leave the 16-bit range. The sample-rate converter keeps one converter of each
// kind (createChannelConverters) and picks one by channel counts and acmod key.
//
//   P<CChannelConverter> stereoToMono = ...;  // getSrcChannels() 2, getDstChannels() 1
//   stereoToMono->convert(frames, {&pcm[0], &pcm[1]}, 4, {plane});
class CChannelConverter : public ovra::CObject {
public:
  // The most channels a converter reads and writes.
  static constexpr int32_t kMaxSources = 8;
  static constexpr int32_t kMaxPlanes = 6;

  // One pointer per source channel at its sample in the first frame of an interleaved
  // buffer, and one per destination plane. Passed by value: a converter advances its own
  // copies and the caller's stay where they were.
  using Sources = std::array<const int16_t*, kMaxSources>;
  using Planes = std::array<int16_t*, kMaxPlanes>;

  // The acmod key of the default converter of a pair of channel counts; other keys name
  // particular source layouts.
  static constexpr int32_t kDefaultAcmod = -1;

  int32_t getSrcChannels() const { return srcChannels; }
  int32_t getDstChannels() const { return dstChannels; }
  int32_t getAcmod() const { return acmod; }

  // Writes `frames` samples into every destination plane, reading the source channels its
  // mapping names; after each frame the sources advance by srcStride / 2 samples and the
  // planes by one. frames <= 0 writes nothing.
  virtual void convert(int32_t frames, Sources sources, int32_t srcStride, Planes planes) const = 0;

  // Adds count samples of src into dst, each first scaled by sqrt(2)/2 (truncated toward
  // zero) when attenuate is set. Two samples of one sign are combined so that the sum
  // approaches but never passes the end of the 16-bit range.
  static void mix(int16_t* dst, const int16_t* src, int32_t count, bool attenuate);

protected:
  CChannelConverter(int32_t srcChannels, int32_t dstChannels, int32_t acmod);

  // The mix of one sample, and the attenuation on its own (a plane that starts with an
  // attenuated channel).
  static int16_t mixed(int16_t dst, int16_t src, bool attenuate);
  static int16_t attenuated(int16_t sample);

private:
  int32_t srcChannels;
  int32_t dstChannels;
  int32_t acmod;
};

}  // namespace tvx2::samplerateconverter
