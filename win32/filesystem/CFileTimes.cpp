#include "win32/filesystem/CFileTimes.h"

namespace ovra {

CFileTimes::CFileTimes(int64_t creation, int64_t lastAccess, int64_t lastWrite)
    : creation(creation), lastAccess(lastAccess), lastWrite(lastWrite) {}

int64_t CFileTimes::getCreationTime() const {
  return creation;
}

int64_t CFileTimes::getLastAccessTime() const {
  return lastAccess;
}

int64_t CFileTimes::getLastWriteTime() const {
  return lastWrite;
}

P<CFileTimes> makeFileTimes(int64_t creation, int64_t lastAccess, int64_t lastWrite) {
  return P<CFileTimes>::adopt(new CFileTimes(creation, lastAccess, lastWrite));
}

}  // namespace ovra
