/*
 * Spreads 16-bit PCM over one plane per destination channel, with the mapping held as data: a row
 * gives a source channel count, a key and a recipe for each plane. The shared convert walks those
 * recipes one plane at a time, while three plain copies of mono and stereo replace it with loops
 * of their own. Recipes are filled in at construction and convert is const, so no call leaves
 * anything behind for the next. createChannelConverters builds one object per row, and the order
 * of its list takes part in the choice of converter.
 */
#include "audio/samplerateconverter/ChannelConverters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

namespace tvx2::samplerateconverter {

using ovra::P;

// A source channel in a plane's recipe, taken as it is or attenuated.
struct ChannelTerm {
  // Index into the sources array given to convert, so it must be below the row's source channel
  // count.
  int8_t channel;
  bool attenuate;
};

// How one destination plane is made: silence when it has no terms, else its first term
// with each later one mixed in, in the order written (every mix saturates, so the order
// counts).
struct PlaneRecipe {
  // The longest row, six channels to mono, uses all five terms.
  static constexpr int32_t kMaxTerms = 5;

  // Leaves count at 0, which convert reads as silence. The initializers on both members are what
  // allow the const `silent` below to be defined without a value.
  PlaneRecipe() = default;
  // The copy does not check the length, so a row with more terms than kMaxTerms needs that
  // constant raised first.
  PlaneRecipe(std::initializer_list<ChannelTerm> list) : count(static_cast<int32_t>(list.size())) {
    std::copy(list.begin(), list.end(), terms.begin());
  }

  std::array<ChannelTerm, kMaxTerms> terms{};
  int32_t count = 0;
};

// A converter whose planes follow their recipes, one plane at a time.
class CMappedChannelConverter : public CChannelConverter {
public:
  // The stride is in bytes and the samples are two bytes wide, hence the halving. With interleaved
  // stereo, srcStride is 4 and step is 2, so three frames read offsets 0, 2 and 4 from each
  // channel's own start pointer.
  void convert(int32_t frames, Sources sources, int32_t srcStride, Planes planes) const override {
    const int32_t step = srcStride / 2;
    for (int32_t p = 0; p < getDstChannels(); ++p) {
      const PlaneRecipe& recipe = recipes[p];
      int16_t* plane = planes[p];
      // The zeros are written out because nothing else here touches the plane, which would
      // otherwise keep its former contents. No source is read.
      if (recipe.count == 0) {
        std::fill_n(plane, std::max(frames, 0), int16_t(0));
        continue;
      }
      const ChannelTerm first = recipe.terms[0];
      for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
        const int16_t sample = sources[first.channel][at];
        // The first term starts the value and the later ones are mixed into it. For {h(2), s(0)},
        // channel 2 is attenuated first, then channel 0 is mixed in at full level.
        int16_t value = first.attenuate ? attenuated(sample) : sample;
        for (int32_t t = 1; t < recipe.count; ++t) {
          const ChannelTerm term = recipe.terms[t];
          value = mixed(value, sources[term.channel][at], term.attenuate);
        }
        plane[f] = value;
      }
    }
  }

protected:
  // The number of recipes becomes the destination channel count, so the two cannot disagree. It
  // must not exceed kMaxPlanes, as the copy is unchecked.
  CMappedChannelConverter(int32_t srcChannels, int32_t acmod,
                          std::initializer_list<PlaneRecipe> planes)
      : CChannelConverter(srcChannels, static_cast<int32_t>(planes.size()), acmod) {
    std::copy(planes.begin(), planes.end(), recipes.begin());
  }

private:
  std::array<PlaneRecipe, kMaxPlanes> recipes{};
};

namespace {

constexpr int32_t kDefault = CChannelConverter::kDefaultAcmod;

// The terms of the table: channel c as it is, and attenuated.
constexpr ChannelTerm s(int8_t c) {
  return {c, false};
}
constexpr ChannelTerm h(int8_t c) {
  return {c, true};
}
const PlaneRecipe silent;

}  // namespace

// One class per kind, each a row of the table: source channels, key, and the recipe of
// every destination plane.
#define TVX2_MAPPED_CONVERTER(name, srcChannels, acmod, ...)               \
  class name : public CMappedChannelConverter {                            \
  public:                                                                  \
    name() : CMappedChannelConverter(srcChannels, acmod, {__VA_ARGS__}) {} \
  };

// The plain copies of mono and stereo sources are the common cases: they keep their rows
// but have loops of their own.
class CMonoToMonoConverter : public CMappedChannelConverter {
public:
  // The row still supplies the channel counts and key to the base class, but the override below
  // does not read its recipe: a changed mapping has to be changed in both places.
  CMonoToMonoConverter() : CMappedChannelConverter(1, kDefault, {{s(0)}}) {}
  void convert(int32_t frames, Sources sources, int32_t srcStride, Planes planes) const override {
    // Must come before the memcpy, where a negative count cast to size_t would become an enormous
    // length.
    if (frames <= 0) return;
    // Mono samples are contiguous: one run of bytes.
    if (srcStride == 2) {
      std::memcpy(planes[0], sources[0], static_cast<size_t>(frames) * 2);
      return;
    }
    // Reached when the mono samples lie apart: a stride of 8 bytes, for instance, takes one sample
    // in four.
    const int32_t step = srcStride / 2;
    for (int32_t f = 0, at = 0; f < frames; ++f, at += step) planes[0][f] = sources[0][at];
  }
};

class CMonoToStereoConverter : public CMappedChannelConverter {
public:
  CMonoToStereoConverter() : CMappedChannelConverter(1, kDefault, {{s(0)}, {s(0)}}) {}
  void convert(int32_t frames, Sources sources, int32_t srcStride, Planes planes) const override {
    const int32_t step = srcStride / 2;
    // Both planes are filled in one pass over the source, instead of the base class's pass per
    // plane.
    for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
      planes[0][f] = sources[0][at];
      planes[1][f] = sources[0][at];
    }
  }
};

// Commas inside a recipe's braces also separate macro arguments; __VA_ARGS__ joins the pieces
// again. Here the mono signal goes to plane 2 alone, the centre, and is not copied to left and
// right as in the stereo case.
TVX2_MAPPED_CONVERTER(CMonoTo3ChannelConverter, 1, kDefault, silent, silent, {s(0)})
TVX2_MAPPED_CONVERTER(CMonoTo6ChannelConverter, 1, kDefault, silent, silent, {s(0)}, silent, silent,
                      silent)
TVX2_MAPPED_CONVERTER(CStereoToMonoConverter, 2, kDefault, {s(0), s(1)})

class CStereoToStereoConverter : public CMappedChannelConverter {
public:
  CStereoToStereoConverter() : CMappedChannelConverter(2, kDefault, {{s(0)}, {s(1)}}) {}
  void convert(int32_t frames, Sources sources, int32_t srcStride, Planes planes) const override {
    const int32_t step = srcStride / 2;
    // Splits the two channels in one pass. Each has its own start pointer, so interleaved input
    // needs no offset for the right channel.
    for (int32_t f = 0, at = 0; f < frames; ++f, at += step) {
      planes[0][f] = sources[0][at];
      planes[1][f] = sources[1][at];
    }
  }
};

// In the rows from here on, a source channel without a plane of its own is mixed into others or
// left out: going from six channels to mono, stereo or three, channel 3 is dropped. Where one
// surround feeds two planes, as in the 3-to-6 row of key 4, it is copied to both at full level.
TVX2_MAPPED_CONVERTER(CStereoTo3ChannelConverter, 2, kDefault, {s(0)}, {s(1)}, silent)
TVX2_MAPPED_CONVERTER(CStereoTo6ChannelConverter, 2, kDefault, {s(0)}, {s(1)}, silent, silent,
                      silent, silent)
TVX2_MAPPED_CONVERTER(C3ChannelToMonoConverter, 3, kDefault, {s(2), s(0), s(1)})
TVX2_MAPPED_CONVERTER(C3ChannelToStereoConverter, 3, kDefault, {h(2), s(0)}, {h(2), s(1)})
TVX2_MAPPED_CONVERTER(C3ChannelTo3ChannelConverter, 3, kDefault, {s(0)}, {s(1)}, {s(2)})
TVX2_MAPPED_CONVERTER(C3ChannelTo6ChannelConverterAcmod4, 3, 4, {s(0)}, {s(1)}, silent, silent,
                      {s(2)}, {s(2)})
TVX2_MAPPED_CONVERTER(C3ChannelTo6ChannelConverter, 3, kDefault, {s(0)}, {s(1)}, {s(2)}, silent,
                      silent, silent)
TVX2_MAPPED_CONVERTER(C4ChannelToStereoConverterAcmod5, 4, 5, {s(0), h(2), h(3)},
                      {s(1), h(2), h(3)})
TVX2_MAPPED_CONVERTER(C4ChannelToStereoConverter, 4, kDefault, {s(0), h(2)}, {s(1), h(3)})
TVX2_MAPPED_CONVERTER(C4ChannelTo4ChannelConverter, 4, kDefault, {s(0)}, {s(1)}, {s(2)}, {s(3)})
TVX2_MAPPED_CONVERTER(C4ChannelTo6ChannelConverterAcmod6, 4, kDefault, {s(0)}, {s(1)}, silent,
                      silent, {s(2)}, {s(3)})
TVX2_MAPPED_CONVERTER(C4ChannelTo6ChannelConverter, 4, 5, {s(0)}, {s(1)}, {s(2)}, silent, {s(3)},
                      {s(3)})
TVX2_MAPPED_CONVERTER(C5ChannelToStereoConverter, 5, kDefault, {s(0), h(2), h(3)},
                      {s(1), h(2), h(4)})
TVX2_MAPPED_CONVERTER(C5ChannelTo6Converter, 5, kDefault, {s(0)}, {s(1)}, {s(2)}, silent, {s(3)},
                      {s(4)})
TVX2_MAPPED_CONVERTER(C6ChannelToMonoConverter, 6, kDefault, {s(2), s(0), s(1), s(4), s(5)})
TVX2_MAPPED_CONVERTER(C6ChannelToStereoConverter, 6, kDefault, {s(0), h(2), h(4)},
                      {s(1), h(2), h(5)})
TVX2_MAPPED_CONVERTER(C6ChannelTo3ChannelConverter, 6, kDefault, {s(0), h(4)}, {s(1), h(5)}, {s(2)})
TVX2_MAPPED_CONVERTER(C6ChannelTo6ChannelConverter, 6, kDefault, {s(0)}, {s(1)}, {s(2)}, {s(3)},
                      {s(4)}, {s(5)})
TVX2_MAPPED_CONVERTER(C8ChannelToStereoConverter, 8, kDefault, {s(0), h(2), h(4)},
                      {s(1), h(2), h(5)})
TVX2_MAPPED_CONVERTER(C8ChannelTo6ChannelConverter, 8, kDefault, {s(0)}, {s(1)}, {s(2)}, {s(3)},
                      {s(4), h(6)}, {s(5), h(7)})

#undef TVX2_MAPPED_CONVERTER

std::vector<P<CChannelConverter>> createChannelConverters() {
  std::vector<P<CChannelConverter>> converters;
  // Reserved first, so that no push_back allocates and drops a new converter.
  converters.reserve(26);
  // Ownership passes to the vector at once, so if a later new throws, the converters already added
  // are released with it. The reserve equals the 26 calls below and has to grow with them.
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
  // Acmod 5 selects this row although the default for 4 to 6 channels stands before it, since a
  // matching key is looked for first. Acmod 7 matches neither key and falls back to that default.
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
