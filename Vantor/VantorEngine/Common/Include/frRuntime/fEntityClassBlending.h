// How the generated entity classes blend two records (BlendValues), shared by the engine's default
// classes and the game's: floats, integer kinds through float, colour levels, and vectors on x, y, z.
#pragma once
#include <math.h>

#include "bMaths/vector.h"
#include "feCore/fColour.h"

/// s·a + t·b with s = 1 - t: t·b rounded to single precision, then one fused multiply-add.
inline float ecBlendFloat(float a, float b, float t) {
  const float s = 1.0f - t;
  const float tb = t * b;
  return fmaf(s, a, tb);
}
/// A number of an integer type, blended as a float and truncated toward zero (a result beyond what a
/// 64-bit integer holds gives 0).
template <typename T>
inline T ecBlendNumber(T a, T b, float t) {
  const float f = ecBlendFloat((float)a, (float)b, t);
  if (!(f > -9.0e18f && f < 9.0e18f)) return (T)0;
  return (T)(long long)f;
}
/// Each level of the colour as an unsigned char.
inline TFColour ecBlendColour(const TFColour& a, const TFColour& b, float t) {
  return {ecBlendNumber(a.r, b.r, t), ecBlendNumber(a.g, b.g, t), ecBlendNumber(a.b, b.b, t), ecBlendNumber(a.a, b.a, t)};
}
/// x, y and z; w keeps its value.
inline void ecBlendVector(float* out, const float* a, const float* b, float t) {
  bmVanillaVectorCombine(out, a, 1.0f - t, b, t);
}
