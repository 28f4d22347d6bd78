#pragma once

namespace ovra {

// Process-wide storage for a value whose release is run explicitly at exit: the cell is
// constant-initialised (ready before any dynamic initialiser runs, whatever the order
// of source files) and its own destructor does nothing.
template <class T>
union TStaticCell {
  constexpr TStaticCell() : value() {}
  ~TStaticCell() {}
  T value;
};

}  // namespace ovra
