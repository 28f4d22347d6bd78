#include "text/String.h"

#include "core/errors/CInvalidArgError.h"
#include "core/registry/CGlobalObjFactory.h"
#include "text/CCPString.h"
#include "text/CLatin1String.h"
#include "text/CUTF32String.h"
#include "text/CUTF8String.h"
#include "text/CWCharString.h"
#include "text/TNullString.h"

namespace ovra {

namespace {

const unsigned char kEmptyBytes[1] = {0};

P<IString> createEmptyString() {
  return P<IString>::adopt(new CUTF8String(kEmptyBytes, -1, -1, CString::kBorrow));
}

template <class Unit, class Class>
P<IString> createNullString() {
  return P<IString>::adopt(new TNullString<Unit, Class>());
}

// The steps shared by the conversions to one encoding.
template <class Class>
String convert(const String& text, unsigned int id, P<IString>& (*nullString)()) {
  if (text->hasEncoding(id)) return text->isTerminated() ? text : text.toTerminated();
  if (text->isNull()) return String(nullString());
  return String(Class::create(*text));
}

// -1 means up to the terminator; anything lower describes no buffer.
void checkLength(int length, const char* maker) {
  if (length < -1)
    throw CInvalidArgError(String("a length below -1"), String(maker), nullptr, nullptr);
}

// The terminator test comes before the scaling, which would turn -1 into -2.
int wideBytes(int units) {
  return units == -1 ? -1 : units * static_cast<int>(sizeof(wchar_t));
}

}  // namespace

P<IString>& getEmptyString() {
  static char key;
  return getGlobalObject<IString>(&key, &createEmptyString);
}

P<IString>& getNullUTF8String() {
  static char key;
  return getGlobalObject<IString>(&key, &createNullString<unsigned char, CUTF8String>);
}

P<IString>& getNullUTF16String() {
  static char key;
  return getGlobalObject<IString>(&key, &createNullString<wchar_t, CWCharString>);
}

P<IString>& getNullUTF32String() {
  static char key;
  return getGlobalObject<IString>(&key, &createNullString<unsigned int, CUTF32String>);
}

P<IString>& getNullCPString() {
  static char key;
  return getGlobalObject<IString>(&key, &createNullString<unsigned char, CCPString>);
}

P<IString>& getNullLatin1String() {
  static char key;
  return getGlobalObject<IString>(&key, &createNullString<char, CLatin1String>);
}

String::String() : text(getEmptyString()) {}

String::String(Null) : text(getNullUTF8String()) {}

String::String(const char* text)
    : text(text ? CCPString::create(reinterpret_cast<const unsigned char*>(text), -1, -1,
                                    CString::kBorrow)
                : getNullUTF8String()) {}

String::String(const wchar_t* text)
    : text(text ? CWCharString::create(text, -1, -1, CString::kBorrow) : getNullUTF16String()) {}

String::String(P<IString>&& text) : text(std::move(text)) {
  if (!this->text) this->text = getNullUTF8String();
}

String::String(const P<IString>& text) : text(text ? text : getNullUTF8String()) {}

String::String(IString* text) : text(text ? P<IString>(text) : getNullUTF8String()) {}

String String::copyOf(const char* text) {
  return copyOf(text, -1);
}

String String::copyOf(const char* text, int byteLength) {
  checkLength(byteLength, "String::copyOf");
  if (!text) return String(getNullCPString());
  return String(CCPString::create(reinterpret_cast<const unsigned char*>(text), byteLength, -1,
                                  CString::kCopy));
}

String String::copyOf(const wchar_t* text) {
  return copyOf(text, -1);
}

String String::copyOf(const wchar_t* text, int units) {
  checkLength(units, "String::copyOf");
  if (!text) return String(getNullUTF16String());
  return String(CWCharString::create(text, wideBytes(units), -1, CString::kCopy));
}

String String::copyOf(const unsigned int* text) {
  return copyOf(text, -1);
}

String String::copyOf(const unsigned int* text, int units) {
  checkLength(units, "String::copyOf");
  if (!text) return String(getNullUTF32String());
  return String(CUTF32String::create(text, units, CString::kCopy));
}

String String::copyOfUTF8(const char* text, int byteLength) {
  checkLength(byteLength, "String::copyOfUTF8");
  if (!text) return String(getNullUTF8String());
  return String(CUTF8String::create(reinterpret_cast<const unsigned char*>(text), byteLength, -1,
                                    CString::kCopy));
}

String String::copyOfLatin1(const char* text, int byteLength) {
  checkLength(byteLength, "String::copyOfLatin1");
  if (!text) return String(getNullLatin1String());
  return String(CLatin1String::create(text, byteLength, CString::kCopy));
}

String String::adopt(wchar_t* text) {
  return String(CWCharString::create(text, -1, -1, CString::kAdopt));
}

String String::adopt(char* text) {
  return String(
      CCPString::create(reinterpret_cast<const unsigned char*>(text), -1, -1, CString::kAdopt));
}

String String::borrow(const wchar_t* text, int units) {
  checkLength(units, "String::borrow");
  return String(CWCharString::create(text, wideBytes(units), -1, CString::kBorrow));
}

String String::concat(const String& other) const {
  return String(text->append(*other));
}

String String::concat(const wchar_t* other) const {
  return String(text->append(other));
}

String String::concat(const char* other) const {
  return String(text->append(other));
}

String String::prepend(const char* left) const {
  return String(text->prepend(left));
}

String String::prepend(const wchar_t* left) const {
  return String(text->prepend(left));
}

String String::substring(int from, int to) const {
  return String(text->substring(from, to));
}

String String::substring(Position from, Position to) const {
  return String(text->substring(from, to));
}

String String::replace(Position from, int count, const String& with) const {
  return String(text->replace(from, count, *with));
}

String String::replace(Position from, int count, const wchar_t* with) const {
  return String(text->replace(from, count, with));
}

String String::replaceAll(const String& what, const String& with) const {
  return String(text->replaceAll(*what, *with));
}

String String::replaceAll(const char* what, const char* with) const {
  return String(text->replaceAll(what, with));
}

bool String::startsWith(const char* prefix, Position start) const {
  return text->startsWith(prefix, start);
}

bool String::operator==(const String& other) const {
  return text->equals(*other, 0, -1);
}

String String::toLowerCase() const {
  return String(text->toLowerCase());
}

String String::trimmed(wchar_t c) const {
  return String(text->trim(static_cast<unsigned int>(c)));
}

String String::toTerminated() const {
  return String(text->toTerminated());
}

String operator+(const char* left, const String& right) {
  return right.prepend(left);
}

String operator+(const wchar_t* left, const String& right) {
  return right.prepend(left);
}

String toWCharString(const String& text) {
  return convert<CWCharString>(text, kUTF16EncodingId, &getNullUTF16String);
}

String toUTF8String(const String& text) {
  return convert<CUTF8String>(text, kUTF8EncodingId, &getNullUTF8String);
}

String toCPString(const String& text) {
  return convert<CCPString>(text, kCPEncodingId, &getNullCPString);
}

String toLatin1String(const String& text) {
  return convert<CLatin1String>(text, kLatin1EncodingId, &getNullLatin1String);
}

String utf8ToWChar(const char* text, int byteLength) {
  checkLength(byteLength, "utf8ToWChar");
  String wide = toWCharString(String::copyOfUTF8(text, byteLength));
  return String::copyOf(static_cast<const wchar_t*>(wide->data()));
}

}  // namespace ovra
