#pragma once

#include <type_traits>

namespace ovra {

// The set and list argument of the string operations: items and their count. A count of
// -1 means "up to the first zero item" (a zero character, a null text pointer, a null
// string); the first reader counts the items and writes the count back, so the array is
// counted once however many operations read it. The count is mutable for that reason:
// the array is passed as a constant reference, temporaries included.
//
//   TCountedArray<char> vowels("aeiou");   // count -1, counted on first use
//   s.findFirstOf(vowels);                  // vowels.count is now 5
template <class T>
struct TCountedArray {
  const T* items;
  mutable int count;

  TCountedArray(const T* items, int count = -1) : items(items), count(count) {}

  // The count, counting the items first when it is still -1.
  int getCount() const {
    if (count < 0) {
      int n = 0;
      while (!isEnd(items[n])) ++n;
      count = n;
    }
    return count;
  }

  const T& operator[](int index) const { return items[index]; }

private:
  template <class U>
  static bool isEnd(const U& item) {
    if constexpr (std::is_arithmetic_v<U> || std::is_pointer_v<U>)
      return item == 0;
    else
      return item->isNull();
  }
};

}  // namespace ovra
