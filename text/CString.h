#pragma once

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/CStringCursor.h"
#include "text/encodings/ICharEncoding.h"
#include "text/IString.h"

namespace ovra {

// The one implementation of IString: a run of bytes in one encoding, with a counted
// reference to the shared encoding object and the character count, fixed at
// construction. The string classes (CUTF8String ...) only choose the encoding;
// CStringSlice views another string's bytes.
//
// Buffer modes: kCopy keeps a terminated copy of its own; kAdopt takes over a heap
// buffer allocated with new[] of its unit type and frees it; kBorrow reads the caller's
// buffer, which must outlive the string (and every slice of it).
//
//   P<IString> s = CString::create(bytes, 5, -1, false, getUTF8Encoding().get(),
//                                  CString::kCopy);
class CString : public CObject, public virtual IString {
public:
  enum BufferMode { kCopy = 0, kAdopt = 1, kBorrow = 2 };

  // `byteLength` -1: up to the encoding's terminator; `charCount` -1: counted by the
  // encoding. `terminated` says whether the terminator follows the text (ignored by
  // kCopy, whose buffer always has one). Any mode other than kAdopt and kBorrow copies.
  // A byte length that ends inside a unit of a wide encoding is cut to the whole units.
  CString(const void* data, int byteLength, int charCount, bool terminated, ICharEncoding* encoding,
          int mode);
  // A terminated copy that owns its buffer, also when `other` borrows or is a slice.
  CString(const CString& other);
  // Transcodes `source` into `target`, leaving out the characters `target` cannot hold.
  CString(const IString& source, ICharEncoding* target);
  // Latin-1 text, one byte per character; `length` -1 measures up to the zero byte,
  // and only then is the string flagged terminated (or when copied).
  CString(const char* text, int length, int mode);
  ~CString() override;

  static P<IString> create(const void* data, int byteLength, int charCount, bool terminated,
                           ICharEncoding* encoding, int mode);
  static P<IString> create(const IString& source, ICharEncoding* target);
  static P<IString> createLatin1(const char* text, int length, int mode);

  // Sizes the text of `cursor` (rewound first) in this string's encoding: bytes and
  // characters; false when the encoding cannot hold one of its characters.
  bool measureEncoded(CStringCursor& cursor, int& bytes, int& chars) const;
  // Writes the text of `cursor` (rewound first) in this string's encoding at `offset`;
  // returns the offset behind it, -1 when a character was not written.
  int encodeInto(CStringCursor& cursor, unsigned char* buffer, int capacity, int offset) const;

  // Orders strings by compare(other, 0, -1) and other objects by their run-time type.
  int compareTo(const IBase* other) const override;

  // IString: positions and single characters (CString.cpp).
  Position positionAt(int index) const override;
  Position advance(Position pos, int count) const override;
  bool canIterateBackwards() const override;
  unsigned int nextChar(Position& pos) const override;
  unsigned int prevChar(Position& pos) const override;
  unsigned int getChar(int index) const override;
  unsigned int getChar(Position pos) const override;
  unsigned int charAt(int index) const override;
  unsigned int charAt(Position pos) const override;
  int hashCode() const override;

  // IString: comparison (CStringCompare.cpp).
  int compare(const wchar_t* text, Position start, int maxChars) const override;
  int compare(const wchar_t* text, int start, int maxChars) const override;
  int compare(const char* text, Position start, int maxChars) const override;
  int compare(const char* text, int start, int maxChars) const override;
  int compare(const IString& text, Position start, int maxChars) const override;
  int compare(const IString& text, int start, int maxChars) const override;
  int compareIgnoreCase(const wchar_t* text, Position start, int maxChars) const override;
  int compareIgnoreCase(const wchar_t* text, int start, int maxChars) const override;
  int compareIgnoreCase(const char* text, Position start, int maxChars) const override;
  int compareIgnoreCase(const char* text, int start, int maxChars) const override;
  int compareIgnoreCase(const IString& text, Position start, int maxChars) const override;
  int compareIgnoreCase(const IString& text, int start, int maxChars) const override;
  int compareCollate(const wchar_t* text) const override;
  int compareCollate(const char* text) const override;
  int compareCollate(const IString& text) const override;
  int compareCollateIgnoreCase(const wchar_t* text) const override;
  int compareCollateIgnoreCase(const char* text) const override;
  int compareCollateIgnoreCase(const IString& text) const override;
  bool equals(const wchar_t* text, Position start, int maxChars) const override;
  bool equals(const wchar_t* text, int start, int maxChars) const override;
  bool equals(const char* text, Position start, int maxChars) const override;
  bool equals(const char* text, int start, int maxChars) const override;
  bool equals(const IString& text, Position start, int maxChars) const override;
  bool equals(const IString& text, int start, int maxChars) const override;
  bool equalsIgnoreCase(const wchar_t* text, Position start, int maxChars) const override;
  bool equalsIgnoreCase(const wchar_t* text, int start, int maxChars) const override;
  bool equalsIgnoreCase(const char* text, Position start, int maxChars) const override;
  bool equalsIgnoreCase(const char* text, int start, int maxChars) const override;
  bool equalsIgnoreCase(const IString& text, Position start, int maxChars) const override;
  bool equalsIgnoreCase(const IString& text, int start, int maxChars) const override;
  bool startsWith(const wchar_t* text, Position start) const override;
  bool startsWith(const wchar_t* text, int start) const override;
  bool startsWith(const char* text, Position start) const override;
  bool startsWith(const char* text, int start) const override;
  bool startsWith(const IString& text, Position start) const override;
  bool startsWith(const IString& text, int start) const override;
  bool startsWithIgnoreCase(const wchar_t* text, Position start) const override;
  bool startsWithIgnoreCase(const wchar_t* text, int start) const override;
  bool startsWithIgnoreCase(const char* text, Position start) const override;
  bool startsWithIgnoreCase(const char* text, int start) const override;
  bool startsWithIgnoreCase(const IString& text, Position start) const override;
  bool startsWithIgnoreCase(const IString& text, int start) const override;
  bool endsWith(const wchar_t* text) const override;
  bool endsWith(const char* text) const override;
  bool endsWith(const IString& text) const override;
  bool endsWithIgnoreCase(const wchar_t* text) const override;
  bool endsWithIgnoreCase(const char* text) const override;
  bool endsWithIgnoreCase(const IString& text) const override;

  // IString: search (CStringSearch.cpp).
  Position find(unsigned int c, Position start) const override;
  Position find(unsigned int c, int start) const override;
  Position find(const wchar_t* text, Position start) const override;
  Position find(const wchar_t* text, int start) const override;
  Position find(const char* text, Position start) const override;
  Position find(const char* text, int start) const override;
  Position find(const IString& text, Position start) const override;
  Position find(const IString& text, int start) const override;
  Position findIgnoreCase(unsigned int c, Position start) const override;
  Position findIgnoreCase(unsigned int c, int start) const override;
  Position findIgnoreCase(const wchar_t* text, Position start) const override;
  Position findIgnoreCase(const wchar_t* text, int start) const override;
  Position findIgnoreCase(const char* text, Position start) const override;
  Position findIgnoreCase(const char* text, int start) const override;
  Position findIgnoreCase(const IString& text, Position start) const override;
  Position findIgnoreCase(const IString& text, int start) const override;
  Position findFirstOf(const TCountedArray<const wchar_t*>& members, Position start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<const wchar_t*>& members, int start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<const char*>& members, Position start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<const char*>& members, int start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<String>& members, Position start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<String>& members, int start, int* member) const override;
  Position findFirstOf(const TCountedArray<wchar_t>& members, Position start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<wchar_t>& members, int start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<char>& members, Position start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<char>& members, int start, int* member) const override;
  Position findFirstOf(const TCountedArray<unsigned int>& members, Position start,
                       int* member) const override;
  Position findFirstOf(const TCountedArray<unsigned int>& members, int start,
                       int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<const wchar_t*>& members, Position start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<const wchar_t*>& members, int start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<const char*>& members, Position start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<const char*>& members, int start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<String>& members, Position start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<String>& members, int start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<wchar_t>& members, Position start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<wchar_t>& members, int start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<char>& members, Position start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<char>& members, int start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<unsigned int>& members, Position start,
                                 int* member) const override;
  Position findFirstOfIgnoreCase(const TCountedArray<unsigned int>& members, int start,
                                 int* member) const override;
  Position findLast(const wchar_t* text, Position limit) const override;
  Position findLast(const wchar_t* text, int limit) const override;
  Position findLast(const char* text, Position limit) const override;
  Position findLast(const char* text, int limit) const override;
  Position findLast(const IString& text, Position limit) const override;
  Position findLast(const IString& text, int limit) const override;
  Position findLast(unsigned int c, Position limit) const override;
  Position findLast(unsigned int c, int limit) const override;
  Position findLastIgnoreCase(const wchar_t* text, Position limit) const override;
  Position findLastIgnoreCase(const wchar_t* text, int limit) const override;
  Position findLastIgnoreCase(const char* text, Position limit) const override;
  Position findLastIgnoreCase(const char* text, int limit) const override;
  Position findLastIgnoreCase(const IString& text, Position limit) const override;
  Position findLastIgnoreCase(const IString& text, int limit) const override;
  Position findLastIgnoreCase(unsigned int c, Position limit) const override;
  Position findLastIgnoreCase(unsigned int c, int limit) const override;
  Position findLastOf(const TCountedArray<const wchar_t*>& members, Position limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<const wchar_t*>& members, int limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<const char*>& members, Position limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<const char*>& members, int limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<String>& members, Position limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<String>& members, int limit, int* member) const override;
  Position findLastOf(const TCountedArray<wchar_t>& members, Position limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<wchar_t>& members, int limit, int* member) const override;
  Position findLastOf(const TCountedArray<char>& members, Position limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<char>& members, int limit, int* member) const override;
  Position findLastOf(const TCountedArray<unsigned int>& members, Position limit,
                      int* member) const override;
  Position findLastOf(const TCountedArray<unsigned int>& members, int limit,
                      int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<const wchar_t*>& members, Position limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<const wchar_t*>& members, int limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<const char*>& members, Position limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<const char*>& members, int limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<String>& members, Position limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<String>& members, int limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<wchar_t>& members, Position limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<wchar_t>& members, int limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<char>& members, Position limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<char>& members, int limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<unsigned int>& members, Position limit,
                                int* member) const override;
  Position findLastOfIgnoreCase(const TCountedArray<unsigned int>& members, int limit,
                                int* member) const override;

  // IString: slicing and editing (CStringEdit.cpp).
  P<IString> substring(Position from, Position to) const override;
  P<IString> substring(int from, int to) const override;
  P<IString> append(const wchar_t* text) const override;
  P<IString> append(const char* text) const override;
  P<IString> append(const IString& text) const override;
  P<IString> prepend(const wchar_t* text) const override;
  P<IString> prepend(const char* text) const override;
  P<IString> prepend(const IString& text) const override;
  P<IString> replace(Position from, int count, const wchar_t* text) const override;
  P<IString> replace(int from, int count, const wchar_t* text) const override;
  P<IString> replace(Position from, int count, const char* text) const override;
  P<IString> replace(int from, int count, const char* text) const override;
  P<IString> replace(Position from, int count, const IString& text) const override;
  P<IString> replace(int from, int count, const IString& text) const override;

  // IString: tokens and counting (CStringSearch.cpp).
  P<IString> nextToken(Position& pos, const wchar_t* delimiter) const override;
  P<IString> nextToken(Position& pos, const char* delimiter) const override;
  P<IString> nextToken(Position& pos, const IString& delimiter) const override;
  P<IString> nextToken(Position& pos, unsigned int delimiter) const override;
  P<IString> nextTokenIgnoreCase(Position& pos, const wchar_t* delimiter) const override;
  P<IString> nextTokenIgnoreCase(Position& pos, const char* delimiter) const override;
  P<IString> nextTokenIgnoreCase(Position& pos, const IString& delimiter) const override;
  P<IString> nextTokenIgnoreCase(Position& pos, unsigned int delimiter) const override;
  P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<const wchar_t*>& members,
                            int* member) const override;
  P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<const char*>& members,
                            int* member) const override;
  P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<String>& members,
                            int* member) const override;
  P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<wchar_t>& members,
                            int* member) const override;
  P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<char>& members,
                            int* member) const override;
  P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<unsigned int>& members,
                            int* member) const override;
  P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<const wchar_t*>& members,
                                      int* member) const override;
  P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<const char*>& members,
                                      int* member) const override;
  P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<String>& members,
                                      int* member) const override;
  P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<wchar_t>& members,
                                      int* member) const override;
  P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<char>& members,
                                      int* member) const override;
  P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<unsigned int>& members,
                                      int* member) const override;
  int count(const wchar_t* text) const override;
  int count(const char* text) const override;
  int count(const IString& text) const override;
  int count(unsigned int c) const override;
  int countIgnoreCase(const wchar_t* text) const override;
  int countIgnoreCase(const char* text) const override;
  int countIgnoreCase(const IString& text) const override;
  int countIgnoreCase(unsigned int c) const override;
  int countAnyOf(const TCountedArray<const wchar_t*>& members) const override;
  int countAnyOf(const TCountedArray<const char*>& members) const override;
  int countAnyOf(const TCountedArray<String>& members) const override;
  int countAnyOf(const TCountedArray<wchar_t>& members) const override;
  int countAnyOf(const TCountedArray<char>& members) const override;
  int countAnyOf(const TCountedArray<unsigned int>& members) const override;
  int countAnyOfIgnoreCase(const TCountedArray<const wchar_t*>& members) const override;
  int countAnyOfIgnoreCase(const TCountedArray<const char*>& members) const override;
  int countAnyOfIgnoreCase(const TCountedArray<String>& members) const override;
  int countAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const override;
  int countAnyOfIgnoreCase(const TCountedArray<char>& members) const override;
  int countAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const override;

  // IString: trimming, replacing, case conversion (CStringEdit.cpp).
  P<IString> trim(unsigned int c) const override;
  P<IString> trimIgnoreCase(unsigned int c) const override;
  P<IString> trimLeft(unsigned int c) const override;
  P<IString> trimLeftIgnoreCase(unsigned int c) const override;
  P<IString> trimRight(unsigned int c) const override;
  P<IString> trimRightIgnoreCase(unsigned int c) const override;
  P<IString> trimAnyOf(const TCountedArray<wchar_t>& members) const override;
  P<IString> trimAnyOf(const TCountedArray<char>& members) const override;
  P<IString> trimAnyOf(const TCountedArray<unsigned int>& members) const override;
  P<IString> trimAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const override;
  P<IString> trimAnyOfIgnoreCase(const TCountedArray<char>& members) const override;
  P<IString> trimAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const override;
  P<IString> trimLeftAnyOf(const TCountedArray<wchar_t>& members) const override;
  P<IString> trimLeftAnyOf(const TCountedArray<char>& members) const override;
  P<IString> trimLeftAnyOf(const TCountedArray<unsigned int>& members) const override;
  P<IString> trimLeftAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const override;
  P<IString> trimLeftAnyOfIgnoreCase(const TCountedArray<char>& members) const override;
  P<IString> trimLeftAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const override;
  P<IString> trimRightAnyOf(const TCountedArray<wchar_t>& members) const override;
  P<IString> trimRightAnyOf(const TCountedArray<char>& members) const override;
  P<IString> trimRightAnyOf(const TCountedArray<unsigned int>& members) const override;
  P<IString> trimRightAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const override;
  P<IString> trimRightAnyOfIgnoreCase(const TCountedArray<char>& members) const override;
  P<IString> trimRightAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const override;
  P<IString> replaceAll(const wchar_t* what, const wchar_t* with) const override;
  P<IString> replaceAll(const char* what, const char* with) const override;
  P<IString> replaceAll(const IString& what, const IString& with) const override;
  P<IString> replaceAll(unsigned int what, unsigned int with) const override;
  P<IString> replaceAllIgnoreCase(const wchar_t* what, const wchar_t* with) const override;
  P<IString> replaceAllIgnoreCase(const char* what, const char* with) const override;
  P<IString> replaceAllIgnoreCase(const IString& what, const IString& with) const override;
  P<IString> replaceAllIgnoreCase(unsigned int what, unsigned int with) const override;
  P<IString> replaceChars(const TCountedArray<const wchar_t*>& what,
                          const wchar_t* with) const override;
  P<IString> replaceChars(const TCountedArray<const char*>& what, const char* with) const override;
  P<IString> replaceChars(const TCountedArray<String>& what, const IString& with) const override;
  P<IString> replaceChars(const TCountedArray<wchar_t>& what, const IString& with) const override;
  P<IString> replaceChars(const TCountedArray<char>& what, const IString& with) const override;
  P<IString> replaceChars(const TCountedArray<unsigned int>& what,
                          const IString& with) const override;
  P<IString> replaceChars(const TCountedArray<wchar_t>& what, unsigned int with) const override;
  P<IString> replaceChars(const TCountedArray<char>& what, unsigned int with) const override;
  P<IString> replaceChars(const TCountedArray<unsigned int>& what,
                          unsigned int with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<const wchar_t*>& what,
                                    const wchar_t* with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<const char*>& what,
                                    const char* with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<String>& what,
                                    const IString& with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<wchar_t>& what,
                                    const IString& with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<char>& what,
                                    const IString& with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<unsigned int>& what,
                                    const IString& with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<wchar_t>& what,
                                    unsigned int with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<char>& what,
                                    unsigned int with) const override;
  P<IString> replaceCharsIgnoreCase(const TCountedArray<unsigned int>& what,
                                    unsigned int with) const override;
  P<IString> toLowerCase() const override;
  P<IString> toUpperCase() const override;

  // IString: storage (CString.cpp).
  bool isNull() const override;
  unsigned int getEncodingId() const override;
  bool hasEncoding(unsigned int id) const override;
  P<ICharEncoding> getEncoding() const override;
  int length() const override;
  bool isEmpty() const override;
  bool isTerminated() const override;
  P<IString> toTerminated() const override;
  const void* data() const override;
  int byteLength() const override;

protected:
  // Hands this string out as a new reference, for the operations that answer "this
  // string itself".
  P<IString> self() const { return P<IString>(const_cast<CString*>(this)); }

private:
  void init(const void* data, int byteLength, int charCount, bool terminated,
            ICharEncoding* encoding, int mode);

  const unsigned char* bytes = nullptr;
  int byteCount = 0;
  bool terminated = false;
  bool ownsBuffer = false;
  P<ICharEncoding> encoding;
  int charCount = 0;
};

}  // namespace ovra
