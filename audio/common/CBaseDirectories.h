#pragma once

#include "audio/common/IBaseDirectories.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"

namespace tvx2::common {

// Base directories whose temporary directory is the system's temporary folder. Making
// the first one is what first makes the system object, on the calling thread. No lock:
// one caller at a time.
//
//   ovra::P<IBaseDirectories> directories = CBaseDirectories::create();
class CBaseDirectories : public ovra::CObject, public virtual IBaseDirectories {
public:
  // Both throw what making the system object or asking it for the temporary folder
  // throws.
  CBaseDirectories();
  static ovra::P<CBaseDirectories> create();

  ovra::P<ovra::IURI> getTempDirectory() override;
  void setTempDirectory(const ovra::P<ovra::IURI>& uri) override;
  ovra::P<ovra::IURI> getDirectory2() override;
  void setDirectory2(const ovra::P<ovra::IURI>& uri) override;
  ovra::P<ovra::IURI> getDirectory3() override;
  void setDirectory3(const ovra::P<ovra::IURI>& uri) override;

private:
  // A copy of the URI; throws CInvalidArgError for a null one, naming the setter.
  ovra::P<ovra::IURI> copyOf(const ovra::P<ovra::IURI>& uri, const char* setter) const;

  ovra::P<ovra::IURI> tempDirectory;
  ovra::P<ovra::IURI> directory2;
  ovra::P<ovra::IURI> directory3;
};

}  // namespace tvx2::common
