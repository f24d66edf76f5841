// Scalar and angle maths, the shared random state and the module's start and shutdown.
#include "bMaths/scalar.h"

#include <math.h>

#include "bKernel/modules.h"
#include "bMaths/maths.h"

unsigned int bHoldRand = 1;

int bInitMaths() { return 1; }

void bShutdownMaths() {}

// --- Sine and cosine ---

// Taylor series to the ninth power, evaluated in ascending order from x.
static float bmSinPolynomial(float x) {
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float x5 = x3 * x2;
  const float x7 = x5 * x2;
  const float x9 = x7 * x2;
  float r = x - x3 * 0.16666667f;
  r = r + x5 * 0.008333334f;
  r = r - x7 * 0.0001984127f;
  r = r + x9 * 2.7557319e-6f;
  return r;
}

// Series to the tenth power, evaluated in ascending order from 1.
static float bmCosPolynomial(float x) {
  const float x2 = x * x;
  const float x4 = x2 * x2;
  const float x6 = x4 * x2;
  const float x8 = x6 * x2;
  const float x10 = x8 * x2;
  float r = 1.0f - x2 * 0.5f;
  r = r + x4 * 0.041666668f;
  r = r - x6 * 0.0013888889f;
  r = r + x8 * 2.4801588e-5f;
  r = r - x10 * 2.755732e-7f;
  return r;
}

// Whole turns removed: [0, 2pi).
static float bmReduceToTurn(float x) {
  const float u = x * BM_INV_TWOPI;
  return (u - floorf(u)) * BM_TWOPI;
}

float bmVanillaSinApproxMinusPiToPi(float x) {
  // Fold into [-pi/2, pi/2], where the series is accurate: sin(x -+ pi) = -sin(x).
  if (x > BM_HALFPI) return -bmSinPolynomial(x - BM_PI);
  if (x < -BM_HALFPI) return -bmSinPolynomial(x + BM_PI);
  return bmSinPolynomial(x);
}

float bmVanillaCosApproxMinusPiToPi(float x) {
  if (x > BM_HALFPI) return -bmCosPolynomial(x - BM_PI);
  if (x < -BM_HALFPI) return -bmCosPolynomial(x + BM_PI);
  return bmCosPolynomial(x);
}

float bmVanillaSinApprox0To2Pi(float x) {
  if (x > BM_PI) x -= BM_TWOPI;
  return bmVanillaSinApproxMinusPiToPi(x);
}

float bmVanillaCosApprox0To2Pi(float x) {
  if (x > BM_PI) x -= BM_TWOPI;
  return bmVanillaCosApproxMinusPiToPi(x);
}

float bmVanillaSinApprox(float x) { return bmVanillaSinApprox0To2Pi(bmReduceToTurn(x)); }

float bmVanillaCosApprox(float x) { return bmVanillaCosApprox0To2Pi(bmReduceToTurn(x)); }

// --- Angles ---

float bmVanillaAngularLimit(float angle) {
  if (angle >= -BM_PI && angle <= BM_PI) return angle;
  // truncf is the integer part toward zero, without the overflow of a cast for huge angles.
  const float k = angle > BM_PI ? truncf((angle + BM_PI) / BM_TWOPI) : truncf((angle - BM_PI) / BM_TWOPI);
  return angle - k * BM_TWOPI;
}

float bmVanillaFindShortestAngle(float ang1, float ang2) {
  const float d = ang1 - ang2;
  if (fabsf(d) <= BM_PI) return fabsf(d);
  if (ang1 > ang2) return BM_TWOPI - d;
  return d + BM_TWOPI;
}

float bmVanillaFindShortestAngleSigned(float ang1, float ang2) {
  const float d = ang2 - ang1;
  if (d > -BM_PI && d <= BM_PI) return d;
  if (d > BM_PI) return d - BM_TWOPI;
  return d + BM_TWOPI;
}

float bmVanillaAngleSlerp(float src, float dest, float t) {
  const float a = src + t * bmVanillaFindShortestAngleSigned(src, dest);
  if (a == 0.0f) return 0.0f;
  const float turns = truncf(fabsf(a) / BM_TWOPI);
  return a > 0.0f ? a - turns * BM_TWOPI : a + turns * BM_TWOPI;
}
