#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/errors/CEndOfStreamError.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IDataInStream.h"
#include "streams/IDataOutStream.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace testsupport {

// A data stream over a byte vector: integers little-endian, doubles as their eight
// bytes, bools as one byte, strings as their UTF-16 units after a 32-bit count. Writes
// append, reads go on from where the last read stopped. It records the exact reads it is
// asked for, so that a test can see how far a deserialize trusted a size.
class CByteStream : public ovra::CObject,
                    public virtual ovra::IDataInStream,
                    public virtual ovra::IDataOutStream {
public:
  int64_t getPosition() const override { return static_cast<int64_t>(position); }
  int64_t getSize() const override { return static_cast<int64_t>(bytes.size()); }
  bool isClosed() const override { return false; }
  void close() override {}
  ovra::P<ovra::IURI> getURI() const override { return ovra::P<ovra::IURI>(); }

  int32_t read(void* data, int32_t count) override {
    reads.push_back(count);
    if (readLax(data, count) < count) throw ovra::CEndOfStreamError();
    return count;
  }
  int32_t readLax(void* data, int32_t count) override {
    const size_t taken = std::min(bytes.size() - position, static_cast<size_t>(count));
    std::memcpy(data, bytes.data() + position, taken);
    position += taken;
    return static_cast<int32_t>(taken);
  }
  int32_t readSome(void* data, int32_t count) override { return readLax(data, count); }
  int32_t skip(int32_t count) override {
    if (skipLax(count) < count) throw ovra::CEndOfStreamError();
    return count;
  }
  int32_t skipLax(int32_t count) override {
    const size_t taken = std::min(bytes.size() - position, static_cast<size_t>(count));
    position += taken;
    return static_cast<int32_t>(taken);
  }
  int32_t skipSome(int32_t count) override { return skipLax(count); }
  bool isEOF() const override { return position >= bytes.size(); }
  int32_t readInt32() override {
    unsigned char raw[4];
    read(raw, 4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | raw[i];
    return static_cast<int32_t>(value);
  }
  double readDouble() override {
    double value;
    read(&value, sizeof value);
    return value;
  }
  bool readBool() override {
    unsigned char raw;
    read(&raw, 1);
    return raw != 0;
  }
  int16_t readInt16() override {
    unsigned char raw[2];
    read(raw, 2);
    return static_cast<int16_t>(raw[0] | (raw[1] << 8));
  }
  int64_t readInt64() override {
    const uint32_t low = static_cast<uint32_t>(readInt32());
    const uint32_t high = static_cast<uint32_t>(readInt32());
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  }
  // UTF-16 units after their count.
  ovra::String readString() override {
    const int32_t units = readInt32();
    if (units < 0) throw ovra::CEndOfStreamError();
    std::vector<wchar_t> text(static_cast<size_t>(units) + 1);
    read(text.data(), units * 2);
    return ovra::String::copyOf(text.data(), units);
  }

  void write(const void* data, int32_t count) override {
    const unsigned char* from = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + count);
  }
  int32_t writeLax(const void* data, int32_t count) override {
    write(data, count);
    return count;
  }
  void flush() override {}
  void writeInt32(int32_t value) override {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i)));
  }
  void writeDouble(double value) override { write(&value, sizeof value); }
  void writeBool(bool value) override { bytes.push_back(value ? 1 : 0); }
  void writeInt16(int16_t value) override {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((static_cast<uint16_t>(value) >> 8) & 0xFF));
  }
  void writeInt64(int64_t value) override {
    writeInt32(static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
    writeInt32(static_cast<int32_t>(static_cast<uint64_t>(value) >> 32));
  }
  void writeString(const ovra::String& value) override {
    const ovra::String utf16 = ovra::toWCharString(value);
    const int32_t units = utf16->byteLength() / 2;
    writeInt32(units);
    write(utf16->data(), units * 2);
  }

  std::vector<unsigned char> bytes;
  size_t position = 0;
  std::vector<int32_t> reads;
};

}  // namespace testsupport
