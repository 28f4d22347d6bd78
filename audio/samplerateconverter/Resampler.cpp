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
};

namespace {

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

Resampler* openResampler(int32_t outRate, int32_t inRate, int32_t filterLength,
                         int32_t log2PhaseCount, bool linear, double cutoff) {
  if (outRate <= 0 || inRate <= 0) return nullptr;
  AVChannelLayout mono;
  av_channel_layout_default(&mono, 1);
  SwrContext* context = nullptr;
  // The input as S16P, one plane of which is mono S16 byte for byte: libswresample's own
  // internal format, it spares a copy of every call's input. The output stays S16: the
  // 16-bit x86 kernels store each sample as 4 bytes, the last one past the end, which
  // libswresample's own output buffer absorbs and the caller's would not.
  if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, outRate, &mono,
                          AV_SAMPLE_FMT_S16P, inRate, 0, nullptr) < 0)
    return nullptr;
  Resampler* resampler = nullptr;
  if (setFilterOptions(context, filterLength, log2PhaseCount, linear, cutoff) &&
      swr_init(context) >= 0)
    resampler = new (std::nothrow) Resampler{context};
  if (!resampler) swr_free(&context);
  return resampler;
}

int32_t resample(Resampler* resampler, int16_t* dst, const int16_t* src, int32_t& consumed,
                 int32_t srcSize, int32_t dstSize) {
  consumed = 0;
  if (!resampler || srcSize < 0 || dstSize < 0 || (srcSize > 0 && !src) ||
      (dstSize > 0 && !dst))
    return -1;
  // The plane array is never null, even without input: a null one would flush the
  // resampler, padding the signal's end with silence.
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(src)};
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(dst)};
  const int written = swr_convert(resampler->context, out, dstSize, in, srcSize);
  if (written < 0) return -1;
  consumed = srcSize;
  return written;
}

void closeResampler(Resampler* resampler) {
  if (!resampler) return;
  swr_free(&resampler->context);
  delete resampler;
}

}  // namespace tvx2::samplerateconverter
