#pragma once

#include <cstdint>

#include "audio/common/IBaseDirectories.h"
#include "audio/common/ILogManager.h"
#include "core/memory/IMemoryManager.h"
#include "core/object/IBase.h"
#include "core/object/ISerializable.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace tvx2::common {

// What the objects of one pipeline share: the memory manager for their blocks, the log
// for their messages, base directories, and plain state that the context keeps for its
// users without giving it a meaning (three flags, 64 option bits, a list of strings, a
// registry of strings by kind and URI, an owner). No lock: one pipeline, one thread at
// a time.
//
//   ovra::P<ovra::IMemoryBlock> frame = context->getMemoryManager()->allocate(4608);
//   context->getLogManager()->logText(ILogManager::kLogInfo, ovra::String("opened"));
class ITVXContext : public virtual ovra::IBase, public virtual ovra::ISerializable {
public:
  virtual void setMemoryManager(ovra::IMemoryManager* memoryManager) = 0;
  virtual ovra::P<ovra::IMemoryManager> getMemoryManager() = 0;
  virtual void setFlagB(bool flag) = 0;
  virtual bool getFlagB() = 0;
  virtual void setFlagA(bool flag) = 0;
  virtual bool getFlagA() = 0;
  virtual ovra::P<IBaseDirectories> getBaseDirectories() = 0;
  virtual ovra::P<ILogManager> getLogManager() = 0;
  virtual void setLogManager(ILogManager* logManager) = 0;
  // The value stored under the kind and the URI's text; the null string when none is.
  virtual ovra::String getValue(int32_t kind, const ovra::IURI& uri) = 0;
  // Stores the value under the kind and the URI's text, replacing an earlier one.
  virtual void setValue(int32_t kind, const ovra::IURI& uri, const ovra::String& value) = 0;
  virtual void addListEntry(const ovra::String& entry) = 0;
  virtual int32_t getListCount() = 0;
  // The entry at the index, 0 being the first added; throws CInvalidArgError for an
  // index outside the list.
  virtual ovra::String getListEntry(int32_t index) = 0;
  virtual void clearList() = 0;
  // True when every bit of the mask, widened with its sign, is set in the options.
  virtual bool hasOptions(int32_t mask) = 0;
  virtual void setOptions(int64_t options) = 0;
  virtual int64_t getOptions() = 0;
  virtual ovra::P<ovra::IBase> getOwner() = 0;
  virtual void setOwner(ovra::IBase* owner) = 0;
  virtual bool getFlagC() = 0;
  virtual void setFlagC(bool flag) = 0;
};

}  // namespace tvx2::common
