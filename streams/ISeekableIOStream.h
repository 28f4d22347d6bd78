#pragma once

#include <cstdint>

#include "streams/IResetableIOStream.h"

namespace ovra {

// A resetable input-output stream that moves to any position it allows; whether a
// position past the end is allowed is each class's own.
//
//   stream->seekFromEnd(-4);  // to the last four bytes
class ISeekableIOStream : public virtual IResetableIOStream {
public:
  // Moves to `position`.
  virtual void seekFromStart(int64_t position) = 0;
  // Moves to the size plus `offset`.
  virtual void seekFromEnd(int64_t offset) = 0;
  // Moves to the current position plus `offset`.
  virtual void seekFromCurrent(int64_t offset) = 0;
};

}  // namespace ovra
