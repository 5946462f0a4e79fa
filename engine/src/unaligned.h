#pragma once
// Reading and writing values at any byte address: packet fields and column
// slots carry no alignment, so every access goes through memcpy.

#include <cstdint>
#include <cstring>

namespace engine {

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace engine
