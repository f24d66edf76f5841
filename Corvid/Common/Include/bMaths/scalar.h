// Scalar and angle maths: cheap polynomial sine and cosine, headings kept within one turn, the short
// way between two headings, and the engine's one shared random generator. Angles are radians.
#pragma once

#define BM_HALFPI 1.5707964f
#define BM_PI 3.1415927f
#define BM_TWOPI 6.2831855f
#define BM_INV_TWOPI 0.15915494f

// --- Sine and cosine approximations (error below about 4e-6) ---
/// Sine of any x: reduced into [0, 2pi) by whole turns, then the polynomial.
float bmVanillaSinApprox(float x);
/// Cosine of any x: reduced into [0, 2pi) by whole turns, then the polynomial.
float bmVanillaCosApprox(float x);
/// Sine for x in [0, 2pi); x above pi is lowered by 2pi.
float bmVanillaSinApprox0To2Pi(float x);
/// Cosine for x in [0, 2pi); x above pi is lowered by 2pi.
float bmVanillaCosApprox0To2Pi(float x);
/// Sine for x in [-pi, pi] only (no reduction: other x give meaningless values).
float bmVanillaSinApproxMinusPiToPi(float x);
/// Cosine for x in [-pi, pi] only.
float bmVanillaCosApproxMinusPiToPi(float x);

// --- Angles ---
/// The angle brought into [-pi, pi] by whole turns; an angle already inside is returned unchanged.
float bmVanillaAngularLimit(float angle);
/// The unsigned angle between two headings the shorter way, 0..pi. Only one turn is removed: headings
/// more than 2pi apart give a negative result.
float bmVanillaFindShortestAngle(float ang1, float ang2);
/// The signed turn from ang1 to ang2 the shorter way, in (-pi, pi]; only one turn is removed.
float bmVanillaFindShortestAngleSigned(float ang1, float ang2);
/// The heading a fraction t (not clamped) of the short way from src to dest, with whole turns removed
/// toward 0: the result lies in (-2pi, 2pi) with the sign of the blended angle, not wrapped to [-pi, pi].
float bmVanillaAngleSlerp(float src, float dest, float t);

// --- The shared random generator ---
// One state for the whole program: every module draws from it in place, so the order of draws decides
// the results for a given seed. It may be read, set or saved and restored directly.

/// The generator's state, initially 1.
extern unsigned int bHoldRand;

/// Sets the generator's state.
inline void bmVanillaSRand(unsigned int seed) { bHoldRand = seed; }
/// One step of the state (state * 214013 + 2531011, wrapping) and its bits 16 to 30: 0..32767.
inline int bmVanillaRand() {
  bHoldRand = bHoldRand * 214013u + 2531011u;
  return (int)((bHoldRand >> 16) & 0x7FFF);
}
/// One draw scaled to 0..1 (by the float nearest 1/32767).
inline float bmVanillaRandf() { return (float)bmVanillaRand() * 3.0518509e-05f; }
/// One draw scaled to -1..1 (by the float nearest 2/32767, less 1).
inline float bmVanillaRandfSigned() { return (float)bmVanillaRand() * 6.103702e-05f - 1.0f; }
