#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/filesystem/IFileTimes.h"

namespace ovra {

// File times as a value: set at construction, never changed.
class CFileTimes : public CObject, public virtual IFileTimes {
public:
  CFileTimes(int64_t creation, int64_t lastAccess, int64_t lastWrite);

  int64_t getCreationTime() const override;
  int64_t getLastAccessTime() const override;
  int64_t getLastWriteTime() const override;

private:
  int64_t creation;
  int64_t lastAccess;
  int64_t lastWrite;
};

// A new CFileTimes; the arguments in the order of the constructor's.
P<CFileTimes> makeFileTimes(int64_t creation, int64_t lastAccess, int64_t lastWrite);

}  // namespace ovra
