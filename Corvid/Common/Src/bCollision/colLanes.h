// Four floats in the lanes of one register, for code that works a vector's x, y and z at once: each lane
// takes the same operations, in the same order, as the scalar form, so the results are the same to the bit.
#pragma once
#include <string.h>

namespace blanes {

typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneBits __attribute__((vector_size(16)));

inline Lanes Load(const float* p) {
  Lanes v;
  memcpy(&v, p, sizeof(v));
  return v;
}
inline void Store(float* p, Lanes v) { memcpy(p, &v, sizeof(v)); }
inline Lanes Splat(float x) { return Lanes{x, x, x, x}; }
/// v with 1 in its w lane.
inline Lanes WithUnitW(Lanes v) {
  const LaneBits keep = {-1, -1, -1, 0}, one = {0, 0, 0, 0x3F800000};
  return (Lanes)(((LaneBits)v & keep) | one);
}

}  // namespace blanes
