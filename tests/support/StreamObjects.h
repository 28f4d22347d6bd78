#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/memory/IMemoryBlock.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/ICopyCancel.h"
#include "streams/IInStream.h"
#include "streams/IOutStream.h"
#include "streams/IURI.h"
#include "streams/uri/CURI.h"
#include "text/String.h"

// Helpers of the stream tests: a URI, an input stream that follows a script, an
// output stream that records each write, a cancel object that stops after a number of
// passes, and the bytes of a block as a std::string.
namespace testsupport {

using ovra::CObject;
using ovra::P;

// The URI that the tests give their streams.
inline P<ovra::CURI> testURI() {
  return P<ovra::CURI>::adopt(new ovra::CURI(ovra::String(L"file:///c:/streams/test.bin")));
}

// Answers each readLax with the next piece of its script (an empty piece is a read that
// brings nothing yet); at its end once every piece is read. Counts the reads it is asked,
// and stops a copy that keeps asking without end by throwing std::runtime_error.
class CScriptedInStream : public CObject, public virtual ovra::IInStream {
public:
  explicit CScriptedInStream(std::vector<std::string> pieces) : pieces(std::move(pieces)) {}

  int64_t getPosition() const override { return position; }
  int64_t getSize() const override { return -1; }
  bool isClosed() const override { return false; }
  void close() override {}
  P<ovra::IURI> getURI() const override { return P<ovra::IURI>(); }
  int32_t read(void* data, int32_t count) override { return readLax(data, count); }
  int32_t readLax(void* data, int32_t count) override {
    if (++reads > kMostReads) throw std::runtime_error("the reader asks without end");
    if (next >= pieces.size()) return 0;
    std::string& piece = pieces[next];
    const int32_t taken =
        count < static_cast<int32_t>(piece.size()) ? count : static_cast<int32_t>(piece.size());
    std::memcpy(data, piece.data(), static_cast<size_t>(taken));
    piece.erase(0, static_cast<size_t>(taken));
    if (piece.empty()) ++next;
    position += taken;
    return taken;
  }
  int32_t readSome(void* data, int32_t count) override { return readLax(data, count); }
  int32_t skip(int32_t count) override { return skipLax(count); }
  int32_t skipLax(int32_t count) override {
    std::vector<char> ignored(static_cast<size_t>(count));
    return readLax(ignored.data(), count);
  }
  int32_t skipSome(int32_t count) override { return skipLax(count); }
  bool isEOF() const override { return next >= pieces.size(); }

  int reads = 0;

private:
  static constexpr int kMostReads = 100;

  std::vector<std::string> pieces;
  size_t next = 0;
  int64_t position = 0;
};

// Keeps every write as one string, empty writes too.
class CRecordingOutStream : public CObject, public virtual ovra::IOutStream {
public:
  int64_t getPosition() const override { return static_cast<int64_t>(all().size()); }
  int64_t getSize() const override { return static_cast<int64_t>(all().size()); }
  bool isClosed() const override { return false; }
  void close() override {}
  P<ovra::IURI> getURI() const override { return P<ovra::IURI>(); }
  void write(const void* data, int32_t count) override {
    writes.emplace_back(static_cast<const char*>(data), static_cast<size_t>(count));
  }
  int32_t writeLax(const void* data, int32_t count) override {
    write(data, count);
    return count;
  }
  void flush() override { ++flushes; }

  std::string all() const {
    std::string joined;
    for (const std::string& w : writes) joined += w;
    return joined;
  }

  std::vector<std::string> writes;
  int flushes = 0;
};

// Lets `passes` passes of a copy go, then says stop.
class CStopAfter : public CObject, public virtual ovra::ICopyCancel {
public:
  explicit CStopAfter(int passes) : left(passes) {}
  bool shouldStop() override { return left-- <= 0; }

private:
  int left;
};

inline std::string bytesOf(const ovra::IMemoryBlock& block) {
  return std::string(reinterpret_cast<const char*>(block.getData()),
                     static_cast<size_t>(block.getSize()));
}

}  // namespace testsupport
