#pragma once

#include <vector>

#include "audio/samplerateconverter/CChannelConverter.h"
#include "core/object/P.h"

namespace tvx2::samplerateconverter {

// One converter of each kind, in the order in which the sample-rate converter searches
// them: the first whose counts and key match wins, then the first default of the counts.
// Each kind is a class of its own over one table of per-plane recipes (ChannelConverters.cpp),
// where every mapping is written down once.
//
// Source channels are in FLAC's orders: 3 = left, right, centre; 4 = left, right, left
// surround, right surround; 5 = left, right, centre, left surround, right surround;
// 6 = left, right, centre, effects, left surround, right surround; 8 = the six, then two
// more surrounds. Keys other than the default name other layouts: a 3-channel source of
// key 4 is left, right and one surround; a 4-channel source of key 5 is left, right,
// centre and one surround. The 6-channel planes are in the 6-channel order, the
// 3-channel planes left, right, centre.
std::vector<ovra::P<CChannelConverter>> createChannelConverters();

}  // namespace tvx2::samplerateconverter
