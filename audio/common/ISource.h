#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace tvx2::common {

// A source of media named by a URI: opened, read from start to end (or forward to a
// time), closed, and opened again from the start.
//
//   source->open();
//   double seconds = source->getDuration();
class ISource : public virtual ovra::IBase {
public:
  virtual bool isOpen() const = 0;
  // Opens the media; an open source stays as it is. Each class says what it throws.
  virtual void open() = 0;
  // Closes the media; raises nothing, and closing a closed source changes nothing.
  virtual void close() = 0;
  // Moves forward to the given time in seconds; each class says how and what it throws.
  virtual void seek(double seconds) = 0;
  // Seconds; -1.0 while unknown.
  virtual double getDuration() const = 0;
  virtual int32_t getPriority() const = 0;
  // True when no more media will come.
  virtual bool isEOF() const = 0;
  // A time in seconds that the source keeps for its users.
  virtual void setStartOffset(double seconds) = 0;
  virtual double getStartOffset() const = 0;
  virtual ovra::P<ovra::IURI> getURI() const = 0;
  virtual bool isValid() const = 0;
  virtual ovra::String getName() const = 0;
};

}  // namespace tvx2::common
