#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "core/sync/ISimpleThreadLocalStorage.h"

namespace ovra {

class IThreadManager;

// The process-wide store behind every CThreadLocalStorage slot: one record per thread,
// found through a single native TLS index, holding that thread's value and object for
// each slot number. A thread gets its record on its first set; threads started by the
// thread manager drop theirs when their work returns (releaseThread), others keep theirs
// until the manager goes at unload or a new thread with the same id makes its own.
//
//   int32_t slot = manager->allocateSlot();
//   manager->setValue(slot, pointer);  // the calling thread's
//   manager->freeSlot(slot);           // cleared in every thread
class CThreadLocalStorageManager : public CObject {
public:
  // The id that stands for the calling thread in releaseThread.
  static constexpr uint64_t kCallingThread = 0xFFFFFFFFFFFFFFFFull;

  static P<CThreadLocalStorageManager> create();

  CThreadLocalStorageManager();
  ~CThreadLocalStorageManager() override;
  CThreadLocalStorageManager(const CThreadLocalStorageManager&) = delete;
  CThreadLocalStorageManager& operator=(const CThreadLocalStorageManager&) = delete;

  // One more than the highest slot in use. A freed slot below it is not handed out
  // again until the slots above it are freed too.
  int32_t allocateSlot();
  // Clears the slot in every record, releasing the objects kept in it. No thread may
  // use the slot any more.
  void freeSlot(int32_t slot);

  // The calling thread's entry; null when the thread has set nothing there. A negative
  // slot has no entry: it reads as null, and setting or freeing it does nothing.
  void* getValue(int32_t slot) const;
  IBase* getObject(int32_t slot) const;
  void setValue(int32_t slot, void* value);
  // Keeps a reference to the object and releases the one it replaces.
  void setObject(int32_t slot, IBase* object);

  // Drops the record of that thread (kCallingThread: the calling one) and releases its
  // objects. The calling thread starts afresh when it uses a slot again.
  void releaseThread(uint64_t threadId);

private:
  struct Entry {
    void* value;
    IBase* object;
  };
  struct ThreadRecord {
    uint64_t threadId;
    int32_t count;
    Entry* values;
    ThreadRecord* next;
  };

  ThreadRecord* currentRecord() const;
  // The calling thread's record, made or grown so that it has an entry for `slot`.
  ThreadRecord* recordFor(int32_t slot);
  static void deleteRecord(ThreadRecord* record);

  P<ISimpleThreadLocalStorage> native;
  P<IMutex> mutex;
  P<IThreadManager> threadManager;
  ThreadRecord* records;
  int32_t slotCounter;
  unsigned char* freeMarks;
  int32_t freeMarkLength;
};

}  // namespace ovra
