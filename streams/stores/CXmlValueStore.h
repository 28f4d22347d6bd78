#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/collections/IConstEnum.h"
#include "core/memory/IMemoryBlock.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IOutStream.h"
#include "streams/IURI.h"
#include "streams/stores/IValueStore.h"
#include "text/String.h"

class TiXmlDocument;
class TiXmlElement;

namespace ovra {

// A value store over one XML file, read whole when the store is opened and written whole
// after every change. The file is the UTF-8 byte-order mark, then the top element as
// TinyXML's printer writes it (one tab per level, "\n" line ends); values are attributes
// of an element and keys its child elements, so a sub-store is the element of its key.
// A new file gets a top element named "valuestore"; a file read from disk may name it
// anything, and any nodes beside it are gone at the next write. Value texts: strings as
// they are, integers in decimal, booleans "true" or "false", doubles as doubleToString
// writes them (six significant digits). Names are case-sensitive.
//
// Names become XML names (toXmlName): a character that no XML name can hold becomes
// "__<decimal code point>__" (a space "__32__"), and a first character that may stand
// inside a name but not at its start (a digit, "-", "." or ":") gets "__L__" in front;
// the empty name is "__L__" alone. Reading back (fromXmlName) drops every "__L__", then
// turns each such escape back into its character. A name that holds such a sequence as
// text therefore comes back changed.
//
// A name or value that UTF-8 cannot carry (one with an unpaired surrogate) is refused,
// not changed; as a name to look up it names nothing in the file.
//
// Files are read only within fixed limits (kValueStoreFileLimits: 256 levels of
// elements, 4,096 attributes to an element and 65,536 in all, 65,536 children to an
// element), which keep TinyXML's recursive and, over attributes, quadratic parser within
// its stack and a second or so, and only as UTF-8; the store writes no file past them.
//
// A change rewrites the file: the new text goes to a temporary sibling, which is flushed
// and then takes the file's place, so a failed write leaves the file as it was (the
// change stays in the store and goes out with the next write). A rewrite first deletes
// the siblings that writers killed in the middle left behind. A store opened without
// the write bit, and a sub-store opened without it, refuse every change. A sub-store
// holds its parent, so the root and its document live while any sub-store does. When a
// key is deleted, or the root reloads another document, the sub-stores of the removed
// elements go stale: every operation on them that touches their data throws.
//
//   P<IValueStore> store = CXmlValueStore::create(*uri, kValueStoreReadWrite);
//   store->openKey(String(L"window"), kValueStoreReadWrite)->setInt(String(L"width"), 640);
//   // <valuestore>\n\t<window width="640" />\n</valuestore>\n
class CXmlValueStore : public CObject, public virtual IValueStore {
public:
  // Files larger than this are refused before they are read.
  static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

  // A root store on a copy of the "file" URI; the file is read when it exists. Throws
  // what opening and reading the file throw (CFileNotFoundError, CFileAccessDeniedError,
  // CError of the stream layer), CParseError when it is no XML, no UTF-8 or past the
  // limits, and CError when it is larger than kMaxFileBytes.
  static P<CXmlValueStore> create(const IURI& uri, int32_t mode);

  ~CXmlValueStore() override;
  CXmlValueStore(const CXmlValueStore&) = delete;
  CXmlValueStore& operator=(const CXmlValueStore&) = delete;

  // Every operation of a stale sub-store throws CInvalidObjectStateError, except flush
  // and reload. Every change throws CReadOnlyError in a store without the write bit, and
  // what writing the file throws (the errors of the stream layer, CError when the new
  // file cannot take the old one's place). A set throws CInvalidArgError for a name or
  // value that UTF-8 cannot carry, and for a new value past the limits.
  void setString(const String& name, const String& value) override;
  void setInt(const String& name, int32_t value) override;
  void setInt64(const String& name, int64_t value) override;
  void setBool(const String& name, bool value) override;
  void setDouble(const String& name, double value) override;
  // Throws CMethodNotImplementedError: the file has no form for bytes.
  void setMemoryBlock(const String& name, const IMemoryBlock& block) override;
  void setBinary(const String& name, const void* bytes, int32_t count) override;

  // The attribute's text (the default object itself when absent).
  String getString(const String& name, const String& defaultValue, bool* found) override;
  // The parsed text; 0 for an empty text. Throws CParseError when the text is no number.
  int32_t getInt(const String& name, int32_t defaultValue, bool* found) override;
  int64_t getInt64(const String& name, int64_t defaultValue, bool* found) override;
  // True exactly for the text "true".
  bool getBool(const String& name, bool defaultValue, bool* found) override;
  // The parsed text; 0.0 for an empty text. Throws CParseError when the text is no number.
  double getDouble(const String& name, double defaultValue, bool* found) override;
  // Throws CMethodNotImplementedError.
  P<IMemoryBlock> getMemoryBlock(const String& name, const P<IMemoryBlock>& defaultBlock,
                                 bool* found) override;

  // The first child element of that name; a missing one is appended (and the file
  // written) when the mode has the write bit, else the result is null. The sub-store
  // takes changes when both it and this store were opened with the write bit. Throws
  // CInvalidArgError when a key to be made has a name that UTF-8 cannot carry, or would
  // pass the limits.
  P<IValueStore> openKey(const String& name, int32_t mode) override;
  bool hasValue(const String& name) override;
  bool hasKey(const String& name) override;
  // The attributes' and the child elements' names in document order; two children of
  // one name give the name twice.
  P<IConstEnum> getValueNames() override;
  P<IConstEnum> getKeyNames() override;
  // Removes the attribute when present and writes the file in any case.
  void deleteValue(const String& name) override;
  // Removes the first child element of that name with everything in it and writes the
  // file; nothing happens when there is none.
  void deleteKey(const String& name) override;
  // A sub-store passes the request to its parent. The root writes the file once it has
  // changed, and again at every later flush.
  void flush() override;
  // The root reads the file again when it exists (a missing one leaves the store as it
  // is); a sub-store does nothing. The errors as for create; after one the store holds
  // what it held before.
  void reload() override;

  // The store's element as the file holds it, without the byte-order mark.
  String toText() const;

  // Throws CInvalidArgError for a name that UTF-8 cannot carry.
  static String toXmlName(const String& name);
  static String fromXmlName(const String& xmlName);

private:
  CXmlValueStore(const IURI& uri, int32_t mode);
  CXmlValueStore(const P<CXmlValueStore>& parent, TiXmlElement* element, bool writable);

  // The store's element; throws CInvalidObjectStateError when it left the document.
  TiXmlElement* liveElement() const;
  // Throws CReadOnlyError when the store takes no changes.
  void checkWritable() const;
  // The change steps: this store and every one above it dirty, then the file written.
  void changed();
  void markDirty();
  // Writes the byte-order mark (when asked) and the text in one write; throws what the
  // stream's write throws.
  void save(IOutStream& stream, bool withByteOrderMark) const;
  // Makes stale the sub-stores on `removed` or on an element inside it (all of them for
  // null); called on the root.
  void dropSubStores(const TiXmlElement* removed);

  // The root's document, which its sub-stores share; null in sub-stores.
  std::unique_ptr<TiXmlDocument> document;
  // The store's element in the document; null once it left the document.
  TiXmlElement* element;
  // The parent store, held; null for the root.
  P<CXmlValueStore> parent;
  // The root of this store's tree: the store itself or the top of its parents.
  CXmlValueStore* root;
  // The file's URI; null in sub-stores.
  P<IURI> uri;
  bool dirty;
  bool writable;
  // The root's live sub-stores, at any depth, not held: each leaves the list as it goes.
  std::vector<CXmlValueStore*> subStores;
};

}  // namespace ovra
