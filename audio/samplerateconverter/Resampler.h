#pragma once

#include <cstdint>

namespace tvx2::samplerateconverter {

// A polyphase resampler for one channel of signed 16-bit samples: a windowed-sinc
// (Kaiser) filter bank that keeps its history from one call to the next, so that a
// signal passed in pieces comes out as one continuous signal. All counts are samples of
// the one channel. The functions report failure by their results and never throw.
//
//   Resampler* resampler = openResampler(44100, 48000, 16, 10, false, 1.0);
//   int32_t written = resample(resampler, out, in, consumed, inCount, outCapacity);
//   closeResampler(resampler);
struct Resampler;

// A resampler from inRate to outRate (Hz). Its filter passes frequencies up to the
// corner, cutoff times the output's Nyquist frequency but never above the input's; it
// has filterLength taps at the corner's scale (proportionally more input taps when the
// corner lies below the input's Nyquist frequency) and 2^log2PhaseCount phases, with
// linear interpolation between phases when `linear` is set. Equal rates are filtered too.
// Null when a rate is not positive, a parameter is outside the resampler's range (a
// negative filter length or phase count, more phases than it builds, a cutoff outside
// 0..1) or memory is short.
Resampler* openResampler(int32_t outRate, int32_t inRate, int32_t filterLength,
                         int32_t log2PhaseCount, bool linear, double cutoff);

// Takes srcSize samples from src, writes at most dstSize samples to dst and returns how
// many it wrote. It keeps the input it has not yet turned into output, so it always
// consumes the whole input (`consumed` = srcSize); output that did not fit comes out in
// later calls, also from calls with no input. The last samples of a signal stay inside
// until more input pushes them out: nothing is flushed. A null resampler, negative sizes,
// a null src with srcSize > 0, a null dst with dstSize > 0 or a failure inside the
// resampler give -1 with `consumed` 0.
int32_t resample(Resampler* resampler, int16_t* dst, const int16_t* src, int32_t& consumed,
                 int32_t srcSize, int32_t dstSize);

// Frees the resampler; null is allowed.
void closeResampler(Resampler* resampler);

}  // namespace tvx2::samplerateconverter
