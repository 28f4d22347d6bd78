#include "audio/CTVXContextAudio.h"

#include "audio/common/CBaseDirectories.h"
#include "audio/common/CLogManager.h"
#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/memory/CMemoryManager.h"
#include "streams/IDataInStream.h"
#include "streams/IDataOutStream.h"

namespace tvx2::audio {

using ovra::IBase;
using ovra::IURI;
using ovra::P;
using ovra::String;

bool CTVXContextAudio::TextOrder::operator()(const String& a, const String& b) const {
  return a->compare(*b) < 0;
}

CTVXContextAudio::CTVXContextAudio()
    : memoryManager(ovra::CMemoryManager::create()),
      baseDirectories(common::CBaseDirectories::create()),
      logManager(common::CLogManager::create(String("log"))),
      flagA(true),
      flagB(false),
      options(0),
      flagC(false) {}

void CTVXContextAudio::setMemoryManager(ovra::IMemoryManager* manager) {
  memoryManager = P<ovra::IMemoryManager>(manager);
}

P<ovra::IMemoryManager> CTVXContextAudio::getMemoryManager() {
  return memoryManager;
}

void CTVXContextAudio::setFlagB(bool flag) {
  flagB = flag;
}

bool CTVXContextAudio::getFlagB() {
  return flagB;
}

void CTVXContextAudio::setFlagA(bool flag) {
  flagA = flag;
}

bool CTVXContextAudio::getFlagA() {
  return flagA;
}

P<common::IBaseDirectories> CTVXContextAudio::getBaseDirectories() {
  return baseDirectories;
}

P<common::ILogManager> CTVXContextAudio::getLogManager() {
  return logManager;
}

void CTVXContextAudio::setLogManager(common::ILogManager* manager) {
  logManager = P<common::ILogManager>(manager);
}

String CTVXContextAudio::getValue(int32_t kind, const IURI& uri) {
  const auto values = registry.find(kind);
  if (values == registry.end()) return String(String::Null());
  const auto value = values->second.find(uri.toASCIIString());
  if (value == values->second.end()) return String(String::Null());
  return value->second;
}

void CTVXContextAudio::setValue(int32_t kind, const IURI& uri, const String& value) {
  registry[kind][uri.toASCIIString()] = value;
}

void CTVXContextAudio::addListEntry(const String& entry) {
  list.push_back(entry);
}

int32_t CTVXContextAudio::getListCount() {
  return static_cast<int32_t>(list.size());
}

String CTVXContextAudio::getListEntry(int32_t index) {
  if (index < 0 || index >= getListCount()) {
    throw ovra::CInvalidArgError(String("index outside the list"),
                                 String("CTVXContextAudio::getListEntry"), this, nullptr);
  }
  return list[static_cast<size_t>(index)];
}

void CTVXContextAudio::clearList() {
  list.clear();
}

bool CTVXContextAudio::hasOptions(int32_t mask) {
  const int64_t bits = mask;
  return (options & bits) == bits;
}

void CTVXContextAudio::setOptions(int64_t value) {
  options = value;
}

int64_t CTVXContextAudio::getOptions() {
  return options;
}

P<IBase> CTVXContextAudio::getOwner() {
  return owner;
}

void CTVXContextAudio::setOwner(IBase* object) {
  owner = P<IBase>(object);
}

bool CTVXContextAudio::getFlagC() {
  return flagC;
}

void CTVXContextAudio::setFlagC(bool flag) {
  flagC = flag;
}

namespace {

// Counts go in 16 bits; a larger one would read back as another count and the values
// after it as the wrong fields, so it is refused before anything is written.
void checkCount(size_t count) {
  if (count > 0xFFFF) {
    throw ovra::CError(String("CTVXContextAudio: more than 65535 entries cannot be serialized"),
                       String(String::Null()));
  }
}

void writeCount(ovra::IDataOutStream& out, size_t count) {
  out.writeInt16(static_cast<int16_t>(static_cast<uint16_t>(count)));
}

int32_t readCount(ovra::IDataInStream& in) {
  return static_cast<uint16_t>(in.readInt16());
}

}  // namespace

void CTVXContextAudio::serialize(ovra::IDataOutStream& out) const {
  checkCount(list.size());
  checkCount(registry.size());
  for (const auto& kind : registry) checkCount(kind.second.size());

  out.writeBool(flagA);
  out.writeBool(flagB);
  out.writeInt64(options);
  out.writeBool(flagC);
  writeCount(out, list.size());
  for (const String& entry : list) out.writeString(entry);
  writeCount(out, registry.size());
  for (const auto& kind : registry) {
    out.writeInt32(kind.first);
    writeCount(out, kind.second.size());
    for (const auto& pair : kind.second) {
      out.writeString(pair.first);
      out.writeString(pair.second);
    }
  }
}

bool CTVXContextAudio::deserialize(ovra::IDataInStream& in) {
  flagA = in.readBool();
  flagB = in.readBool();
  options = in.readInt64();
  flagC = in.readBool();
  for (int32_t i = readCount(in); i > 0; --i) list.push_back(in.readString());
  for (int32_t kinds = readCount(in); kinds > 0; --kinds) {
    Values& values = registry[in.readInt32()];
    for (int32_t i = readCount(in); i > 0; --i) {
      const String uri = in.readString();
      values[uri] = in.readString();
    }
  }
  return true;
}

P<ITVXContextAudio> createTVXContextAudio() {
  return P<ITVXContextAudio>::adopt(new CTVXContextAudio());
}

}  // namespace tvx2::audio
