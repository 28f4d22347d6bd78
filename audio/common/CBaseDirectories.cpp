#include "audio/common/CBaseDirectories.h"

#include "core/errors/CInvalidArgError.h"
#include "core/registry/Services.h"
#include "win32/system/ISystem.h"

namespace tvx2::common {

using ovra::IURI;
using ovra::P;
using ovra::String;

CBaseDirectories::CBaseDirectories() : tempDirectory(ovra::getSystem()->getTempFolder()) {}

P<CBaseDirectories> CBaseDirectories::create() {
  return P<CBaseDirectories>::adopt(new CBaseDirectories());
}

P<IURI> CBaseDirectories::getTempDirectory() {
  return tempDirectory;
}

void CBaseDirectories::setTempDirectory(const P<IURI>& uri) {
  tempDirectory = copyOf(uri, "CBaseDirectories::setTempDirectory");
}

P<IURI> CBaseDirectories::getDirectory2() {
  return directory2;
}

void CBaseDirectories::setDirectory2(const P<IURI>& uri) {
  directory2 = copyOf(uri, "CBaseDirectories::setDirectory2");
}

P<IURI> CBaseDirectories::getDirectory3() {
  return directory3;
}

void CBaseDirectories::setDirectory3(const P<IURI>& uri) {
  directory3 = copyOf(uri, "CBaseDirectories::setDirectory3");
}

P<IURI> CBaseDirectories::copyOf(const P<IURI>& uri, const char* setter) const {
  if (!uri) throw ovra::CInvalidArgError(String("null URI"), String(setter), this, nullptr);
  return uri->clone();
}

}  // namespace tvx2::common
