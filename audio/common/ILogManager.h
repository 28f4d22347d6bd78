#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "text/String.h"

class TiXmlElement;

namespace ovra {
class CException;
}

namespace tvx2::common {

// The media framework's log: an XML document in memory to which entries are appended
// with a level (0 error, 1 warning, 2 info, 3 debug) and the time, and which can be
// read back as text or cleared. An entry is kept when its level is at most the
// threshold. Any thread may log.
//
//   log->logText(kLogWarning, ovra::String("resampler dropped a frame"));
//   ovra::String text;
//   log->getLog(text);
class ILogManager : public virtual ovra::IBase {
public:
  static constexpr int32_t kLogError = 0;
  static constexpr int32_t kLogWarning = 1;
  static constexpr int32_t kLogInfo = 2;
  static constexpr int32_t kLogDebug = 3;

  // The threshold for the entries logged from now on.
  virtual void setLevel(int32_t level) = 0;
  virtual int32_t getLevel() const = 0;
  // Logs a copy of the element, which stays the caller's.
  virtual void logElement(int32_t level, const TiXmlElement& element) = 0;
  // Logs the text in a "textlog" element.
  virtual void logText(int32_t level, const ovra::String& text) = 0;
  // Logs "Exception: Type='<title>' Message='<description>'" as a text.
  virtual void logException(int32_t level, const ovra::CException& exception) = 0;
  // Logs the text's first element when the text is XML, else the text itself.
  virtual void logString(int32_t level, const ovra::String& text) = 0;
  // The whole log as XML text, one tab of indent per level and a line feed after each
  // line; the null string while the log has no entry.
  virtual void getLog(ovra::String& out) = 0;
  // Removes every entry.
  virtual void clear() = 0;
};

}  // namespace tvx2::common
