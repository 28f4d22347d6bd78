#pragma once

#include "audio/common/ITVXContext.h"

namespace tvx2::audio {

// The context of an audio pipeline: the host stream, the FLAC source and the audio
// input stream of one opened file share it.
//
//   ovra::P<ITVXContextAudio> context = createTVXContextAudio();
class ITVXContextAudio : public virtual common::ITVXContext {};

}  // namespace tvx2::audio
