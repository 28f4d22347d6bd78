#pragma once

#include <cstdint>

#include "streams/IURI.h"
#include "win32/filesystem/CFileTimes.h"

namespace ovra::win32 {

// The times of a file, read once when the object is made. A file that cannot be opened
// for reading (missing, a folder, locked against readers) gives three times of 0.
//
//   P<IFileTimes> times = P<IFileTimes>::adopt(new CFileTimes(uri));
class CFileTimes : public virtual ovra::CFileTimes {
public:
  // Reads the times of the file that a "file" URI names; raises nothing of its own, the
  // path converter's errors pass.
  explicit CFileTimes(const IURI& uri);

private:
  struct Times {
    int64_t creation = 0;
    int64_t lastAccess = 0;
    int64_t lastWrite = 0;
  };

  explicit CFileTimes(const Times& times);
  static Times readTimes(const IURI& uri);
};

}  // namespace ovra::win32
