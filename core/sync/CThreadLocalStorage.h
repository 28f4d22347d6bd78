#pragma once

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IThreadLocalStorage.h"

namespace ovra {

class CThreadLocalStorageManager;

// A thread-local slot of the process-wide thread-local storage manager: any number of
// them costs one native TLS index. The slot number is given back when the object goes,
// and every thread's values in it are cleared then.
class CThreadLocalStorage : public CObject, public virtual IThreadLocalStorage {
public:
  static P<CThreadLocalStorage> create();

  CThreadLocalStorage();
  ~CThreadLocalStorage() override;
  CThreadLocalStorage(const CThreadLocalStorage&) = delete;
  CThreadLocalStorage& operator=(const CThreadLocalStorage&) = delete;

  void setValue(void* value) override;
  void* getValue() const override;
  void setObject(IBase* object) override;
  IBase* getObject() const override;

private:
  int32_t slot;
  P<CThreadLocalStorageManager> manager;
};

}  // namespace ovra
