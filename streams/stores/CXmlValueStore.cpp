#include "streams/stores/CXmlValueStore.h"

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>

#include "core/collections/IArray.h"
#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CInvalidObjectStateError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CParseError.h"
#include "core/errors/CReadOnlyError.h"
#include "core/errors/localize.h"
#include "core/registry/Services.h"
#include "streams/IInStream.h"
#include "streams/IStreamFactory.h"
#include "streams/manager/OpenStream.h"
#include "streams/stores/XmlFileScan.h"
#include "streams/uri/CURI.h"
#include "streams/win32/FileReplacement.h"
#include "streams/win32/IPathes.h"
#include "text/encodings/CUTF8CharEncoding.h"
#include "text/encodings/ICharEncoding.h"
#include "text/NumberText.h"

namespace ovra {

namespace {

// Stream parameters: others may read while the file is read; nobody shares the new file.
constexpr int32_t kShareRead = IStreamFactory::kShareRead;
constexpr int32_t kShareNone = IStreamFactory::kShareNone;
constexpr int32_t kCreateAlways = IStreamFactory::kCreateAlways;

const char kByteOrderMark[] = "\xEF\xBB\xBF";
const char kTopElementName[] = "valuestore";
// Put before a name whose first character may not start an XML name; dropped on reading.
const char kLeadMark[] = "__L__";

std::string utf8Of(const String& text) {
  const String converted = toUTF8String(text);
  return std::string(static_cast<const char*>(converted->data()),
                     static_cast<size_t>(converted->byteLength()));
}

String stringOfUTF8(const std::string& bytes) {
  return String::copyOfUTF8(bytes.data(), static_cast<int>(bytes.size()));
}

void appendUTF8(std::string& out, unsigned int c) {
  unsigned char bytes[4];
  const int length = utf8EncodeChar(c, bytes, sizeof bytes, 0);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

// The start characters of XML 1.0 names (fifth edition) less ":", which TinyXML does not
// take at the start.
bool isNameStartChar(unsigned int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// The characters of XML 1.0 names, ":" among them.
bool isNameChar(unsigned int c) {
  return isNameStartChar(c) || c == ':' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
         c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The characters that the escapes stand for: those that no name can hold.
bool isEscaped(unsigned int c) {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) && !isNameChar(c);
}

// Whether UTF-8 carries the text into the file and back unchanged: each of its bytes
// belongs to a character, and none is a surrogate (an unpaired UTF-16 unit, or one that
// another encoding holds as a code point of its own), which conversion would drop.
bool fitsTheFile(const String& text) {
  const P<ICharEncoding> encoding = text->getEncoding();
  const unsigned char* bytes = static_cast<const unsigned char*>(text->data());
  const int length = text->byteLength();
  for (int at = 0; at < length;) {
    unsigned int c = 0;
    const int next = encoding->decodeChar(&c, bytes, length, at);
    if (next <= at || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    at = next;
  }
  return true;
}

// The XML name of a name that fitsTheFile.
std::string xmlNameOf(const String& name) {
  const int length = name->length();
  if (length == 0) return kLeadMark;
  std::string out;
  IString::Position pos;
  for (int i = 0; i < length; ++i) {
    const unsigned int c = name->nextChar(pos);
    if (!isNameChar(c)) {
      out += "__" + std::to_string(c) + "__";
    } else {
      if (i == 0 && !isNameStartChar(c)) out += kLeadMark;
      appendUTF8(out, c);
    }
  }
  return out;
}

// The XML name of `name`; false when no file can hold the name, which then names
// nothing in it.
bool xmlNameIfFits(const String& name, std::string& xmlName) {
  if (!fitsTheFile(name)) return false;
  xmlName = xmlNameOf(name);
  return true;
}

[[noreturn]] void throwUnfit(const IBase* store, const char* method, const char* what) {
  throw CInvalidArgError(String(what) +
                             " with a character that UTF-8 cannot carry (an "
                             "unpaired surrogate)",
                         String(method), store, nullptr);
}

// The XML name of a name that is to go into the file; throws CInvalidArgError when no
// file can hold it.
std::string newXmlName(const String& name, const IBase* store, const char* method) {
  std::string xmlName;
  if (!xmlNameIfFits(name, xmlName)) throwUnfit(store, method, "a name");
  return xmlName;
}

[[noreturn]] void throwFull(const IBase* store, const char* method, int32_t limit,
                            const char* what) {
  throw CInvalidArgError(
      String("a ") + what + " beyond the " + intToString(limit) + " that a store file may hold",
      String(method), store, nullptr);
}

int32_t attributesOf(const TiXmlElement& element) {
  int32_t count = 0;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) ++count;
  return count;
}

int32_t childElementsOf(const TiXmlElement& element) {
  int32_t count = 0;
  for (const TiXmlElement* child = element.FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    ++count;
  }
  return count;
}

// The attributes of the element and of every element inside it, without recursion.
int32_t attributesWithin(const TiXmlElement& top) {
  int32_t count = 0;
  const TiXmlNode* node = &top;
  while (node) {
    if (const TiXmlElement* element = node->ToElement()) count += attributesOf(*element);
    if (node->FirstChild()) {
      node = node->FirstChild();
      continue;
    }
    while (node != &top && !node->NextSibling()) node = node->Parent();
    node = node == &top ? nullptr : node->NextSibling();
  }
  return count;
}

// The element's level in its document, the top element's being 1.
int32_t depthOf(const TiXmlElement& element) {
  int32_t depth = 0;
  for (const TiXmlNode* node = &element; node && node->ToElement(); node = node->Parent()) ++depth;
  return depth;
}

// Every occurrence of `what`, taken from left to right, replaced by `with`.
std::string replaceAll(const std::string& text, const std::string& what, const std::string& with) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size()) {
    out.append(text, from, at - from);
    out += with;
  }
  out.append(text, from, std::string::npos);
  return out;
}

String nameOfXmlName(const std::string& xmlName) {
  const std::string text = replaceAll(xmlName, kLeadMark, "");
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "__") == 0) {
      // "__", the decimal code point without leading zeros, "__".
      size_t end = i + 2;
      unsigned long c = 0;
      while (end < text.size() && end - (i + 2) < 8 && text[end] >= '0' && text[end] <= '9') {
        c = c * 10 + static_cast<unsigned long>(text[end] - '0');
        ++end;
      }
      const size_t digits = end - (i + 2);
      if (digits > 0 && (digits == 1 || text[i + 2] != '0') && text.compare(end, 2, "__") == 0 &&
          isEscaped(static_cast<unsigned int>(c))) {
        appendUTF8(out, static_cast<unsigned int>(c));
        i = end + 2;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return stringOfUTF8(out);
}

std::string printed(const TiXmlElement& element) {
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\n");
  element.Accept(&printer);
  return printer.Str();
}

[[noreturn]] void throwParseError(const IURI& uri, int row) {
  const String text = localize(String("ovra.gui.CGUIBuilder.XMLParseError"),
                               String("XML Parse Error in file '%FILE%', line %LINE%."));
  // TinyXML counts rows from 1 and reports 0 when it knows none.
  throw CParseError(text.replaceAll(String("%LINE%"), row > 0 ? intToString(row) : String("?"))
                        .replaceAll(String("%FILE%"), uri.getFileName()));
}

[[noreturn]] void throwTooLarge(const IURI& uri) {
  const String text = localize(String("ovra.CXmlValueStore.FileTooLarge"),
                               String("The XML file '%FILE%' is larger than 16 MiB, or of "
                                      "unknown size, and is not read."));
  throw CError(text.replaceAll(String("%FILE%"), uri.getFileName()), String(String::Null()));
}

std::unique_ptr<TiXmlDocument> loadFile(const IURI& uri) {
  P<IInStream> in = openInStream(uri, kShareRead);
  const int64_t size = in->getSize();
  // Refused before anything is allocated for it.
  if (size < 0 || size > CXmlValueStore::kMaxFileBytes) throwTooLarge(uri);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) in->read(&bytes[0], static_cast<int32_t>(size));
  in->close();
  // TinyXML would recurse past the stack on a deep file and take quadratic time over
  // many attributes; what it cannot read as UTF-8 would come back as other names.
  const int faultLine = findXmlFileFault(bytes.c_str(), kValueStoreFileLimits);
  if (faultLine > 0) throwParseError(uri, faultLine);
  auto document = std::make_unique<TiXmlDocument>();
  TiXmlBase::SetCondenseWhiteSpace(true);
  document->Parse(bytes.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document->Error()) throwParseError(uri, document->ErrorRow());
  return document;
}

}  // namespace

P<CXmlValueStore> CXmlValueStore::create(const IURI& uri, int32_t mode) {
  return P<CXmlValueStore>::adopt(new CXmlValueStore(uri, mode));
}

CXmlValueStore::CXmlValueStore(const IURI& uri, int32_t mode)
    : document(std::make_unique<TiXmlDocument>()),
      element(nullptr),
      root(this),
      uri(createURI(uri)),
      dirty(false),
      writable((mode & kValueStoreWrite) != 0) {
  TiXmlBase::SetCondenseWhiteSpace(true);
  reload();
}

CXmlValueStore::CXmlValueStore(const P<CXmlValueStore>& parent, TiXmlElement* element,
                               bool writable)
    : element(element), parent(parent), root(parent->root), dirty(false), writable(writable) {
  root->subStores.push_back(this);
}

CXmlValueStore::~CXmlValueStore() {
  if (root != this) {
    std::vector<CXmlValueStore*>& list = root->subStores;
    list.erase(std::find(list.begin(), list.end(), this));
  }
}

void CXmlValueStore::setString(const String& name, const String& value) {
  static const char kMethod[] = "CXmlValueStore::setString";
  TiXmlElement* own = liveElement();
  checkWritable();
  const std::string xmlName = newXmlName(name, this, kMethod);
  if (!fitsTheFile(value)) throwUnfit(this, kMethod, "a value");
  // A file that the store writes must read again.
  if (!own->Attribute(xmlName)) {
    if (attributesOf(*own) >= kValueStoreFileLimits.attributesPerElement) {
      throwFull(this, kMethod, kValueStoreFileLimits.attributesPerElement, "value in one key");
    }
    if (attributesWithin(*root->element) >= kValueStoreFileLimits.attributes) {
      throwFull(this, kMethod, kValueStoreFileLimits.attributes, "value");
    }
  }
  own->SetAttribute(xmlName, utf8Of(value));
  changed();
}

void CXmlValueStore::setInt(const String& name, int32_t value) {
  setString(name, intToString(value));
}

void CXmlValueStore::setInt64(const String& name, int64_t value) {
  setString(name, int64ToString(value));
}

void CXmlValueStore::setBool(const String& name, bool value) {
  setString(name, String(value ? "true" : "false"));
}

void CXmlValueStore::setDouble(const String& name, double value) {
  setString(name, doubleToString(value));
}

void CXmlValueStore::setMemoryBlock(const String& /*name*/, const IMemoryBlock& /*block*/) {
  throw CMethodNotImplementedError(String(""), nullptr, nullptr);
}

void CXmlValueStore::setBinary(const String& /*name*/, const void* /*bytes*/, int32_t /*count*/) {
  throw CMethodNotImplementedError(String(""), nullptr, nullptr);
}

String CXmlValueStore::getString(const String& name, const String& defaultValue, bool* found) {
  const TiXmlElement* own = liveElement();
  std::string xmlName;
  const std::string* text = xmlNameIfFits(name, xmlName) ? own->Attribute(xmlName) : nullptr;
  if (found) *found = text != nullptr;
  return text ? stringOfUTF8(*text) : defaultValue;
}

int32_t CXmlValueStore::getInt(const String& name, int32_t defaultValue, bool* found) {
  bool present = false;
  const String text = getString(name, String(), &present);
  if (found) *found = present;
  if (!present) return defaultValue;
  return text->isEmpty() ? 0 : parseInt(text, 10);
}

int64_t CXmlValueStore::getInt64(const String& name, int64_t defaultValue, bool* found) {
  bool present = false;
  const String text = getString(name, String(), &present);
  if (found) *found = present;
  if (!present) return defaultValue;
  return text->isEmpty() ? 0 : parseInt64(text, 10);
}

bool CXmlValueStore::getBool(const String& name, bool defaultValue, bool* found) {
  bool present = false;
  const String text = getString(name, String(), &present);
  if (found) *found = present;
  return present ? text == String("true") : defaultValue;
}

double CXmlValueStore::getDouble(const String& name, double defaultValue, bool* found) {
  bool present = false;
  const String text = getString(name, String(), &present);
  if (found) *found = present;
  // An absent value gives the default as it came, not as its six-digit text would read.
  if (!present) return defaultValue;
  return text->isEmpty() ? 0.0 : parseDouble(text);
}

P<IMemoryBlock> CXmlValueStore::getMemoryBlock(const String& /*name*/,
                                               const P<IMemoryBlock>& /*defaultBlock*/,
                                               bool* /*found*/) {
  throw CMethodNotImplementedError(String(""), nullptr, nullptr);
}

P<IValueStore> CXmlValueStore::openKey(const String& name, int32_t mode) {
  static const char kMethod[] = "CXmlValueStore::openKey";
  TiXmlElement* own = liveElement();
  const bool write = (mode & kValueStoreWrite) != 0;
  std::string xmlName;
  TiXmlElement* child = xmlNameIfFits(name, xmlName) ? own->FirstChildElement(xmlName) : nullptr;
  if (!child) {
    if (!write) return P<IValueStore>();
    checkWritable();
    xmlName = newXmlName(name, this, kMethod);
    if (depthOf(*own) >= kValueStoreFileLimits.depth) {
      throwFull(this, kMethod, kValueStoreFileLimits.depth, "level of keys");
    }
    if (childElementsOf(*own) >= kValueStoreFileLimits.childrenPerElement) {
      throwFull(this, kMethod, kValueStoreFileLimits.childrenPerElement, "key in one key");
    }
    child = new TiXmlElement(xmlName);
    own->LinkEndChild(child);
    changed();
  }
  return P<IValueStore>::adopt(
      new CXmlValueStore(P<CXmlValueStore>(this), child, writable && write));
}

bool CXmlValueStore::hasValue(const String& name) {
  const TiXmlElement* own = liveElement();
  std::string xmlName;
  return xmlNameIfFits(name, xmlName) && own->Attribute(xmlName) != nullptr;
}

bool CXmlValueStore::hasKey(const String& name) {
  const TiXmlElement* own = liveElement();
  std::string xmlName;
  return xmlNameIfFits(name, xmlName) && own->FirstChildElement(xmlName) != nullptr;
}

P<IConstEnum> CXmlValueStore::getValueNames() {
  const TiXmlElement* own = liveElement();
  // Sized once: an array that grew name by name would copy itself over and over.
  P<IArray> names = createArray();
  names->setSize(attributesOf(*own));
  int i = 0;
  for (const TiXmlAttribute* a = own->FirstAttribute(); a; a = a->Next()) {
    names->setAt(i++, nameOfXmlName(a->NameTStr()).getPointer());
  }
  return getEnum(names);
}

P<IConstEnum> CXmlValueStore::getKeyNames() {
  const TiXmlElement* own = liveElement();
  P<IArray> names = createArray();
  names->setSize(childElementsOf(*own));
  int i = 0;
  for (const TiXmlElement* child = own->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    names->setAt(i++, nameOfXmlName(child->ValueStr()).getPointer());
  }
  return getEnum(names);
}

void CXmlValueStore::deleteValue(const String& name) {
  TiXmlElement* own = liveElement();
  checkWritable();
  std::string xmlName;
  if (xmlNameIfFits(name, xmlName)) own->RemoveAttribute(xmlName);
  changed();
}

void CXmlValueStore::deleteKey(const String& name) {
  TiXmlElement* own = liveElement();
  checkWritable();
  std::string xmlName;
  TiXmlElement* child = xmlNameIfFits(name, xmlName) ? own->FirstChildElement(xmlName) : nullptr;
  if (!child) return;
  root->dropSubStores(child);
  own->RemoveChild(child);
  changed();
}

void CXmlValueStore::flush() {
  if (parent) {
    parent->flush();
    return;
  }
  if (!dirty) return;
  // What killed writers left beside the file goes first, making room.
  win32::deleteStaleSiblingsOf(*uri);
  // The old file stays whole until the new one is complete on disk.
  const P<IURI> temporary = win32::temporarySiblingOf(*uri);
  try {
    P<IOutStream> out = openOutStream(*temporary, kShareNone, kCreateAlways, false);
    save(*out, true);
    out->flush();
    out->close();
    win32::replaceFile(*uri, *temporary);
  } catch (...) {
    win32::deleteFileQuietly(*temporary);
    throw;
  }
}

void CXmlValueStore::reload() {
  if (!uri) return;
  if (getPathes()->exists(*uri)) {
    std::unique_ptr<TiXmlDocument> loaded = loadFile(*uri);
    dropSubStores(nullptr);
    document = std::move(loaded);
  }
  if (!document->FirstChildElement()) document->LinkEndChild(new TiXmlElement(kTopElementName));
  element = document->FirstChildElement();
}

String CXmlValueStore::toText() const {
  return stringOfUTF8(printed(*liveElement()));
}

String CXmlValueStore::toXmlName(const String& name) {
  return stringOfUTF8(newXmlName(name, nullptr, "CXmlValueStore::toXmlName"));
}

String CXmlValueStore::fromXmlName(const String& xmlName) {
  return nameOfXmlName(utf8Of(xmlName));
}

TiXmlElement* CXmlValueStore::liveElement() const {
  if (!element) {
    throw CInvalidObjectStateError(String("its key was deleted, or its store reloaded"), this,
                                   nullptr);
  }
  return element;
}

void CXmlValueStore::checkWritable() const {
  if (writable) return;
  String text;
  throw CReadOnlyError(root->uri->toString(text));
}

void CXmlValueStore::changed() {
  dirty = true;
  markDirty();
  flush();
}

void CXmlValueStore::markDirty() {
  for (CXmlValueStore* above = parent.get(); above; above = above->parent.get()) {
    above->dirty = true;
  }
}

void CXmlValueStore::save(IOutStream& stream, bool withByteOrderMark) const {
  std::string bytes = withByteOrderMark ? kByteOrderMark : "";
  bytes += printed(*liveElement());
  stream.write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void CXmlValueStore::dropSubStores(const TiXmlElement* removed) {
  for (CXmlValueStore* store : subStores) {
    for (const TiXmlNode* node = store->element; node; node = node->Parent()) {
      if (!removed || node == removed) {
        store->element = nullptr;
        break;
      }
    }
  }
}

}  // namespace ovra
