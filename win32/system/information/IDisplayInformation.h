#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra {

class IArray;
class IDisplaySetting;

// One display device of the desktop: its name, the mode it is in and every mode it can
// be put in.
//
//   P<IDisplayInformation> display = ...;  // from the system object's list of displays
//   int modes = display->getSettings()->size();
class IDisplayInformation : public virtual IBase {
public:
  // The device's descriptive name, without blanks at either end.
  virtual String getDeviceName() const = 0;
  // The mode in use; every value 0 when the device did not report one.
  virtual P<IDisplaySetting> getCurrentSetting() const = 0;
  // Every mode the device reports, as IDisplaySetting elements in the system's order.
  // The array is the object's own, not a copy.
  virtual P<IArray> getSettings() const = 0;
};

}  // namespace ovra
