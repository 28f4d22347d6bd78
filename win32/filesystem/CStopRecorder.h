#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/String.h"
#include "win32/filesystem/IProgressListener.h"

namespace ovra::win32 {

// Passes progress on to a listener and notes whether it ever asked to stop: a copy that
// a listener stops returns as a whole one does, and a move must not then delete its
// source.
//
//   P<CStopRecorder> heard = P<CStopRecorder>::adopt(new CStopRecorder(listener));
//   fileSystem->copyFile(from, to, true, heard.get());
//   if (!heard->stopped) deleteTheSource();
class CStopRecorder : public CObject, public virtual IProgressListener {
public:
  explicit CStopRecorder(IProgressListener* listener) : listener(listener) {}

  bool onProgress(int64_t done, int64_t total) override {
    return noted(listener->onProgress(done, total));
  }
  bool onFileProgress(const String& name, int64_t done, int64_t total) override {
    return noted(listener->onFileProgress(name, done, total));
  }

  bool stopped = false;

private:
  bool noted(bool going) {
    stopped = stopped || !going;
    return going;
  }

  P<IProgressListener> listener;
};

}  // namespace ovra::win32
