#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "text/String.h"

namespace ovra {

// Hears how far a copy has come; answering false cancels it. Copies report after each
// block; the system object's local copy reports per file with the file's name.
//
//   bool onProgress(int64_t done, int64_t total) override { return !cancelled; }
class IProgressListener : public virtual IBase {
public:
  virtual bool onProgress(int64_t done, int64_t total) = 0;
  virtual bool onFileProgress(const String& name, int64_t done, int64_t total) = 0;
};

}  // namespace ovra
