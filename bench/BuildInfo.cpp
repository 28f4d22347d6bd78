#include "bench/BuildInfo.h"

#include <FLAC/format.h>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/cpu.h>
#include <libswresample/swresample.h>
}

#include <string>

#include "BuildInfoValues.h"

namespace bench {

namespace {

std::string versionText(unsigned version) {
  return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) + "." +
         std::to_string(version & 0xFF);
}

std::string cpuFlagNames(int flags) {
  struct Flag {
    int bit;
    const char* name;
  };
  static const Flag kFlags[] = {
      {AV_CPU_FLAG_MMX, "mmx"},     {AV_CPU_FLAG_MMXEXT, "mmxext"}, {AV_CPU_FLAG_SSE, "sse"},
      {AV_CPU_FLAG_SSE2, "sse2"},   {AV_CPU_FLAG_SSE3, "sse3"},     {AV_CPU_FLAG_SSSE3, "ssse3"},
      {AV_CPU_FLAG_SSE4, "sse4.1"}, {AV_CPU_FLAG_SSE42, "sse4.2"},  {AV_CPU_FLAG_AVX, "avx"},
      {AV_CPU_FLAG_XOP, "xop"},     {AV_CPU_FLAG_FMA3, "fma3"},     {AV_CPU_FLAG_FMA4, "fma4"},
      {AV_CPU_FLAG_AVX2, "avx2"},   {AV_CPU_FLAG_AVX512, "avx512"}, {AV_CPU_FLAG_CMOV, "cmov"},
  };
  std::string names;
  for (const Flag& flag : kFlags)
    if (flags & flag.bit) names += (names.empty() ? "" : " ") + std::string(flag.name);
  return names.empty() ? "none" : names;
}

}  // namespace

std::string describeBuild() {
  std::string text;
  text += "  this program and qbvnFLAC.dll: CMAKE_BUILD_TYPE " BENCH_BUILD_TYPE
          ", C++ flags \"" BENCH_CXX_FLAGS "\", GCC " __VERSION__ "\n";
  text += std::string("  libFLAC ") + FLAC__VERSION_STRING +
          " (Debian flac " BENCH_FLAC_DEBIAN "), x86 intrinsics compiled in: " BENCH_FLAC_INTRINSICS
          " (chosen by CPU at run time; decoding kernels among them: " BENCH_FLAC_DECODER_KERNELS
          ")\n";
  text += "  libswresample " + versionText(swresample_version()) + " (FFmpeg " + av_version_info() +
          ", Debian ffmpeg " BENCH_FFMPEG_DEBIAN
          "), 16-bit resampling kernels compiled in: " BENCH_SWR_INT16_KERNELS "\n";
  text += std::string("  libswresample configuration: ") + swresample_configuration() + "\n";
  text += "  CPU features detected (av_get_cpu_flags): " + cpuFlagNames(av_get_cpu_flags()) + "\n";
  return text;
}

}  // namespace bench
