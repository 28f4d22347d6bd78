#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "audio/common/ILogManager.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"

namespace tvx2::common {

// The log over TinyXML. Entries go under a root element named after the log, each a
// "logentry" element with the attributes "level" (the level's name) and "time" (the
// current UTC time in the user's short date and time formats, to the minute) around
// a copy of the logged element. Texts are kept as UTF-8, and read back as such. The log
// keeps the newest entries only, at most kMaxEntries of them and kMaxBytes of their
// printed text, so that a long-lived context (a host that restarts a stream again and
// again) does not grow without end: an entry that goes past either bound drops the
// oldest ones. The newest entry is always kept, however large.
//
//   P<ILogManager> log = CLogManager::create(ovra::String("log"));
class CLogManager : public ovra::CObject, public virtual ILogManager {
public:
  static constexpr size_t kMaxEntries = 1000;
  static constexpr size_t kMaxBytes = 256 * 1024;

  explicit CLogManager(const ovra::String& name);
  static ovra::P<CLogManager> create(const ovra::String& name);
  ~CLogManager() override;

  void setLevel(int32_t level) override;
  int32_t getLevel() const override;
  void logElement(int32_t level, const TiXmlElement& element) override;
  void logText(int32_t level, const ovra::String& text) override;
  void logException(int32_t level, const ovra::CException& exception) override;
  void logString(int32_t level, const ovra::String& text) override;
  void getLog(ovra::String& out) override;
  void clear() override;

private:
  std::atomic<int32_t> threshold;
  std::unique_ptr<TiXmlElement> root;
  // The printed size of each entry under the root, oldest first, and their sum.
  std::deque<size_t> entryBytes;
  size_t keptBytes;
  ovra::P<ovra::IMutex> mutex;
};

}  // namespace tvx2::common
