#pragma once

#include "core/object/IBase.h"

namespace ovra {

// A saved position of a stream, opaque to everyone but the stream class that made it:
// each such class defines a marker interface of its own that tells the position, and
// accepts only those in resetToMarker. A marker is not tied to the stream that made it.
//
//   P<IStreamMarker> mark = stream->createMarker();
//   stream->resetToMarker(mark.get());
class IStreamMarker : public virtual IBase {
public:
  // Does nothing in every marker.
  virtual void noOperation() = 0;
};

}  // namespace ovra
