#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/IWin32System.h"

namespace ovra::win32 {

// The system object: one per process, made by the registry on the first getSystem().
// Constructing it stops Windows from showing critical-error and open-file dialogs for
// the process and seeds the C runtime's random generator.
class CSystem : public CObject, public virtual IWin32System {
public:
  static P<CSystem> create();

  CSystem();

  // Asks the path converter.
  String uriToNativePath(const IURI& uri, bool textForOtherSchemes) override;
  bool isNT() override;
};

}  // namespace ovra::win32
