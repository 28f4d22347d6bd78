#pragma once

#include "core/object/IBase.h"
#include "text/String.h"

namespace ovra {

// Turns message keys ("ovra.CNoSuchObjectError.desc") into the texts that users see:
// the text set for the key here, else the parent's answer, else the caller's default.
// Keys are compared exactly, letter case included.
//
//   localizer->set(String("ovra.app.title"), String(L"Titel"));
//   String title = localizer->localize(String("ovra.app.title"), String(L"Title"));
class IStringLocalizer : public virtual IBase {
public:
  // Forgets every text that was set.
  virtual void clear() = 0;
  // The localizer to ask for keys without a text here; may be null. The chain of
  // parents must not lead back to this localizer.
  virtual void setParent(IStringLocalizer* parent) = 0;
  // Sets the text for the key, replacing any text set before. An empty text is a text.
  virtual void set(const String& key, const String& text) = 0;
  virtual String localize(const String& key, const String& defaultText) = 0;
};

}  // namespace ovra
