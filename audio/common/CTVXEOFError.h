#pragma once

#include "core/errors/CError.h"
#include "core/object/P.h"
#include "text/String.h"

namespace tvx2::common {

// A request past the end of the media data, title "CTVXEOFError". Not a CTVXError:
// handlers of that do not catch it. It writes nothing to the debugger output.
//
//   throw CTVXEOFError(ovra::String("End of stream."));
class CTVXEOFError : public ovra::CError {
public:
  // A null description becomes "Unspecified error" (CError's default).
  explicit CTVXEOFError(const ovra::String& description);
  CTVXEOFError(const CTVXEOFError& other) = default;

  ovra::P<ovra::CException> clone() const override;
};

}  // namespace tvx2::common
