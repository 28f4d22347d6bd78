#include "audio/samplerateconverter/Resampler.h"

#include <new>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace tvx2::samplerateconverter {

struct Resampler {
  SwrContext* context;
  // How many planes a call's input has: one per channel, or one of them all interleaved.
  int32_t inputPlanes;
  // Set by the first flush: libswresample takes no input after it.
  bool flushed;
};

namespace {

constexpr int32_t kMaxChannels = 8;

// The options that make libswresample's filter the one this resampler promises: the
// given taps, phases, interpolation and cutoff over a Kaiser window of beta 9, the phase
// count kept as given instead of being fitted to the rate ratio, and filtering at equal
// rates as well.
bool setFilterOptions(SwrContext* context, int32_t filterLength, int32_t log2PhaseCount,
                      bool linear, double cutoff) {
  return av_opt_set_int(context, "filter_size", filterLength, 0) >= 0 &&
         av_opt_set_int(context, "phase_shift", log2PhaseCount, 0) >= 0 &&
         av_opt_set_int(context, "linear_interp", linear ? 1 : 0, 0) >= 0 &&
         av_opt_set_int(context, "exact_rational", 0, 0) >= 0 &&
         av_opt_set_double(context, "cutoff", cutoff, 0) >= 0 &&
         av_opt_set_int(context, "filter_type", SWR_FILTER_TYPE_KAISER, 0) >= 0 &&
         av_opt_set_double(context, "kaiser_beta", 9.0, 0) >= 0 &&
         av_opt_set_int(context, "flags", SWR_FLAG_RESAMPLE, 0) >= 0;
}

}  // namespace

Resampler* openResampler(int32_t outRate, int32_t inRate, int32_t channels, bool planarInput,
                         int32_t filterLength, int32_t log2PhaseCount, bool linear, double cutoff) {
  if (outRate <= 0 || inRate <= 0 || channels < 1 || channels > kMaxChannels) return nullptr;
  // One layout on both sides: libswresample then mixes nothing, and every channel is
  // resampled as a context of its own would resample it.
  AVChannelLayout layout;
  av_channel_layout_default(&layout, channels);
  SwrContext* context = nullptr;
  // Planar input is libswresample's own internal format and spares a copy of every call's
  // input. The output is interleaved: the 16-bit x86 kernels store each sample as 4
  // bytes, the last one past the end, which libswresample's own buffer absorbs before it
  // interleaves into the caller's.
  if (swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_S16, outRate, &layout,
                          planarInput ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16, inRate, 0,
                          nullptr) < 0)
    return nullptr;
  Resampler* resampler = nullptr;
  if (setFilterOptions(context, filterLength, log2PhaseCount, linear, cutoff) &&
      swr_init(context) >= 0)
    resampler = new (std::nothrow) Resampler{context, planarInput ? channels : 1, false};
  if (!resampler) swr_free(&context);
  return resampler;
}

int32_t resample(Resampler* resampler, int16_t* dst, const int16_t* const src[], int32_t srcFrames,
                 int32_t dstFrames) {
  if (!resampler || resampler->flushed || srcFrames < 0 || dstFrames < 0 ||
      (srcFrames > 0 && !src) || (dstFrames > 0 && !dst))
    return -1;
  // The plane array is never null, even without input: a null one would flush the
  // resampler, padding the signal's end.
  const uint8_t* in[kMaxChannels] = {};
  if (srcFrames > 0)
    for (int32_t p = 0; p < resampler->inputPlanes; ++p) {
      if (!src[p]) return -1;
      in[p] = reinterpret_cast<const uint8_t*>(src[p]);
    }
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(dst)};
  const int written = swr_convert(resampler->context, out, dstFrames, in, srcFrames);
  return written < 0 ? -1 : written;
}

int32_t resampleBound(const Resampler* resampler, int32_t srcFrames) {
  if (!resampler || srcFrames < 0) return -1;
  const int bound = swr_get_out_samples(resampler->context, srcFrames);
  return bound < 0 ? -1 : bound;
}

int32_t flushResampler(Resampler* resampler, int16_t* dst, int32_t dstFrames) {
  if (!resampler || dstFrames < 0 || (dstFrames > 0 && !dst)) return -1;
  resampler->flushed = true;
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(dst)};
  const int written = swr_convert(resampler->context, out, dstFrames, nullptr, 0);
  return written < 0 ? -1 : written;
}

void closeResampler(Resampler* resampler) {
  if (!resampler) return;
  swr_free(&resampler->context);
  delete resampler;
}

}  // namespace tvx2::samplerateconverter
