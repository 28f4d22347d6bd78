#include "core/memory/CMemoryBlockBase.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/errors/CError.h"
#include "streams/IDataInStream.h"
#include "streams/IDataOutStream.h"

namespace ovra {

namespace {

// What deserialize reads first, before it trusts the stream with more.
constexpr int32_t kFirstReadStep = 64 * 1024;

}  // namespace

void CMemoryBlockBase::reserve(int32_t n) {
  if (capacity >= n) return;
  reallocate(n);
}

void CMemoryBlockBase::setSize(int32_t n) {
  reserve(n);
  size = n;
}

void CMemoryBlockBase::fill(unsigned char value) {
  makeWritable();
  if (size > 0) std::memset(data, value, static_cast<size_t>(size));
}

int32_t CMemoryBlockBase::compare(const IMemoryBlock& other) const {
  const int32_t otherSize = other.getSize();
  if (size != otherSize) return size - otherSize;
  const unsigned char* mine = data;
  const unsigned char* theirs = other.getData();
  for (int32_t i = 0; i < size; ++i) {
    if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? -1 : 1;
  }
  return 0;
}

bool CMemoryBlockBase::startsWith(const IMemoryBlock& other) const {
  const int32_t otherSize = other.getSize();
  if (otherSize > size) return false;
  return otherSize == 0 || std::memcmp(data, other.getData(), static_cast<size_t>(otherSize)) == 0;
}

void CMemoryBlockBase::remove(int32_t pos, int32_t count) {
  makeWritable();
  const int32_t rest = size - pos - count;
  if (rest > 0) std::memmove(data + pos, data + pos + count, static_cast<size_t>(rest));
  setSize(size - count);
}

void CMemoryBlockBase::append(const void* bytes, int32_t count) {
  const int32_t end = size;
  if (count > 0 && pointsIntoBuffer(bytes)) {
    // Growing or taking an own buffer would move the bytes that are to be appended.
    std::vector<unsigned char> source = copyBytes(bytes, count);
    makeWritable();
    setSize(end + count);
    std::memcpy(data + end, source.data(), static_cast<size_t>(count));
    return;
  }
  makeWritable();
  setSize(end + count);
  if (count > 0) std::memmove(data + end, bytes, static_cast<size_t>(count));
}

void CMemoryBlockBase::serialize(IDataOutStream& out) const {
  out.writeInt32(size);
  if (size > 0) out.write(data, size);
}

bool CMemoryBlockBase::deserialize(IDataInStream& in) {
  const int32_t total = in.readInt32();
  if (total < 0) {
    throw CError(String::copyOf(("A serialized memory block has the negative size " +
                                 std::to_string(total) + ".")
                                    .c_str()),
                 String(String::Null()));
  }
  setSize(0);
  makeWritable();
  int32_t done = 0;
  while (done < total) {
    // Each step at most doubles what has come so far, unless the buffer is there already.
    const int32_t room = std::max(kFirstReadStep, std::max(done, capacity - done));
    const int32_t step = std::min(total - done, room);
    setSize(done + step);
    in.read(data + done, step);
    done += step;
  }
  return true;
}

bool CMemoryBlockBase::movesSource(const void* bytes, int32_t needed) const {
  return needed > capacity && pointsIntoBuffer(bytes);
}

bool CMemoryBlockBase::pointsIntoBuffer(const void* bytes) const {
  if (!data || !bytes) return false;
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  return at >= begin && at < begin + static_cast<uintptr_t>(capacity);
}

std::vector<unsigned char> CMemoryBlockBase::copyBytes(const void* bytes, int32_t count) {
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  return std::vector<unsigned char>(from, from + count);
}

}  // namespace ovra
