#include "core/errors/CStringLocalizer.h"

#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"

namespace ovra {

CStringLocalizer::CStringLocalizer() : dictionary(true) {
  initMutex(mutex);
}

P<CStringLocalizer> CStringLocalizer::create() {
  return P<CStringLocalizer>::adopt(new CStringLocalizer());
}

void CStringLocalizer::clear() {
  CMutexLock lock(mutex);
  dictionary.clear();
}

void CStringLocalizer::setParent(IStringLocalizer* parent) {
  this->parent = P<IStringLocalizer>(parent);
}

void CStringLocalizer::set(const String& key, const String& text) {
  CMutexLock lock(mutex);
  dictionary.set(key, text.getPointer());
}

String CStringLocalizer::localize(const String& key, const String& defaultText) {
  CMutexLock lock(mutex);
  String text = dictionary.getString(key);
  // Only a missing text falls through; one set to the empty string is an answer.
  if (!text->isNull()) return text;
  if (parent) return parent->localize(key, defaultText);
  return defaultText;
}

}  // namespace ovra
