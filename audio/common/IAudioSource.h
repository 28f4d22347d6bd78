#pragma once

#include <cstdint>

#include "audio/common/ISource.h"
#include "audio/IAudioChunk.h"
#include "core/object/IBase.h"
#include "core/object/P.h"

namespace tvx2::common {

// A source of audio: chunks of interleaved little-endian PCM in the format its getters
// report (1-byte samples unsigned around 128, wider ones signed).
//
//   while (ovra::P<audio::IAudioChunk> chunk = source->getNextAudioChunk()) play(*chunk);
class IAudioSource : public virtual ISource {
public:
  virtual ovra::P<ovra::IBase> getProperties() const = 0;
  virtual void setProperties(ovra::IBase* properties) = 0;
  // The next chunk, or null when the source has no more to give; each class says what
  // it throws.
  virtual ovra::P<audio::IAudioChunk> getNextAudioChunk() = 0;
  virtual int32_t getSampleRate() const = 0;
  virtual int32_t getChannels() const = 0;
  virtual int32_t getBytesPerSample() const = 0;
  // The channel-layout mask of the channels (libavcodec's convention), 0 when none fits.
  virtual int32_t getChannelLayout() const = 0;
};

}  // namespace tvx2::common
