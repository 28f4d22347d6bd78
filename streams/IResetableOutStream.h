#pragma once

#include "core/object/P.h"
#include "streams/IOutStream.h"
#include "streams/IStreamMarker.h"

namespace ovra {

// An output stream that can go back to a position it saved in a marker.
//
//   P<IStreamMarker> mark = stream->createMarker();
//   stream->resetToMarker(mark.get());
class IResetableOutStream : public virtual IOutStream {
public:
  // A new marker holding the current position.
  virtual P<IStreamMarker> createMarker() = 0;
  // Moves to the marker's position. Throws CCastError for a marker made by another
  // class of stream, CInvalidArgError for a null marker; the seek's own errors pass on.
  virtual void resetToMarker(IStreamMarker* marker) = 0;
};

}  // namespace ovra
