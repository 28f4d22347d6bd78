#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "audio/common/IBaseDirectories.h"
#include "audio/common/ILogManager.h"
#include "audio/ITVXContextAudio.h"
#include "core/memory/IMemoryManager.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace tvx2::audio {

// The media context: a memory manager, base directories and a log named "log" of its
// own, and the plain state that its users keep in it. Making one makes base
// directories, which make the system object on first use.
//
//   ovra::P<ITVXContextAudio> context = createTVXContextAudio();
//   context->setValue(1, uri, ovra::String("seen"));  // context->getValue(1, uri) == "seen"
class CTVXContextAudio : public ovra::CObject, public virtual ITVXContextAudio {
public:
  // Throws what making the base directories throws.
  CTVXContextAudio();

  void setMemoryManager(ovra::IMemoryManager* memoryManager) override;
  ovra::P<ovra::IMemoryManager> getMemoryManager() override;
  void setFlagB(bool flag) override;
  bool getFlagB() override;
  void setFlagA(bool flag) override;
  bool getFlagA() override;
  ovra::P<common::IBaseDirectories> getBaseDirectories() override;
  ovra::P<common::ILogManager> getLogManager() override;
  void setLogManager(common::ILogManager* logManager) override;
  ovra::String getValue(int32_t kind, const ovra::IURI& uri) override;
  void setValue(int32_t kind, const ovra::IURI& uri, const ovra::String& value) override;
  void addListEntry(const ovra::String& entry) override;
  int32_t getListCount() override;
  ovra::String getListEntry(int32_t index) override;
  void clearList() override;
  bool hasOptions(int32_t mask) override;
  void setOptions(int64_t options) override;
  int64_t getOptions() override;
  ovra::P<ovra::IBase> getOwner() override;
  void setOwner(ovra::IBase* owner) override;
  bool getFlagC() override;
  void setFlagC(bool flag) override;

  // The flags, the options, the list and the values, not the services or the owner.
  // serialize throws CError, writing nothing, when a list or map holds more than 65,535
  // entries (counts are 16-bit); both pass the stream's errors on.
  void serialize(ovra::IDataOutStream& out) const override;
  bool deserialize(ovra::IDataInStream& in) override;

private:
  // URI texts in the order of IString::compare.
  struct TextOrder {
    bool operator()(const ovra::String& a, const ovra::String& b) const;
  };
  using Values = std::map<ovra::String, ovra::String, TextOrder>;

  ovra::P<ovra::IMemoryManager> memoryManager;
  ovra::P<common::IBaseDirectories> baseDirectories;
  ovra::P<common::ILogManager> logManager;
  std::map<int32_t, Values> registry;
  std::vector<ovra::String> list;
  ovra::P<ovra::IBase> owner;
  bool flagA;
  bool flagB;
  int64_t options;
  bool flagC;
};

// A new media context.
ovra::P<ITVXContextAudio> createTVXContextAudio();

}  // namespace tvx2::audio
