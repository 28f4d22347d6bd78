#include "core/sync/CThreadLocalStorageManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/ISimpleThreadLocalStorageFactory.h"
#include "core/sync/Mutex.h"
#include "win32/system/threads/IThreadManager.h"

namespace ovra {

P<CThreadLocalStorageManager> CThreadLocalStorageManager::create() {
  return P<CThreadLocalStorageManager>::adopt(new CThreadLocalStorageManager());
}

CThreadLocalStorageManager::CThreadLocalStorageManager()
    : native(getSimpleThreadLocalStorageFactory()->create()),
      mutex(createMutex()),
      threadManager(getThreadManager()),
      records(nullptr),
      slotCounter(0),
      freeMarks(nullptr),
      freeMarkLength(0) {}

CThreadLocalStorageManager::~CThreadLocalStorageManager() {
  ThreadRecord* record = records;
  records = nullptr;
  while (record) {
    ThreadRecord* following = record->next;
    deleteRecord(record);
    record = following;
  }
  delete[] freeMarks;
}

int32_t CThreadLocalStorageManager::allocateSlot() {
  CMutexLock lock(mutex);
  return slotCounter++;
}

void CThreadLocalStorageManager::freeSlot(int32_t slot) {
  CMutexLock lock(mutex);
  if (slot < 0 || slot >= slotCounter) return;
  for (ThreadRecord* record = records; record; record = record->next) {
    if (record->count <= slot) continue;
    Entry& entry = record->values[slot];
    IBase* object = entry.object;
    entry.value = nullptr;
    entry.object = nullptr;
    if (object) object->release();
  }
  if (slot == slotCounter - 1) {
    // The counter falls back over every freed slot right below it.
    slotCounter = slot;
    while (slotCounter > 0 && slotCounter - 1 < freeMarkLength && freeMarks[slotCounter - 1]) {
      freeMarks[slotCounter - 1] = 0;
      --slotCounter;
    }
    return;
  }
  if (slot >= freeMarkLength) {
    unsigned char* marks = new unsigned char[static_cast<size_t>(slotCounter)]();
    if (freeMarkLength > 0) std::memcpy(marks, freeMarks, static_cast<size_t>(freeMarkLength));
    delete[] freeMarks;
    freeMarks = marks;
    freeMarkLength = slotCounter;
  }
  freeMarks[slot] = 1;
}

CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::currentRecord() const {
  return static_cast<ThreadRecord*>(native->get());
}

void* CThreadLocalStorageManager::getValue(int32_t slot) const {
  ThreadRecord* record = currentRecord();
  return record && slot >= 0 && slot < record->count ? record->values[slot].value : nullptr;
}

IBase* CThreadLocalStorageManager::getObject(int32_t slot) const {
  ThreadRecord* record = currentRecord();
  return record && slot >= 0 && slot < record->count ? record->values[slot].object : nullptr;
}

void CThreadLocalStorageManager::setValue(int32_t slot, void* value) {
  // No record has an entry before its first.
  if (slot < 0) return;
  recordFor(slot)->values[slot].value = value;
}

void CThreadLocalStorageManager::setObject(int32_t slot, IBase* object) {
  if (slot < 0) return;
  Entry& entry = recordFor(slot)->values[slot];
  if (object) object->addRef();
  IBase* old = entry.object;
  entry.object = object;
  if (old) old->release();
}

CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::recordFor(int32_t slot) {
  ThreadRecord* record = currentRecord();
  if (!record) {
    std::unique_ptr<ThreadRecord> fresh(
        new ThreadRecord{threadManager->getCurrentThreadId(), 0, nullptr, nullptr});
    CMutexLock lock(mutex);
    // A record left by an ended thread whose id this thread now has.
    releaseThread(fresh->threadId);
    fresh->next = records;
    records = fresh.get();
    native->set(fresh.get());
    record = fresh.release();
  }
  if (slot >= record->count) {
    CMutexLock lock(mutex);
    const int32_t count = std::max(slotCounter, slot + 1);
    Entry* grown = new Entry[static_cast<size_t>(count)]();
    if (record->count > 0) std::copy(record->values, record->values + record->count, grown);
    delete[] record->values;
    record->values = grown;
    record->count = count;
  }
  return record;
}

void CThreadLocalStorageManager::releaseThread(uint64_t threadId) {
  if (threadId == kCallingThread) threadId = threadManager->getCurrentThreadId();
  ThreadRecord* dropped = nullptr;
  {
    CMutexLock lock(mutex);
    for (ThreadRecord** link = &records; *link; link = &(*link)->next) {
      if ((*link)->threadId != threadId) continue;
      dropped = *link;
      *link = dropped->next;
      break;
    }
  }
  if (!dropped) return;
  // The calling thread must not find its deleted record again.
  if (dropped == currentRecord()) native->set(nullptr);
  // Outside the lock: the objects' destructors may use thread-local storage themselves.
  deleteRecord(dropped);
}

void CThreadLocalStorageManager::deleteRecord(ThreadRecord* record) {
  for (int32_t i = 0; i < record->count; ++i) {
    if (IBase* object = record->values[i].object) object->release();
  }
  delete[] record->values;
  delete record;
}

}  // namespace ovra
