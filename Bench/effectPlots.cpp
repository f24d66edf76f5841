// The effect utilities' two heaviest plots: a camera-facing ribbon through 100,000 points and 100,000
// camera-facing sprites, each as a ratio to the same plot written plainly in this program (a square
// root and a division per normalisation, the library's sine and cosine per sprite).
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "Effects/Graphics.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "ratioReporter.h"

namespace {

constexpr int kPoints = 100000;
// Sprites take their centres and sizes from the ribbon's arrays, so this must not exceed kPoints.
constexpr int kSprites = 100000;

struct Bed {
  // Four floats and four colour values per point, two vertices per ribbon point and four per
  // sprite.
  Bed() : points(4 * kPoints), sizes(kPoints), colours(4 * kPoints), verts(2 * kPoints), sprites(4 * kSprites) {
    bViewInfo.position[0] = 0, bViewInfo.position[1] = 300, bViewInfo.position[2] = -2000, bViewInfo.position[3] = 1;
    bmVanillaMatYRotation(bViewInfo.invRotMatrix, 0.3f);
    // The plain forms apply no object matrix, so the view is marked as having an identity one to
    // keep the two plots alike.
    bViewInfo.objectMatrixIsIdentity = 1;
    // A winding trail and sprites spread over a box, with varied sizes and angles.
    for (int i = 0; i < kPoints; ++i) {
      const float t = (float)i * 0.01f;
      points[4 * i] = 500.0f * sinf(t), points[4 * i + 1] = 0.5f * (float)(i % 977), points[4 * i + 2] = t * 40.0f;
      points[4 * i + 3] = 1.0f;
      sizes[i] = 5.0f + (float)(i % 13);
      // Each channel stays within 0 to 127: for i = 100 they are 100, 3, 34 and 65.
      for (int k = 0; k < 4; ++k) colours[4 * i + k] = (i + k * 31) & 127;
    }
  }
  std::vector<float> points, sizes;
  std::vector<int> colours;
  std::vector<_TBPrimVertex> verts, sprites;
};

// The plain and library plots share this bed, reading the same input and writing the same output
// buffers.
Bed& TheBed() {
  static Bed bed;
  return bed;
}

// --- The plain forms --------------------------------------------------------------------------------

void PlainSide(float* side, const float* cam, const float* p, const float* dir, float size) {
  const float tx = cam[0] - p[0], ty = cam[1] - p[1], tz = cam[2] - p[2];
  // The cross product of the direction to the camera and the ribbon's direction is perpendicular
  // to both, so the strip widens across the line of sight.
  const float sx = ty * dir[2] - tz * dir[1], sy = tz * dir[0] - tx * dir[2], sz = tx * dir[1] - ty * dir[0];
  const float len = sqrtf(sx * sx + sy * sy + sz * sz);
  // If the ribbon points straight at the camera or has no direction, the length is 0; the side
  // then becomes zero and both vertices fall on the point, without a division by zero.
  const float k = len > 0.0f ? size / len : 0.0f;
  side[0] = sx * k, side[1] = sy * k, side[2] = sz * k;
}

int PlainStreak(int n, const float* pts, const float* sizes, const int* colours, _TBPrimVertex* v) {
  const float* cam = bViewInfo.position;
  float unit[3] = {0, 0, 0}, half[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i, v += 2) {
    const float* p = pts + 4 * i;
    float dir[3];
    // The last point has no successor to read, so it keeps the direction of the segment before it.
    // With a single point that direction is zero and the strip has no width.
    if (i == n - 1) {
      dir[0] = unit[0], dir[1] = unit[1], dir[2] = unit[2];
    } else {
      const float* q = p + 4;
      const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      const float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const float k = len > 0.0f ? 1.0f / len : 0.0f;
      // Inner points use the mean of the two adjoining segments: (2,0,0) then (0,2,0) gives
      // (1,1,0). Its length does not matter, because PlainSide normalises the result.
      for (int c = 0; c < 3; ++c) dir[c] = i == 0 ? d[c] * k : half[c] + 0.5f * d[c];
      // Updated only after dir is formed, which still needs the half of the previous segment.
      for (int c = 0; c < 3; ++c) unit[c] = d[c] * k, half[c] = 0.5f * d[c];
    }
    float side[3];
    PlainSide(side, cam, p, dir, sizes[i]);
    v[0].x = p[0] + side[0], v[0].y = p[1] + side[1], v[0].z = p[2] + side[2];
    v[1].x = p[0] - side[0], v[1].y = p[1] - side[1], v[1].z = p[2] - side[2];
    const int* c = colours + 4 * i;
    v[0].rgba[0] = (unsigned char)c[0], v[0].rgba[1] = (unsigned char)c[1], v[0].rgba[2] = (unsigned char)c[2];
    v[0].rgba[3] = (unsigned char)c[3];
    v[1].colour = v[0].colour;
    // u is 0 at the start, 1 at the end and 0.5 at every point between. The first test wins, so a
    // lone point gets 0.
    v[0].u = v[1].u = i == 0 ? 0.0f : (i == n - 1 ? 1.0f : 0.5f);
    v[0].v = 0.0f, v[1].v = 1.0f;
  }
  return 2 * n;
}

void PlainSprite(const float* c, float dim, float ang, _TBPrimVertex* v) {
  const float s = sinf(ang), co = cosf(ang);
  // The vector from centre to corner, of length dim * sqrt(2), so the square's sides are 2 * dim.
  // At angle 0 it is (dim, -dim).
  const float ax = dim * (s + co), ay = dim * (s - co);
  const TBMatrix& m = bViewInfo.invRotMatrix;
  float A[3], B[3];
  for (int i = 0; i < 3; ++i) A[i] = ax * m[0][i] + ay * m[1][i];
  // A crossed with the view's third axis is A turned a quarter within the sprite's plane, at the
  // same length while the matrix is a pure rotation. With an identity matrix A = (d,-d,0) gives B
  // = (-d,-d,0).
  B[0] = A[1] * m[2][2] - A[2] * m[2][1], B[1] = A[2] * m[2][0] - A[0] * m[2][2], B[2] = A[0] * m[2][1] - A[1] * m[2][0];
  // Corners in strip order: centre + A, + B, - B, - A. The first and last are opposite, so the two
  // triangles share the diagonal along B.
  const float sign[4][2] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0}};
  const float uv[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    v[k].x = c[0] + sign[k][0] * A[0] + sign[k][1] * B[0];
    v[k].y = c[1] + sign[k][0] * A[1] + sign[k][1] * B[1];
    v[k].z = c[2] + sign[k][0] * A[2] + sign[k][1] * B[2];
    v[k].u = uv[k][0], v[k].v = uv[k][1];
    v[k].colour = 0x7F7F7F7Fu;
  }
}

// --- The figures ------------------------------------------------------------------------------------

void BM_StreakPlain(benchmark::State& state) {
  Bed& b = TheBed();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainStreak(kPoints, b.points.data(), b.sizes.data(), b.colours.data(), b.verts.data()));
    // The returned count alone would not keep the vertex writes alive; this makes the compiler
    // assume the memory is read.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StreakPlain)->Unit(benchmark::kMicrosecond);

void BM_UtilPlotMultiStreak3D(benchmark::State& state) {
  Bed& b = TheBed();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        UtilPlotMultiStreak3D(kPoints, b.points.data(), b.sizes.data(), b.colours.data(), b.verts.data(), 0, 0, 0, 1));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UtilPlotMultiStreak3D)->Unit(benchmark::kMicrosecond);

void BM_SpritesPlain(benchmark::State& state) {
  Bed& b = TheBed();
  for (auto _ : state) {
    // The angles run from 0 to 6.282, just under a full turn, then repeat.
    for (int i = 0; i < kSprites; ++i)
      PlainSprite(&b.points[4 * i], b.sizes[i], 0.001f * (float)(i % 6283), &b.sprites[4 * i]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpritesPlain)->Unit(benchmark::kMicrosecond);

void BM_UtilPlotFlatSprite3D(benchmark::State& state) {
  Bed& b = TheBed();
  for (auto _ : state) {
    // Centres, sizes and angles match the plain loop, and the four 127s match its colour of 0x7F
    // in every byte.
    for (int i = 0; i < kSprites; ++i)
      UtilPlotFlatSprite3D(&b.points[4 * i], b.sizes[i], 0.001f * (float)(i % 6283), 0, 0, 127, 127, 127, 127,
                           &b.sprites[4 * i]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UtilPlotFlatSprite3D)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The one-step reciprocal square root and the sine and cosine approximations are there to be no
  // slower than the plain forms.
  benchratio::RatioReporter reporter({{"BM_UtilPlotMultiStreak3D", "BM_StreakPlain", 1.1},
                                      {"BM_UtilPlotFlatSprite3D", "BM_SpritesPlain", 1.1}});
  // The names in the reporter's pairs must match the registered functions. The 1.1 lets the
  // library form take up to a tenth longer than the plain one.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
