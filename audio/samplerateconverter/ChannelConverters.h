#pragma once

#include <cstdint>
#include <vector>

#include "audio/samplerateconverter/CChannelConverter.h"
#include "core/object/P.h"

namespace tvx2::samplerateconverter {

// The channel converters, one class per pair of channel counts and source layout. Source
// channels are in FLAC's orders: 3 = left, right, centre; 4 = left, right, left surround,
// right surround; 5 = left, right, centre, left surround, right surround; 6 = left, right,
// centre, effects, left surround, right surround; 8 = the six, then two more surrounds.
// The 6-channel planes are in the 6-channel order, the 3-channel planes left, right,
// centre.

// 1 to 1. The mono channel as it is.
class CMonoToMonoConverter : public CChannelConverter {
public:
  CMonoToMonoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 1 to 2. The mono channel on both planes.
class CMonoToStereoConverter : public CChannelConverter {
public:
  CMonoToStereoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 1 to 3. The mono channel on the centre plane; left and right silent.
class CMonoTo3ChannelConverter : public CChannelConverter {
public:
  CMonoTo3ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 1 to 6. The mono channel on the centre plane; every other plane silent.
class CMonoTo6ChannelConverter : public CChannelConverter {
public:
  CMonoTo6ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 2 to 1. Left and right mixed, without attenuation.
class CStereoToMonoConverter : public CChannelConverter {
public:
  CStereoToMonoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 2 to 2. Left and right as they are.
class CStereoToStereoConverter : public CChannelConverter {
public:
  CStereoToStereoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 2 to 3. Left and right; the centre silent.
class CStereoTo3ChannelConverter : public CChannelConverter {
public:
  CStereoTo3ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 2 to 6. Left and right; centre, effects and surrounds silent.
class CStereoTo6ChannelConverter : public CChannelConverter {
public:
  CStereoTo6ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 3 to 1. Centre, left and right mixed, without attenuation.
class C3ChannelToMonoConverter : public CChannelConverter {
public:
  C3ChannelToMonoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 3 to 2. Each front channel mixed with the attenuated centre.
class C3ChannelToStereoConverter : public CChannelConverter {
public:
  C3ChannelToStereoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 3 to 3. Left, right and centre as they are.
class C3ChannelTo3ChannelConverter : public CChannelConverter {
public:
  C3ChannelTo3ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 3 to 6, acmod 4. Left, right and one surround (acmod 4): the surround on both surround planes;
// centre and effects silent.
class C3ChannelTo6ChannelConverterAcmod4 : public CChannelConverter {
public:
  C3ChannelTo6ChannelConverterAcmod4();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 3 to 6. Left, right and centre; effects and surrounds silent.
class C3ChannelTo6ChannelConverter : public CChannelConverter {
public:
  C3ChannelTo6ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 4 to 2, acmod 5. Left, right, centre and one surround (acmod 5): centre and surround, both
// attenuated, mixed into each front channel.
class C4ChannelToStereoConverterAcmod5 : public CChannelConverter {
public:
  C4ChannelToStereoConverterAcmod5();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 4 to 2. Two front and two surround channels: each surround, attenuated, mixed into the
// front channel of its side.
class C4ChannelToStereoConverter : public CChannelConverter {
public:
  C4ChannelToStereoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 4 to 4. Four channels as they are.
class C4ChannelTo4ChannelConverter : public CChannelConverter {
public:
  C4ChannelTo4ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 4 to 6. The default for four channels, two front and two surround: the surrounds on the
// surround planes; centre and effects silent.
class C4ChannelTo6ChannelConverterAcmod6 : public CChannelConverter {
public:
  C4ChannelTo6ChannelConverterAcmod6();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 4 to 6, acmod 5. Left, right, centre and one surround (acmod 5): the surround on both surround
// planes; effects silent.
class C4ChannelTo6ChannelConverter : public CChannelConverter {
public:
  C4ChannelTo6ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 5 to 2. Left, right, centre and two surrounds: the attenuated centre and the attenuated
// surround of each side mixed into the front channel of that side.
class C5ChannelToStereoConverter : public CChannelConverter {
public:
  C5ChannelToStereoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 5 to 6. Left, right, centre and two surrounds; effects silent.
class C5ChannelTo6Converter : public CChannelConverter {
public:
  C5ChannelTo6Converter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 6 to 1. Centre, left, right and the surrounds mixed without attenuation; the effects
// channel dropped.
class C6ChannelToMonoConverter : public CChannelConverter {
public:
  C6ChannelToMonoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 6 to 2. The attenuated centre and the attenuated surround of each side mixed into the
// front channel of that side; the effects channel dropped.
class C6ChannelToStereoConverter : public CChannelConverter {
public:
  C6ChannelToStereoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 6 to 3. The attenuated surround of each side mixed into its front channel, the centre as
// it is; the effects channel dropped.
class C6ChannelTo3ChannelConverter : public CChannelConverter {
public:
  C6ChannelTo3ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 6 to 6. Six channels as they are.
class C6ChannelTo6ChannelConverter : public CChannelConverter {
public:
  C6ChannelTo6ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 8 to 2. As six channels to stereo: the effects channel and channels 6 and 7 dropped.
class C8ChannelToStereoConverter : public CChannelConverter {
public:
  C8ChannelToStereoConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// 8 to 6. The first six channels, with channels 6 and 7, attenuated, mixed into the left
// and right surround planes.
class C8ChannelTo6ChannelConverter : public CChannelConverter {
public:
  C8ChannelTo6ChannelConverter();
  void convert(int32_t frames, Sources sources, int32_t srcStride,
               Planes planes) const override;
};

// One converter of each class, in the order in which the sample-rate converter searches
// them: the first whose counts and key match wins, then the first default of the counts.
std::vector<ovra::P<CChannelConverter>> createChannelConverters();

}  // namespace tvx2::samplerateconverter
