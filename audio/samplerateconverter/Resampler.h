#pragma once

#include <cstdint>

namespace tvx2::samplerateconverter {

// A polyphase resampler for signed 16-bit samples of one or more channels: a
// windowed-sinc (Kaiser) filter bank that keeps its history from one call to the next, so
// that a signal passed in pieces comes out as one continuous signal. Every channel is
// filtered alike and on its own. All counts are frames: one sample of every channel. The
// functions report failure by their results and never throw.
//
//   Resampler* resampler = openResampler(44100, 48000, 2, true, 16, 10, false, 1.0);
//   int32_t written = resample(resampler, out, in, inFrames, outCapacity);
//   closeResampler(resampler);
struct Resampler;

// A resampler from inRate to outRate (Hz) for `channels` channels (1 to 8), whose input
// is interleaved frame by frame or, when planarInput is set, one plane per channel. Its
// filter passes frequencies up to the corner, cutoff times the output's Nyquist frequency
// but never above the input's; it has filterLength taps at the corner's scale
// (proportionally more input taps when the corner lies below the input's Nyquist
// frequency) and 2^log2PhaseCount phases, with linear interpolation between phases when
// `linear` is set. Equal rates are filtered too. Null when a rate is not positive, the
// channel count or a parameter is outside the resampler's range (a negative filter
// length or phase count, more phases than it builds, a cutoff outside 0..1) or memory is
// short.
Resampler* openResampler(int32_t outRate, int32_t inRate, int32_t channels, bool planarInput,
                         int32_t filterLength, int32_t log2PhaseCount, bool linear, double cutoff);

// Takes srcFrames frames from src (src[0] the interleaved samples, or src[c] the plane of
// channel c), writes at most dstFrames frames to dst, interleaved, and returns how many
// it wrote. It keeps the input it has not yet turned into output, so it always takes the
// whole input; output that did not fit comes out in later calls, also from calls with no
// input (srcFrames 0, src may then be null). The last samples of a signal stay inside
// until more input pushes them out or flushResampler lets them go. A null resampler, one
// that was flushed, negative counts, a null src with srcFrames > 0, a null dst with
// dstFrames > 0 or a failure inside the resampler give -1.
int32_t resample(Resampler* resampler, int16_t* dst, const int16_t* const src[], int32_t srcFrames,
                 int32_t dstFrames);

// The most frames that the next resample with srcFrames frames of input can write, or -1
// when the count does not fit in 32 bits (or for a null resampler or a negative count).
int32_t resampleBound(const Resampler* resampler, int32_t srcFrames);

// The end of the input: writes at most dstFrames frames of what the resampler still
// holds, the samples its filter kept back included (it completes the filter with the end
// of the signal mirrored), and returns how many it wrote; later calls write the rest, 0
// when nothing is left. Afterwards the resampler takes no more input. A null resampler, a
// negative count, a null dst with dstFrames > 0 or a failure inside the resampler give
// -1.
int32_t flushResampler(Resampler* resampler, int16_t* dst, int32_t dstFrames);

// Frees the resampler; null is allowed.
void closeResampler(Resampler* resampler);

}  // namespace tvx2::samplerateconverter
