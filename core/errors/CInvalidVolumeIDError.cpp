#include "core/errors/CInvalidVolumeIDError.h"

namespace ovra {

CInvalidVolumeIDError::CInvalidVolumeIDError(const String& volumeId)
    : CError(String(String::Null()), String("Invalid Volume ID Error")) {
  setDescription(String("Invalid volume id: ") + volumeId);
}

P<CException> CInvalidVolumeIDError::clone() const {
  return P<CException>::adopt(new CInvalidVolumeIDError(*this));
}

}  // namespace ovra
