#pragma once

#include "core/errors/CError.h"

namespace ovra {

// A volume was named by an id that no volume has.
//
//   throw CInvalidVolumeIDError(id);
class CInvalidVolumeIDError : public CError {
public:
  explicit CInvalidVolumeIDError(const String& volumeId);
  CInvalidVolumeIDError(const CInvalidVolumeIDError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
