#include "win32/filesystem/ItemIDListURIs.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/CParseError.h"
#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/memory/CMemoryBlock.h"
#include "core/numbers/Hex.h"
#include "streams/uri/CURI.h"

namespace ovra::win32 {

namespace {

// An item's 16-bit size counts itself, so one item carries at most 65,533 bytes. The
// items' sizes together are held to the same 16-bit range, which bounds each item too.
constexpr uint32_t kMaxDataLength = 0xFFFF;

}  // namespace

P<IURI> itemIDListToURI(const CItemIDList& list, bool folder) {
  // One growing buffer: rebuilding a string per item would be quadratic in long lists.
  std::string path;
  for (const SHITEMID* item = list.getFirstItem(); item; item = CItemIDList::getNextItem(item)) {
    path += '/';
    const String hex = toCPString(bytesToHex(item->abID, item->cb - 2));
    path.append(static_cast<const char*>(hex->data()), static_cast<size_t>(hex->length()));
  }
  if (path.empty() || (folder && path.back() != '/')) path += '/';
  // A path that begins with "//" would be read as an authority: an empty one goes first.
  const std::string text = (path.compare(0, 2, "//") == 0 ? "shellid://" : "shellid:") + path;
  return P<IURI>::adopt(new CURI(String::copyOf(text.c_str(), static_cast<int>(text.size()))));
}

P<CItemIDList> uriToItemIDList(const IURI& uri) {
  if (!uri.isScheme(String("shellid"))) throw CURITypeNotSupportedError(&uri);
  // The list is all in the path: an authority would take the place of the first items.
  if (uri.hasAuthority() && !uri.getRawAuthority()->isEmpty()) throw CURIFormatError(&uri);
  const String path = uri.getPath();
  int length = path->length();
  if (length > 1 && path->charAt(length - 1) == '/') --length;
  if (length == 0 || path->charAt(0) != '/') throw CURIFormatError(&uri);

  // Every segment is measured before anything is decoded, so that no size wraps and a
  // refused URI costs no allocation. Positions, not indexes: an index is found by
  // walking the text from its start.
  std::vector<std::pair<IString::Position, IString::Position>> segments;
  const IString::Position stop = path->positionAt(length);
  uint32_t dataLength = 0;
  for (IString::Position start = path->positionAt(1); start.charIndex < length;) {
    const IString::Position slash = path->find(static_cast<unsigned int>('/'), start);
    const IString::Position end = slash.isEnd() || slash.charIndex > length ? stop : slash;
    const int digits = end.charIndex - start.charIndex;
    // hexToBytes drops an unpaired last digit; a segment must be whole bytes.
    if (digits % 2 != 0) throw CParseError(String("Error parsing hex data."));
    const uint32_t cb = 2 + static_cast<uint32_t>(digits) / 2;
    dataLength += cb;
    if (dataLength > kMaxDataLength) throw CURIFormatError(&uri);
    segments.emplace_back(start, end);
    if (end.charIndex == length) break;
    start = path->advance(end, 1);
  }

  P<CItemIDList> result = CItemIDList::createEmpty();
  if (segments.empty()) return result;
  P<CMemoryBlock> block = CMemoryBlock::create(0);
  block->reserve(static_cast<int32_t>(dataLength + 2));
  for (const auto& [start, end] : segments) {
    const int32_t at = block->getSize();
    hexToBytes(path.substring(start, end), block.get(), at + 2);
    const uint16_t cb = static_cast<uint16_t>(block->getSize() - at);
    std::memcpy(block->getData() + at, &cb, sizeof cb);
  }
  const uint16_t terminator = 0;
  block->append(&terminator, sizeof terminator);
  result->assign(reinterpret_cast<LPCITEMIDLIST>(block->getData()));
  return result;
}

}  // namespace ovra::win32
