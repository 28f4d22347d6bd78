#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/String.h"
#include "win32/filesystem/IFileTimes.h"
#include "win32/filesystem/IVersion.h"

namespace ovra {

// What Windows says about one file, read once: the eight standard strings of its
// version resource (empty when absent), its file version, its size and its times.
//
//   P<IFileInformation> info = getSystem()->getFileInformation(uri);
//   String company = info->getCompanyName();
class IFileInformation : public virtual IBase {
public:
  virtual String getCompanyName() const = 0;
  virtual String getLegalCopyright() const = 0;
  virtual String getLegalTrademarks() const = 0;
  virtual String getOriginalFilename() const = 0;
  virtual String getProductName() const = 0;
  virtual String getProductVersion() const = 0;
  virtual String getFileDescription() const = 0;
  virtual String getInternalName() const = 0;
  // Null when the file has no fixed version information.
  virtual P<IVersion> getFileVersion() const = 0;
  virtual int64_t getFileSize() const = 0;
  virtual P<IFileTimes> getFileTimes() const = 0;
};

}  // namespace ovra
