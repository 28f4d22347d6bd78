#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"

namespace tvx2::common {

// The directories of a media context: a temporary directory and two more that only
// their users fill. Each is a folder URI or null when never set; the setters keep a
// copy of the URI they are given.
//
//   ovra::P<ovra::IURI> temp = directories->getTempDirectory();  // the system's temp folder
//   directories->setDirectory2(cacheFolder);                     // a copy is kept
class IBaseDirectories : public virtual ovra::IBase {
public:
  virtual ovra::P<ovra::IURI> getTempDirectory() = 0;
  // Throws CInvalidArgError for a null URI.
  virtual void setTempDirectory(const ovra::P<ovra::IURI>& uri) = 0;
  virtual ovra::P<ovra::IURI> getDirectory2() = 0;
  // Throws CInvalidArgError for a null URI.
  virtual void setDirectory2(const ovra::P<ovra::IURI>& uri) = 0;
  virtual ovra::P<ovra::IURI> getDirectory3() = 0;
  // Throws CInvalidArgError for a null URI.
  virtual void setDirectory3(const ovra::P<ovra::IURI>& uri) = 0;
};

}  // namespace tvx2::common
