#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// The three times of a file, in milliseconds since 1900-01-01 00:00 UTC.
//
//   P<IFileTimes> times = makeFileTimes(created, accessed, written);
//   int64_t written = times->getLastWriteTime();
class IFileTimes : public virtual IBase {
public:
  virtual int64_t getCreationTime() const = 0;
  virtual int64_t getLastAccessTime() const = 0;
  virtual int64_t getLastWriteTime() const = 0;
};

}  // namespace ovra
