/*
 * Evaluates gradient noise in one, two and three dimensions from static tables shared by every
 * instance. Init must run before the first evaluation, since g_noise is constructed without it and
 * the zeroed tables would make every 1-D and 2-D result 0. The 1-D and 2-D functions look up
 * stored random gradients, while the 3-D ones derive a gradient from the hash itself. The pattern
 * repeats every 256 units along each axis.
 */
#include "CNoiseGenerator.h"

#include <math.h>

#include "bMaths/scalar.h"

int CNoiseGenerator::s_permutation[NOISE_TABLE_ENTRIES];
float CNoiseGenerator::s_gradient1[NOISE_TABLE_ENTRIES];
float CNoiseGenerator::s_gradient2[NOISE_TABLE_ENTRIES][2];
float CNoiseGenerator::s_gradient3[NOISE_TABLE_ENTRIES][3];

CNoiseGenerator g_noise;

static const int kMask = NOISE_TABLE_SIZE - 1;
// Makes the sum positive for inputs above -4096, so that the int cast in Setup rounds down. Being
// a multiple of 256, it leaves the masked index unchanged: -0.25 becomes 4095.75, giving cell 255
// with offset 0.75.
static const float kOffset = 4096.0f;

CNoiseGenerator::CNoiseGenerator(bool init) {
  if (init) Init();
}

// One draw of the shared sequence as a gradient component in [-1, 1).
static float GradientDraw() {
  bHoldRand = bHoldRand * 214013u + 2531011u;
  // Nine bits give 0 to 511, so a draw of 0 maps to -1, 256 to 0 and 511 to about 0.996.
  return (float)((int)((bHoldRand >> 16) & 0x1FF) - NOISE_TABLE_SIZE) / NOISE_TABLE_SIZE;
}

static void Normalise(float* v, int n) {
  float sq = 0.0f;
  for (int i = 0; i < n; ++i) sq += v[i] * v[i];
  const float len = sqrtf(sq);
  if (len == 0.0f) {  // a zero draw: any unit gradient serves
    v[0] = 1.0f;
    for (int i = 1; i < n; ++i) v[i] = 0.0f;
    return;
  }
  for (int i = 0; i < n; ++i) v[i] /= len;
}

void CNoiseGenerator::Init() {
  for (int i = 0; i < NOISE_TABLE_SIZE; ++i) {
    s_permutation[i] = i;
    s_gradient1[i] = GradientDraw();
    for (int j = 0; j < 2; ++j) s_gradient2[i][j] = GradientDraw();
    Normalise(s_gradient2[i], 2);
    for (int j = 0; j < 3; ++j) s_gradient3[i][j] = GradientDraw();
    Normalise(s_gradient3[i], 3);
  }
  // Only swaps happen here, so the table keeps each of 0 to 255 exactly once whatever the draws
  // are.
  for (int i = NOISE_TABLE_SIZE - 1; i > 0; --i) {
    const int j = bmVanillaRand() & kMask;
    const int k = s_permutation[i];
    s_permutation[i] = s_permutation[j];
    s_permutation[j] = k;
  }
  // Repeats the start of the tables past their end so that sums such as p[X] + Y, at most 510, and
  // the entry after them need no masking. It has to follow the shuffle, or the copies would keep
  // the unshuffled order.
  for (int i = 0; i < NOISE_TABLE_SIZE + 2; ++i) {
    const int d = NOISE_TABLE_SIZE + i;
    s_permutation[d] = s_permutation[i];
    s_gradient1[d] = s_gradient1[i];
    for (int j = 0; j < 2; ++j) s_gradient2[d][j] = s_gradient2[i][j];
    for (int j = 0; j < 3; ++j) s_gradient3[d][j] = s_gradient3[i][j];
  }
}

static float SCurve(float t) { return t * t * (3.0f - 2.0f * t); }
static float Lerp(float t, float a, float b) { return a + t * (b - a); }

// The cell of one coordinate: its two lattice indices and the offsets from them.
static void Setup(float v, int& b0, int& b1, float& r0, float& r1) {
  const float t = v + kOffset;
  b0 = ((int)t) & kMask;
  b1 = (b0 + 1) & kMask;
  r0 = t - (float)(int)t;
  r1 = r0 - 1.0f;
}

float CNoiseGenerator::Noise(float x) {
  int bx0, bx1;
  float rx0, rx1;
  Setup(x, bx0, bx1, rx0, rx1);
  // Both terms are offset times slope, so the noise is 0 at each whole x and stays within 0.5 of
  // 0, the extreme lying midway between two lattice points.
  const float u = rx0 * s_gradient1[s_permutation[bx0]];
  const float v = rx1 * s_gradient1[s_permutation[bx1]];
  return Lerp(SCurve(rx0), u, v);
}

float CNoiseGenerator::Noise2(const float* vec) {
  int bx0, bx1, by0, by1;
  float rx0, rx1, ry0, ry1;
  Setup(vec[0], bx0, bx1, rx0, rx1);
  Setup(vec[1], by0, by1, ry0, ry1);
  // Hashing x first and adding y before the second lookup makes each corner's gradient depend on
  // both coordinates.
  const int i = s_permutation[bx0], j = s_permutation[bx1];
  const float* q00 = s_gradient2[s_permutation[i + by0]];
  const float* q10 = s_gradient2[s_permutation[j + by0]];
  const float* q01 = s_gradient2[s_permutation[i + by1]];
  const float* q11 = s_gradient2[s_permutation[j + by1]];
  const float sx = SCurve(rx0), sy = SCurve(ry0);
  const float a = Lerp(sx, rx0 * q00[0] + ry0 * q00[1], rx1 * q10[0] + ry0 * q10[1]);
  const float b = Lerp(sx, rx0 * q01[0] + ry1 * q01[1], rx1 * q11[0] + ry1 * q11[1]);
  return Lerp(sy, a, b);
}

// First and second derivatives are 0 at both ends, so neighbouring cells join smoothly.
static float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// One of the 12 edge gradients (with 4 repeated) dotted with the offset.
static float Grad(int hash, float x, float y, float z) {
  // For example, hash 5 picks x and z and negates the first, giving -x + z.
  const int h = hash & 15;
  const float u = h < 8 ? x : y;
  const float v = h < 4 ? y : (h == 12 || h == 14) ? x : z;
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float CNoiseGenerator::Noise3(const float* vec) {
  // Gives the same value as the full path, with four corners instead of eight; other whole y
  // values still take the full path.
  if (vec[1] == 0.0f) return Noise3Y0(vec[0], vec[2]);
  float x = vec[0], y = vec[1], z = vec[2];
  const float fx = floorf(x), fy = floorf(y), fz = floorf(z);
  const int X = (int)fx & kMask, Y = (int)fy & kMask, Z = (int)fz & kMask;
  x -= fx;
  y -= fy;
  z -= fz;
  const float u = Fade(x), v = Fade(y), w = Fade(z);
  const int* p = s_permutation;
  const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
  const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
  return Lerp(w,
              Lerp(v, Lerp(u, Grad(p[AA], x, y, z), Grad(p[BA], x - 1, y, z)),
                   Lerp(u, Grad(p[AB], x, y - 1, z), Grad(p[BB], x - 1, y - 1, z))),
              Lerp(v, Lerp(u, Grad(p[AA + 1], x, y, z - 1), Grad(p[BA + 1], x - 1, y, z - 1)),
                   Lerp(u, Grad(p[AB + 1], x, y - 1, z - 1), Grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

// On the y = 0 plane the cell's lower y face is all that counts (the fade of 0 is 0).
float CNoiseGenerator::Noise3Y0(float x, float z) {
  const float fx = floorf(x), fz = floorf(z);
  const int X = (int)fx & kMask, Z = (int)fz & kMask;
  x -= fx;
  z -= fz;
  const float u = Fade(x), w = Fade(z);
  const int* p = s_permutation;
  const int AA = p[p[X]] + Z, BA = p[p[X + 1]] + Z;
  return Lerp(w, Lerp(u, Grad(p[AA], x, 0.0f, z), Grad(p[BA], x - 1, 0.0f, z)),
              Lerp(u, Grad(p[AA + 1], x, 0.0f, z - 1), Grad(p[BA + 1], x - 1, 0.0f, z - 1)));
}
