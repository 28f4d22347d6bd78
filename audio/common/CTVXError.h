#pragma once

#include "core/errors/CError.h"
#include "core/object/P.h"
#include "text/String.h"

namespace tvx2::common {

// The error of the media framework, title "CTVXError". Making one writes its
// description and a line feed to the debugger output, so that every framework error
// shows there even when a caller catches it; copies and clones write nothing.
//
//   throw CTVXError(ovra::String("FLAC decoder could not be created."));
class CTVXError : public ovra::CError {
public:
  // A null description becomes "Unspecified error" (CError's default).
  explicit CTVXError(const ovra::String& description);
  CTVXError(const CTVXError& other) = default;

  ovra::P<ovra::CException> clone() const override;
};

}  // namespace tvx2::common
