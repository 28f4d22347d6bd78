#include "core/errors/uriToNativePathViaSystem.h"

#include "core/errors/CMethodNotImplementedError.h"

namespace ovra {

// The system object offers no URI conversion yet (it needs the path converter), so a
// native form cannot be had: the error being built fails with this one in its place.
String uriToNativePathViaSystem(const IURI& /*uri*/, bool /*textForOtherSchemes*/) {
  throw CMethodNotImplementedError(String("ovra::ISystem::uriToNativePath"), nullptr, nullptr);
}

}  // namespace ovra
