#pragma once

#include "core/object/P.h"
#include "text/encodings/ICharEncoding.h"
#include "text/IComparable.h"
#include "text/TCountedArray.h"

namespace ovra {

class String;

// The string interface: an immutable run of characters in one encoding. Every text that
// crosses a module boundary is an IString, usually held through the handle String.
// Operations never change this string: text results are new strings, slices of this
// one, or this string itself, each returned with a new reference.
//
// Argument kinds, read during the call only and never null: `const wchar_t*` is UTF-16,
// `const char*` is Latin-1 (except in compareCollate*, where it is code-page text),
// `const IString&` any string, `unsigned int` one code point. Sets of characters are
// TCountedArray<wchar_t>, <char> (Latin-1) and <unsigned int>; lists of texts are
// TCountedArray<const wchar_t*>, <const char*> and <String>. A start given as a character
// index means positionAt(index), so -1 is the end marker. An `int* member`, when not
// null, gets the array index of the matching list or set member, -1 when none matched.
// IgnoreCase variants compare the simple lower-case images of code points.
//
//   String path(L"C:\\dir\\file.txt");
//   IString::Position dot = path->findLast(L'.');
//   String ext(path->substring(dot, IString::Position::end()));  // ".txt"
class IString : public virtual IComparable {
public:
  // A character's place in one string: its index and the byte offset where it begins.
  // (0,0) is the start; (-1,-1), the end marker, means "nothing found" or "the end".
  struct Position {
    int charIndex;
    int byteOffset;

    constexpr Position() : charIndex(0), byteOffset(0) {}
    constexpr Position(int charIndex, int byteOffset)
        : charIndex(charIndex), byteOffset(byteOffset) {}
    static constexpr Position end() { return Position(-1, -1); }
    constexpr bool isEnd() const { return charIndex == -1; }
    constexpr bool operator==(const Position& other) const {
      return charIndex == other.charIndex && byteOffset == other.byteOffset;
    }
    constexpr bool operator!=(const Position& other) const { return !(*this == other); }
  };

  // Positions and single characters. Positions and indexes must belong to this string;
  // only charAt and nextChar test the index (and answer 0 outside the text).
  // positionAt(-1) is the end marker, positionAt(length()) is (length(), byteLength()).
  virtual Position positionAt(int index) const = 0;
  virtual Position advance(Position pos, int count) const = 0;
  virtual bool canIterateBackwards() const = 0;
  virtual unsigned int nextChar(Position& pos) const = 0;
  virtual unsigned int prevChar(Position& pos) const = 0;
  virtual unsigned int getChar(int index) const = 0;
  virtual unsigned int getChar(Position pos) const = 0;
  virtual unsigned int charAt(int index) const = 0;
  virtual unsigned int charAt(Position pos) const = 0;
  virtual int hashCode() const = 0;

  // Ordering by code points: -1, 0 or 1; at most maxChars characters (-1: all).
  virtual int compare(const wchar_t* text, Position start, int maxChars = -1) const = 0;
  virtual int compare(const wchar_t* text, int start = 0, int maxChars = -1) const = 0;
  virtual int compare(const char* text, Position start, int maxChars = -1) const = 0;
  virtual int compare(const char* text, int start = 0, int maxChars = -1) const = 0;
  virtual int compare(const IString& text, Position start, int maxChars = -1) const = 0;
  virtual int compare(const IString& text, int start = 0, int maxChars = -1) const = 0;
  virtual int compareIgnoreCase(const wchar_t* text, Position start, int maxChars = -1) const = 0;
  virtual int compareIgnoreCase(const wchar_t* text, int start = 0, int maxChars = -1) const = 0;
  virtual int compareIgnoreCase(const char* text, Position start, int maxChars = -1) const = 0;
  virtual int compareIgnoreCase(const char* text, int start = 0, int maxChars = -1) const = 0;
  virtual int compareIgnoreCase(const IString& text, Position start, int maxChars = -1) const = 0;
  virtual int compareIgnoreCase(const IString& text, int start = 0, int maxChars = -1) const = 0;

  // Locale order (wcscoll); a const char* is code-page text here.
  virtual int compareCollate(const wchar_t* text) const = 0;
  virtual int compareCollate(const char* text) const = 0;
  virtual int compareCollate(const IString& text) const = 0;
  virtual int compareCollateIgnoreCase(const wchar_t* text) const = 0;
  virtual int compareCollateIgnoreCase(const char* text) const = 0;
  virtual int compareCollateIgnoreCase(const IString& text) const = 0;

  // Equality from start over at most maxChars characters (-1: all).
  virtual bool equals(const wchar_t* text, Position start, int maxChars = -1) const = 0;
  virtual bool equals(const wchar_t* text, int start = 0, int maxChars = -1) const = 0;
  virtual bool equals(const char* text, Position start, int maxChars = -1) const = 0;
  virtual bool equals(const char* text, int start = 0, int maxChars = -1) const = 0;
  virtual bool equals(const IString& text, Position start, int maxChars = -1) const = 0;
  virtual bool equals(const IString& text, int start = 0, int maxChars = -1) const = 0;
  virtual bool equalsIgnoreCase(const wchar_t* text, Position start, int maxChars = -1) const = 0;
  virtual bool equalsIgnoreCase(const wchar_t* text, int start = 0, int maxChars = -1) const = 0;
  virtual bool equalsIgnoreCase(const char* text, Position start, int maxChars = -1) const = 0;
  virtual bool equalsIgnoreCase(const char* text, int start = 0, int maxChars = -1) const = 0;
  virtual bool equalsIgnoreCase(const IString& text, Position start, int maxChars = -1) const = 0;
  virtual bool equalsIgnoreCase(const IString& text, int start = 0, int maxChars = -1) const = 0;

  // The whole text stands at start.
  virtual bool startsWith(const wchar_t* text, Position start) const = 0;
  virtual bool startsWith(const wchar_t* text, int start = 0) const = 0;
  virtual bool startsWith(const char* text, Position start) const = 0;
  virtual bool startsWith(const char* text, int start = 0) const = 0;
  virtual bool startsWith(const IString& text, Position start) const = 0;
  virtual bool startsWith(const IString& text, int start = 0) const = 0;
  virtual bool startsWithIgnoreCase(const wchar_t* text, Position start) const = 0;
  virtual bool startsWithIgnoreCase(const wchar_t* text, int start = 0) const = 0;
  virtual bool startsWithIgnoreCase(const char* text, Position start) const = 0;
  virtual bool startsWithIgnoreCase(const char* text, int start = 0) const = 0;
  virtual bool startsWithIgnoreCase(const IString& text, Position start) const = 0;
  virtual bool startsWithIgnoreCase(const IString& text, int start = 0) const = 0;

  // The last characters equal the text.
  virtual bool endsWith(const wchar_t* text) const = 0;
  virtual bool endsWith(const char* text) const = 0;
  virtual bool endsWith(const IString& text) const = 0;
  virtual bool endsWithIgnoreCase(const wchar_t* text) const = 0;
  virtual bool endsWithIgnoreCase(const char* text) const = 0;
  virtual bool endsWithIgnoreCase(const IString& text) const = 0;

  // First occurrence at or after start; (-1,-1) when none; an empty text is found at start.
  virtual Position find(unsigned int c, Position start) const = 0;
  virtual Position find(unsigned int c, int start = 0) const = 0;
  virtual Position find(const wchar_t* text, Position start) const = 0;
  virtual Position find(const wchar_t* text, int start = 0) const = 0;
  virtual Position find(const char* text, Position start) const = 0;
  virtual Position find(const char* text, int start = 0) const = 0;
  virtual Position find(const IString& text, Position start) const = 0;
  virtual Position find(const IString& text, int start = 0) const = 0;
  virtual Position findIgnoreCase(unsigned int c, Position start) const = 0;
  virtual Position findIgnoreCase(unsigned int c, int start = 0) const = 0;
  virtual Position findIgnoreCase(const wchar_t* text, Position start) const = 0;
  virtual Position findIgnoreCase(const wchar_t* text, int start = 0) const = 0;
  virtual Position findIgnoreCase(const char* text, Position start) const = 0;
  virtual Position findIgnoreCase(const char* text, int start = 0) const = 0;
  virtual Position findIgnoreCase(const IString& text, Position start) const = 0;
  virtual Position findIgnoreCase(const IString& text, int start = 0) const = 0;

  // Earliest occurrence of a list or set member at or after start; *member gets its index (-1:
  // none).
  virtual Position findFirstOf(const TCountedArray<const wchar_t*>& members, Position start,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<const wchar_t*>& members, int start = 0,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<const char*>& members, Position start,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<const char*>& members, int start = 0,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<String>& members, Position start,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<String>& members, int start = 0,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<wchar_t>& members, Position start,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<wchar_t>& members, int start = 0,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<char>& members, Position start,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<char>& members, int start = 0,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<unsigned int>& members, Position start,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOf(const TCountedArray<unsigned int>& members, int start = 0,
                               int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<const wchar_t*>& members,
                                         Position start, int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<const wchar_t*>& members,
                                         int start = 0, int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<const char*>& members, Position start,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<const char*>& members, int start = 0,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<String>& members, Position start,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<String>& members, int start = 0,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<wchar_t>& members, Position start,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<wchar_t>& members, int start = 0,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<char>& members, Position start,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<char>& members, int start = 0,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<unsigned int>& members, Position start,
                                         int* member = nullptr) const = 0;
  virtual Position findFirstOfIgnoreCase(const TCountedArray<unsigned int>& members, int start = 0,
                                         int* member = nullptr) const = 0;

  // Last occurrence beginning at or before limit; -1 or (-1,-1): the whole string.
  virtual Position findLast(const wchar_t* text, Position limit) const = 0;
  virtual Position findLast(const wchar_t* text, int limit = -1) const = 0;
  virtual Position findLast(const char* text, Position limit) const = 0;
  virtual Position findLast(const char* text, int limit = -1) const = 0;
  virtual Position findLast(const IString& text, Position limit) const = 0;
  virtual Position findLast(const IString& text, int limit = -1) const = 0;
  virtual Position findLast(unsigned int c, Position limit) const = 0;
  virtual Position findLast(unsigned int c, int limit = -1) const = 0;
  virtual Position findLastIgnoreCase(const wchar_t* text, Position limit) const = 0;
  virtual Position findLastIgnoreCase(const wchar_t* text, int limit = -1) const = 0;
  virtual Position findLastIgnoreCase(const char* text, Position limit) const = 0;
  virtual Position findLastIgnoreCase(const char* text, int limit = -1) const = 0;
  virtual Position findLastIgnoreCase(const IString& text, Position limit) const = 0;
  virtual Position findLastIgnoreCase(const IString& text, int limit = -1) const = 0;
  virtual Position findLastIgnoreCase(unsigned int c, Position limit) const = 0;
  virtual Position findLastIgnoreCase(unsigned int c, int limit = -1) const = 0;

  // Last occurrence of a list or set member beginning at or before limit.
  virtual Position findLastOf(const TCountedArray<const wchar_t*>& members, Position limit,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<const wchar_t*>& members, int limit = -1,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<const char*>& members, Position limit,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<const char*>& members, int limit = -1,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<String>& members, Position limit,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<String>& members, int limit = -1,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<wchar_t>& members, Position limit,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<wchar_t>& members, int limit = -1,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<char>& members, Position limit,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<char>& members, int limit = -1,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<unsigned int>& members, Position limit,
                              int* member = nullptr) const = 0;
  virtual Position findLastOf(const TCountedArray<unsigned int>& members, int limit = -1,
                              int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<const wchar_t*>& members,
                                        Position limit, int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<const wchar_t*>& members,
                                        int limit = -1, int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<const char*>& members, Position limit,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<const char*>& members, int limit = -1,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<String>& members, Position limit,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<String>& members, int limit = -1,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<wchar_t>& members, Position limit,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<wchar_t>& members, int limit = -1,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<char>& members, Position limit,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<char>& members, int limit = -1,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<unsigned int>& members, Position limit,
                                        int* member = nullptr) const = 0;
  virtual Position findLastOfIgnoreCase(const TCountedArray<unsigned int>& members, int limit = -1,
                                        int* member = nullptr) const = 0;

  // A slice between two positions of this string; the end marker (or -1) as the end means the end.
  virtual P<IString> substring(Position from, Position to) const = 0;
  virtual P<IString> substring(int from, int to = -1) const = 0;

  // New strings with the text added at the end or at the start.
  virtual P<IString> append(const wchar_t* text) const = 0;
  virtual P<IString> append(const char* text) const = 0;
  virtual P<IString> append(const IString& text) const = 0;
  virtual P<IString> prepend(const wchar_t* text) const = 0;
  virtual P<IString> prepend(const char* text) const = 0;
  virtual P<IString> prepend(const IString& text) const = 0;

  // A new string with count characters from `from` replaced by the text (-1: the rest; 0: insert).
  virtual P<IString> replace(Position from, int count, const wchar_t* text) const = 0;
  virtual P<IString> replace(int from, int count, const wchar_t* text) const = 0;
  virtual P<IString> replace(Position from, int count, const char* text) const = 0;
  virtual P<IString> replace(int from, int count, const char* text) const = 0;
  virtual P<IString> replace(Position from, int count, const IString& text) const = 0;
  virtual P<IString> replace(int from, int count, const IString& text) const = 0;

  // The text from pos up to the next delimiter; pos moves past it, to (-1,-1) after the last
  // token; null once pos is (-1,-1).
  virtual P<IString> nextToken(Position& pos, const wchar_t* delimiter) const = 0;
  virtual P<IString> nextToken(Position& pos, const char* delimiter) const = 0;
  virtual P<IString> nextToken(Position& pos, const IString& delimiter) const = 0;
  virtual P<IString> nextToken(Position& pos, unsigned int delimiter) const = 0;
  virtual P<IString> nextTokenIgnoreCase(Position& pos, const wchar_t* delimiter) const = 0;
  virtual P<IString> nextTokenIgnoreCase(Position& pos, const char* delimiter) const = 0;
  virtual P<IString> nextTokenIgnoreCase(Position& pos, const IString& delimiter) const = 0;
  virtual P<IString> nextTokenIgnoreCase(Position& pos, unsigned int delimiter) const = 0;

  // As nextToken, with any list or set member as the delimiter.
  virtual P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<const wchar_t*>& members,
                                    int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<const char*>& members,
                                    int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<String>& members,
                                    int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<wchar_t>& members,
                                    int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<char>& members,
                                    int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOf(Position& pos, const TCountedArray<unsigned int>& members,
                                    int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOfIgnoreCase(Position& pos,
                                              const TCountedArray<const wchar_t*>& members,
                                              int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOfIgnoreCase(Position& pos,
                                              const TCountedArray<const char*>& members,
                                              int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<String>& members,
                                              int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<wchar_t>& members,
                                              int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOfIgnoreCase(Position& pos, const TCountedArray<char>& members,
                                              int* member = nullptr) const = 0;
  virtual P<IString> nextTokenAnyOfIgnoreCase(Position& pos,
                                              const TCountedArray<unsigned int>& members,
                                              int* member = nullptr) const = 0;

  // Number of non-overlapping occurrences.
  virtual int count(const wchar_t* text) const = 0;
  virtual int count(const char* text) const = 0;
  virtual int count(const IString& text) const = 0;
  virtual int count(unsigned int c) const = 0;
  virtual int countIgnoreCase(const wchar_t* text) const = 0;
  virtual int countIgnoreCase(const char* text) const = 0;
  virtual int countIgnoreCase(const IString& text) const = 0;
  virtual int countIgnoreCase(unsigned int c) const = 0;
  virtual int countAnyOf(const TCountedArray<const wchar_t*>& members) const = 0;
  virtual int countAnyOf(const TCountedArray<const char*>& members) const = 0;
  virtual int countAnyOf(const TCountedArray<String>& members) const = 0;
  virtual int countAnyOf(const TCountedArray<wchar_t>& members) const = 0;
  virtual int countAnyOf(const TCountedArray<char>& members) const = 0;
  virtual int countAnyOf(const TCountedArray<unsigned int>& members) const = 0;
  virtual int countAnyOfIgnoreCase(const TCountedArray<const wchar_t*>& members) const = 0;
  virtual int countAnyOfIgnoreCase(const TCountedArray<const char*>& members) const = 0;
  virtual int countAnyOfIgnoreCase(const TCountedArray<String>& members) const = 0;
  virtual int countAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const = 0;
  virtual int countAnyOfIgnoreCase(const TCountedArray<char>& members) const = 0;
  virtual int countAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const = 0;

  // Slices without leading and/or trailing runs of the character.
  virtual P<IString> trim(unsigned int c) const = 0;
  virtual P<IString> trimIgnoreCase(unsigned int c) const = 0;
  virtual P<IString> trimLeft(unsigned int c) const = 0;
  virtual P<IString> trimLeftIgnoreCase(unsigned int c) const = 0;
  virtual P<IString> trimRight(unsigned int c) const = 0;
  virtual P<IString> trimRightIgnoreCase(unsigned int c) const = 0;

  // The same with the members of a set.
  virtual P<IString> trimAnyOf(const TCountedArray<wchar_t>& members) const = 0;
  virtual P<IString> trimAnyOf(const TCountedArray<char>& members) const = 0;
  virtual P<IString> trimAnyOf(const TCountedArray<unsigned int>& members) const = 0;
  virtual P<IString> trimAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const = 0;
  virtual P<IString> trimAnyOfIgnoreCase(const TCountedArray<char>& members) const = 0;
  virtual P<IString> trimAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const = 0;
  virtual P<IString> trimLeftAnyOf(const TCountedArray<wchar_t>& members) const = 0;
  virtual P<IString> trimLeftAnyOf(const TCountedArray<char>& members) const = 0;
  virtual P<IString> trimLeftAnyOf(const TCountedArray<unsigned int>& members) const = 0;
  virtual P<IString> trimLeftAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const = 0;
  virtual P<IString> trimLeftAnyOfIgnoreCase(const TCountedArray<char>& members) const = 0;
  virtual P<IString> trimLeftAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const = 0;
  virtual P<IString> trimRightAnyOf(const TCountedArray<wchar_t>& members) const = 0;
  virtual P<IString> trimRightAnyOf(const TCountedArray<char>& members) const = 0;
  virtual P<IString> trimRightAnyOf(const TCountedArray<unsigned int>& members) const = 0;
  virtual P<IString> trimRightAnyOfIgnoreCase(const TCountedArray<wchar_t>& members) const = 0;
  virtual P<IString> trimRightAnyOfIgnoreCase(const TCountedArray<char>& members) const = 0;
  virtual P<IString> trimRightAnyOfIgnoreCase(const TCountedArray<unsigned int>& members) const = 0;

  // Every occurrence replaced; this string itself when nothing matches.
  virtual P<IString> replaceAll(const wchar_t* what, const wchar_t* with) const = 0;
  virtual P<IString> replaceAll(const char* what, const char* with) const = 0;
  virtual P<IString> replaceAll(const IString& what, const IString& with) const = 0;
  virtual P<IString> replaceAll(unsigned int what, unsigned int with) const = 0;
  virtual P<IString> replaceAllIgnoreCase(const wchar_t* what, const wchar_t* with) const = 0;
  virtual P<IString> replaceAllIgnoreCase(const char* what, const char* with) const = 0;
  virtual P<IString> replaceAllIgnoreCase(const IString& what, const IString& with) const = 0;
  virtual P<IString> replaceAllIgnoreCase(unsigned int what, unsigned int with) const = 0;

  // Every list or set member replaced by the text or character.
  virtual P<IString> replaceChars(const TCountedArray<const wchar_t*>& what,
                                  const wchar_t* with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<const char*>& what,
                                  const char* with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<String>& what, const IString& with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<wchar_t>& what,
                                  const IString& with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<char>& what, const IString& with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<unsigned int>& what,
                                  const IString& with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<wchar_t>& what, unsigned int with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<char>& what, unsigned int with) const = 0;
  virtual P<IString> replaceChars(const TCountedArray<unsigned int>& what,
                                  unsigned int with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<const wchar_t*>& what,
                                            const wchar_t* with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<const char*>& what,
                                            const char* with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<String>& what,
                                            const IString& with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<wchar_t>& what,
                                            const IString& with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<char>& what,
                                            const IString& with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<unsigned int>& what,
                                            const IString& with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<wchar_t>& what,
                                            unsigned int with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<char>& what,
                                            unsigned int with) const = 0;
  virtual P<IString> replaceCharsIgnoreCase(const TCountedArray<unsigned int>& what,
                                            unsigned int with) const = 0;

  // Case conversion through the Unicode case tables; this string itself when nothing changes.
  virtual P<IString> toLowerCase() const = 0;
  virtual P<IString> toUpperCase() const = 0;

  // Storage.
  // True only for the shared null strings (which are also empty).
  virtual bool isNull() const = 0;
  // The encoding's tag (kUTF8EncodingId ...), and whether it is `id`.
  virtual unsigned int getEncodingId() const = 0;
  virtual bool hasEncoding(unsigned int id) const = 0;
  virtual P<ICharEncoding> getEncoding() const = 0;
  // Characters of the text; stored, so asking costs nothing.
  virtual int length() const = 0;
  virtual bool isEmpty() const = 0;
  // Whether the encoding's terminator follows the text, so that data() is a C string.
  virtual bool isTerminated() const = 0;
  // This string when terminated, else a terminated copy in the same encoding.
  virtual P<IString> toTerminated() const = 0;
  // The encoded bytes, byteLength() of them (the terminator not counted).
  virtual const void* data() const = 0;
  virtual int byteLength() const = 0;
};

}  // namespace ovra
