#include "audio/samplerateconverter/ChannelConverters.h"

#include <cstring>

namespace tvx2::samplerateconverter {

using ovra::P;

// Each loop walks the frames with `at`, the offset of the frame's samples from the
// source pointers, and writes sample f of every plane.

CMonoToMonoConverter::CMonoToMonoConverter() : CChannelConverter(1, 1, kDefaultAcmod) {}

void CMonoToMonoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                   Planes d) const {
  if (frames <= 0) return;
  // Mono samples are contiguous: one run of bytes.
  if (srcStride == 2) {
    std::memcpy(d[0], s[0], static_cast<size_t>(frames) * 2);
    return;
  }
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) d[0][f] = s[0][at];
}

CMonoToStereoConverter::CMonoToStereoConverter() : CChannelConverter(1, 2, kDefaultAcmod) {}

void CMonoToStereoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                     Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[0][at];
  }
}

CMonoTo3ChannelConverter::CMonoTo3ChannelConverter()
    : CChannelConverter(1, 3, kDefaultAcmod) {}

void CMonoTo3ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                       Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[2][f] = s[0][at];
    d[0][f] = 0;
    d[1][f] = 0;
  }
}

CMonoTo6ChannelConverter::CMonoTo6ChannelConverter()
    : CChannelConverter(1, 6, kDefaultAcmod) {}

void CMonoTo6ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                       Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[2][f] = s[0][at];
    d[0][f] = 0;
    d[1][f] = 0;
    d[3][f] = 0;
    d[4][f] = 0;
    d[5][f] = 0;
  }
}

CStereoToMonoConverter::CStereoToMonoConverter() : CChannelConverter(2, 1, kDefaultAcmod) {}

void CStereoToMonoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                     Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step)
    d[0][f] = mixed(s[0][at], s[1][at], false);
}

CStereoToStereoConverter::CStereoToStereoConverter()
    : CChannelConverter(2, 2, kDefaultAcmod) {}

void CStereoToStereoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                       Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
  }
}

CStereoTo3ChannelConverter::CStereoTo3ChannelConverter()
    : CChannelConverter(2, 3, kDefaultAcmod) {}

void CStereoTo3ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                         Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = 0;
  }
}

CStereoTo6ChannelConverter::CStereoTo6ChannelConverter()
    : CChannelConverter(2, 6, kDefaultAcmod) {}

void CStereoTo6ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                         Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = 0;
    d[3][f] = 0;
    d[4][f] = 0;
    d[5][f] = 0;
  }
}

C3ChannelToMonoConverter::C3ChannelToMonoConverter()
    : CChannelConverter(3, 1, kDefaultAcmod) {}

void C3ChannelToMonoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                       Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    int16_t mono = s[2][at];
    mono = mixed(mono, s[0][at], false);
    d[0][f] = mixed(mono, s[1][at], false);
  }
}

C3ChannelToStereoConverter::C3ChannelToStereoConverter()
    : CChannelConverter(3, 2, kDefaultAcmod) {}

void C3ChannelToStereoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                         Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    const int16_t centre = attenuated(s[2][at]);
    d[0][f] = mixed(centre, s[0][at], false);
    d[1][f] = mixed(centre, s[1][at], false);
  }
}

C3ChannelTo3ChannelConverter::C3ChannelTo3ChannelConverter()
    : CChannelConverter(3, 3, kDefaultAcmod) {}

void C3ChannelTo3ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                           Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = s[2][at];
  }
}

C3ChannelTo6ChannelConverterAcmod4::C3ChannelTo6ChannelConverterAcmod4()
    : CChannelConverter(3, 6, 4) {}

void C3ChannelTo6ChannelConverterAcmod4::convert(int32_t frames, Sources s,
                                                 int32_t srcStride, Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = 0;
    d[3][f] = 0;
    d[4][f] = s[2][at];
    d[5][f] = s[2][at];
  }
}

C3ChannelTo6ChannelConverter::C3ChannelTo6ChannelConverter()
    : CChannelConverter(3, 6, kDefaultAcmod) {}

void C3ChannelTo6ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                           Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = s[2][at];
    d[3][f] = 0;
    d[4][f] = 0;
    d[5][f] = 0;
  }
}

C4ChannelToStereoConverterAcmod5::C4ChannelToStereoConverterAcmod5()
    : CChannelConverter(4, 2, 5) {}

void C4ChannelToStereoConverterAcmod5::convert(int32_t frames, Sources s, int32_t srcStride,
                                               Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    int16_t left = s[0][at];
    int16_t right = s[1][at];
    left = mixed(left, s[2][at], true);
    right = mixed(right, s[2][at], true);
    left = mixed(left, s[3][at], true);
    right = mixed(right, s[3][at], true);
    d[0][f] = left;
    d[1][f] = right;
  }
}

C4ChannelToStereoConverter::C4ChannelToStereoConverter()
    : CChannelConverter(4, 2, kDefaultAcmod) {}

void C4ChannelToStereoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                         Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = mixed(s[0][at], s[2][at], true);
    d[1][f] = mixed(s[1][at], s[3][at], true);
  }
}

C4ChannelTo4ChannelConverter::C4ChannelTo4ChannelConverter()
    : CChannelConverter(4, 4, kDefaultAcmod) {}

void C4ChannelTo4ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                           Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step)
    for (int32_t c = 0; c < 4; ++c) d[c][f] = s[c][at];
}

C4ChannelTo6ChannelConverterAcmod6::C4ChannelTo6ChannelConverterAcmod6()
    : CChannelConverter(4, 6, kDefaultAcmod) {}

void C4ChannelTo6ChannelConverterAcmod6::convert(int32_t frames, Sources s,
                                                 int32_t srcStride, Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = 0;
    d[3][f] = 0;
    d[4][f] = s[2][at];
    d[5][f] = s[3][at];
  }
}

C4ChannelTo6ChannelConverter::C4ChannelTo6ChannelConverter() : CChannelConverter(4, 6, 5) {}

void C4ChannelTo6ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                           Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = s[2][at];
    d[3][f] = 0;
    d[4][f] = s[3][at];
    d[5][f] = s[3][at];
  }
}

C5ChannelToStereoConverter::C5ChannelToStereoConverter()
    : CChannelConverter(5, 2, kDefaultAcmod) {}

void C5ChannelToStereoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                         Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = mixed(mixed(s[0][at], s[2][at], true), s[3][at], true);
    d[1][f] = mixed(mixed(s[1][at], s[2][at], true), s[4][at], true);
  }
}

C5ChannelTo6Converter::C5ChannelTo6Converter() : CChannelConverter(5, 6, kDefaultAcmod) {}

void C5ChannelTo6Converter::convert(int32_t frames, Sources s, int32_t srcStride,
                                    Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = s[0][at];
    d[1][f] = s[1][at];
    d[2][f] = s[2][at];
    d[3][f] = 0;
    d[4][f] = s[3][at];
    d[5][f] = s[4][at];
  }
}

C6ChannelToMonoConverter::C6ChannelToMonoConverter()
    : CChannelConverter(6, 1, kDefaultAcmod) {}

void C6ChannelToMonoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                       Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    int16_t mono = s[2][at];
    mono = mixed(mono, s[0][at], false);
    mono = mixed(mono, s[1][at], false);
    mono = mixed(mono, s[4][at], false);
    d[0][f] = mixed(mono, s[5][at], false);
  }
}

C6ChannelToStereoConverter::C6ChannelToStereoConverter()
    : CChannelConverter(6, 2, kDefaultAcmod) {}

void C6ChannelToStereoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                         Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = mixed(mixed(s[0][at], s[2][at], true), s[4][at], true);
    d[1][f] = mixed(mixed(s[1][at], s[2][at], true), s[5][at], true);
  }
}

C6ChannelTo3ChannelConverter::C6ChannelTo3ChannelConverter()
    : CChannelConverter(6, 3, kDefaultAcmod) {}

void C6ChannelTo3ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                           Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = mixed(s[0][at], s[4][at], true);
    d[1][f] = mixed(s[1][at], s[5][at], true);
    d[2][f] = s[2][at];
  }
}

C6ChannelTo6ChannelConverter::C6ChannelTo6ChannelConverter()
    : CChannelConverter(6, 6, kDefaultAcmod) {}

void C6ChannelTo6ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                           Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step)
    for (int32_t c = 0; c < 6; ++c) d[c][f] = s[c][at];
}

C8ChannelToStereoConverter::C8ChannelToStereoConverter()
    : CChannelConverter(8, 2, kDefaultAcmod) {}

void C8ChannelToStereoConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                         Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    d[0][f] = mixed(mixed(s[0][at], s[2][at], true), s[4][at], true);
    d[1][f] = mixed(mixed(s[1][at], s[2][at], true), s[5][at], true);
  }
}

C8ChannelTo6ChannelConverter::C8ChannelTo6ChannelConverter()
    : CChannelConverter(8, 6, kDefaultAcmod) {}

void C8ChannelTo6ChannelConverter::convert(int32_t frames, Sources s, int32_t srcStride,
                                           Planes d) const {
  const int32_t step = srcStride / 2;
  for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
    for (int32_t c = 0; c < 6; ++c) d[c][f] = s[c][at];
    d[4][f] = mixed(d[4][f], s[6][at], true);
    d[5][f] = mixed(d[5][f], s[7][at], true);
  }
}

std::vector<P<CChannelConverter>> createChannelConverters() {
  std::vector<P<CChannelConverter>> converters;
  // Reserved first, so that no push_back allocates and drops a new converter.
  converters.reserve(26);
  auto add = [&converters](CChannelConverter* converter) {
    converters.push_back(P<CChannelConverter>::adopt(converter));
  };
  add(new CMonoToMonoConverter());
  add(new CMonoToStereoConverter());
  add(new CMonoTo3ChannelConverter());
  add(new CMonoTo6ChannelConverter());
  add(new CStereoToMonoConverter());
  add(new CStereoToStereoConverter());
  add(new CStereoTo3ChannelConverter());
  add(new CStereoTo6ChannelConverter());
  add(new C3ChannelToMonoConverter());
  add(new C3ChannelToStereoConverter());
  add(new C3ChannelTo3ChannelConverter());
  add(new C3ChannelTo6ChannelConverterAcmod4());
  add(new C3ChannelTo6ChannelConverter());
  add(new C4ChannelToStereoConverterAcmod5());
  add(new C4ChannelToStereoConverter());
  add(new C4ChannelTo4ChannelConverter());
  add(new C4ChannelTo6ChannelConverterAcmod6());
  add(new C4ChannelTo6ChannelConverter());
  add(new C5ChannelToStereoConverter());
  add(new C5ChannelTo6Converter());
  add(new C6ChannelToMonoConverter());
  add(new C6ChannelToStereoConverter());
  add(new C6ChannelTo3ChannelConverter());
  add(new C6ChannelTo6ChannelConverter());
  add(new C8ChannelToStereoConverter());
  add(new C8ChannelTo6ChannelConverter());
  return converters;
}

}  // namespace tvx2::samplerateconverter
