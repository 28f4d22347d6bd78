#include "audio/samplerateconverter/CChannelConverter.h"

#include <cmath>

namespace tvx2::samplerateconverter {
namespace {

double attenuation() {
  static const double factor = std::sqrt(2.0) * 0.5;
  return factor;
}

}  // namespace

CChannelConverter::CChannelConverter(int32_t srcChannels, int32_t dstChannels, int32_t acmod)
    : srcChannels(srcChannels), dstChannels(dstChannels), acmod(acmod) {}

int16_t CChannelConverter::attenuated(int16_t sample) {
  return static_cast<int16_t>(sample * attenuation());
}

int16_t CChannelConverter::mixed(int16_t dst, int16_t src, bool attenuate) {
  const int32_t d = dst;
  const int32_t v = attenuate ? attenuated(src) : src;
  // Products of two 16-bit samples fit 32 bits; the divisions truncate toward zero,
  // which keeps -32768 + -32768 at -32768 and 32767 + 32767 at 32767.
  if (v < 0 && d < 0) return static_cast<int16_t>(d + v + (d * v) / 32768);
  if (src > 0 && d > 0) return static_cast<int16_t>(d + v - (d * v) / 32767);
  return static_cast<int16_t>(d + v);
}

void CChannelConverter::mix(int16_t* dst, const int16_t* src, int32_t count, bool attenuate) {
  for (int32_t i = 0; i < count; ++i) dst[i] = mixed(dst[i], src[i], attenuate);
}

}  // namespace tvx2::samplerateconverter
