#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/String.h"
#include "win32/system/information/CMacAddress.h"

namespace ovra {

// One network adapter of the machine as a value, as Windows described it when the
// object was made.
//
//   P<IArray> adapters = getSystem()->getNetworkAdapters();
//   auto* first = castChecked<INetworkAdapterInformation>(adapters->getAt(0));
//   String mac;
//   first->getMacAddress()->toString(mac);  // "00-1A-2B-3C-4D-5E"
class INetworkAdapterInformation : public virtual IBase {
public:
  // The adapter's description; its GUID name ("{...}") when Windows gives none.
  virtual String getDescription() const = 0;
  // The name the user sees; the GUID name when Windows gives none.
  virtual String getFriendlyName() const = 0;
  virtual String getDnsSuffix() const = 0;
  // The first six bytes of the hardware address; 00-00-00-00-00-00 when it has none.
  virtual P<CMacAddress> getMacAddress() const = 0;
  virtual bool isDhcpEnabled() const = 0;
};

}  // namespace ovra
