#include "audio/common/CLogManager.h"

#include <tinyxml.h>

#include <cstring>

#include "core/errors/CException.h"
#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "text/CStringFormat.h"
#include "win32/system/time/ITimeManager.h"

namespace tvx2::common {

namespace {

const char* levelName(int32_t level) {
  switch (level) {
    case ILogManager::kLogError: return "error";
    case ILogManager::kLogWarning: return "warning";
    case ILogManager::kLogInfo: return "info";
    case ILogManager::kLogDebug: return "debug";
    default: return "unknown";
  }
}

const char* utf8(const ovra::String& utf8Text) {
  return static_cast<const char*>(utf8Text->data());
}

}  // namespace

CLogManager::CLogManager(const ovra::String& name)
    : threshold(kLogInfo), root(new TiXmlElement(utf8(ovra::toUTF8String(name)))), keptBytes(0) {
  ovra::initMutex(mutex);
}

ovra::P<CLogManager> CLogManager::create(const ovra::String& name) {
  return ovra::P<CLogManager>::adopt(new CLogManager(name));
}

CLogManager::~CLogManager() {}

void CLogManager::setLevel(int32_t level) {
  threshold = level;
}

int32_t CLogManager::getLevel() const {
  return threshold;
}

void CLogManager::logElement(int32_t level, const TiXmlElement& element) {
  if (level > threshold) return;
  // The element is copied by printing and parsing it again, outside the lock.
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  element.Accept(&printer);
  TiXmlDocument parsed;
  parsed.Parse(printer.CStr());
  const TiXmlElement* copy = parsed.FirstChildElement();
  if (!copy) return;

  ovra::String time;
  ovra::P<ovra::ITimeManager> clock = ovra::getTimeManager();
  clock->formatDateTime(time, clock->getTimeUs());
  const ovra::String timeText = ovra::toUTF8String(time);
  TiXmlElement entry("logentry");
  entry.SetAttribute("level", levelName(level));
  entry.SetAttribute("time", utf8(timeText));
  entry.InsertEndChild(*copy);
  // What the entry adds to the printed log, but for the indent of the element's lines.
  const size_t bytes = printer.Size() + std::strlen(levelName(level)) +
                       static_cast<size_t>(timeText->byteLength()) +
                       sizeof("\t<logentry level=\"\" time=\"\">\n\t</logentry>\n");

  ovra::CMutexLock locked(mutex);
  root->InsertEndChild(entry);
  entryBytes.push_back(bytes);
  keptBytes += bytes;
  while (entryBytes.size() > 1 && (entryBytes.size() > kMaxEntries || keptBytes > kMaxBytes)) {
    root->RemoveChild(root->FirstChild());
    keptBytes -= entryBytes.front();
    entryBytes.pop_front();
  }
}

void CLogManager::logText(int32_t level, const ovra::String& text) {
  if (level > threshold) return;
  TiXmlElement element("textlog");
  element.InsertEndChild(TiXmlText(utf8(ovra::toUTF8String(text))));
  logElement(level, element);
}

void CLogManager::logException(int32_t level, const ovra::CException& exception) {
  ovra::CStringFormat format(ovra::String("Exception: Type='%s' Message='%s'"));
  format.pushString(exception.getTitle()).pushString(exception.getDescription());
  logText(level, format.getString());
}

void CLogManager::logString(int32_t level, const ovra::String& text) {
  if (level > threshold) return;
  TiXmlDocument parsed;
  const TiXmlElement* element = nullptr;
  try {
    parsed.Parse(utf8(ovra::toUTF8String(text)));
    if (!parsed.Error()) element = parsed.FirstChildElement();
  } catch (...) {
    // Whatever the parser raised, the text is logged as text.
    element = nullptr;
  }
  if (element) {
    logElement(level, *element);
    return;
  }
  // Not XML, or XML without an element (only a declaration or a comment).
  logText(level, text);
}

void CLogManager::getLog(ovra::String& out) {
  ovra::CMutexLock locked(mutex);
  if (root->NoChildren()) {
    out = ovra::String(ovra::String::Null());
    return;
  }
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\n");
  root->Accept(&printer);
  out = ovra::String::copyOfUTF8(printer.CStr(), static_cast<int>(printer.Size()));
}

void CLogManager::clear() {
  ovra::CMutexLock locked(mutex);
  root->Clear();
  entryBytes.clear();
  keptBytes = 0;
}

}  // namespace tvx2::common
