#pragma once

#include "core/errors/IStringLocalizer.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "core/values/CValueList.h"
#include "text/String.h"

namespace ovra {

// The localizer behind getStringLocalizer (core/registry/Services.h). It holds only the
// texts that callers set; the library itself only asks, so unless a caller sets texts
// every lookup gives the caller's default. clear, set and localize are serialised by a
// recursive mutex of its own, which localize holds while it asks the parent, so locks
// are taken from child to parent. setParent takes no lock: it must not race a localize.
//
//   P<CStringLocalizer> texts = CStringLocalizer::create();
//   texts->setParent(getStringLocalizer().get());
class CStringLocalizer : public CObject, public virtual IStringLocalizer {
public:
  CStringLocalizer();
  CStringLocalizer(const CStringLocalizer&) = delete;
  CStringLocalizer& operator=(const CStringLocalizer&) = delete;

  static P<CStringLocalizer> create();

  void clear() override;
  void setParent(IStringLocalizer* parent) override;
  void set(const String& key, const String& text) override;
  // The text set here when there is one (an empty one too), else the parent's answer,
  // else defaultText itself.
  String localize(const String& key, const String& defaultText) override;

private:
  CValueList dictionary;
  P<IStringLocalizer> parent;
  P<IMutex> mutex;
};

}  // namespace ovra
