// The heat haze (see the header).
#include "CHeatHazeParticleEffect.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "CWibbleEffect.h"
#include "qexp_HeatHazeParticleEffect.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeTrigger.h"

// Fills a trigger box with drifting camera-facing squares that redraw the screen behind them
// slightly displaced. PostLoadFixup reads the tuning, sizes one vertex buffer for the whole
// effect, and builds the particles on a spare list before moving them to the live list. Update
// then drifts the live particles and wraps them in the box's own space, so they are reused rather
// than expired. Render_Foreground writes them all into the buffer as one triangle strip and draws
// it once, textured with the screen capture. The lists, the warp arrays and the buffer belong to
// the node, and FreeParticles releases them together.
#define HEAT_HAZE_PARTICLE_TAG "File", 0, 0x2001

// --- Tuning ---
static const int HEAT_HAZE_FOREGROUND_PRIORITY = 66;
static const int HEAT_HAZE_CAPTURE_BIND_FLAGS = 7;
// The haze's depth test: drawn only where nothing nearer has been drawn.
static const unsigned int HEAT_HAZE_DEPTH_COMPARE = 3;
// The most vertices a haze may ask for.
static const unsigned long long HEAT_HAZE_MAX_VERTICES = 0x7FFFFFFFull;

namespace {

/// A random value in -1..1 (the generator's next draw).
float SignedRandom() { return (float)bmVanillaRand() * (2.0f / 32767.0f) - 1.0f; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Blends x, y and z only; the fourth component of the corners passed in is ignored.
void Lerp(float* out, const float* a, const float* b, float t) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] + (b[k] - a[k]) * t;
}

}  // namespace

// The null lists and buffer matter: FreeParticles walks them, and it can run from the destructor
// or the first fixup before anything has been allocated.
CHeatHazeParticleEffect::CHeatHazeParticleEffect()
    : TGameNode<CFWorldNodeEffect>("CHeatHazeParticleEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_pxBoundingBox(nullptr),
      m_pxActiveList(nullptr),
      m_pxInactiveList(nullptr),
      m_un32NoofParticles(0),
      m_un32NoofActiveParticles(0),
      m_pxVertexBuffer(nullptr),
      m_un32NoofVertices(0),
      m_fMinDriftSpeedX(0.0f),
      m_fMaxDriftSpeedX(0.0f),
      m_fMinDriftSpeedY(0.0f),
      m_fMaxDriftSpeedY(0.0f),
      m_fMinDriftSpeedZ(0.0f),
      m_fMaxDriftSpeedZ(0.0f),
      m_fParticleSize(0.0f),
      m_fWarpAmount(0.0f),
      m_un32WarpGridXSize(0),
      m_un32WarpGridYSize(0),
      m_boFadeWarpWithHeight(1),
      m_boWarpEachFrame(0) {
  memset(m_avLocalSpriteCoordinates, 0, sizeof m_avLocalSpriteCoordinates);
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND,
                  FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FFLAGBIT(3) | FFLAGBIT(4));
  foregroundPriority = (signed char)HEAT_HAZE_FOREGROUND_PRIORITY;
}

// Covers a node destroyed without its last shutdown pass. After PreShutdown has already freed
// everything, this call finds empty lists and a null buffer and does nothing.
CHeatHazeParticleEffect::~CHeatHazeParticleEffect() { FreeParticles(); }

void CHeatHazeParticleEffect::FreeParticles() {
  // Working through the address of each list head leaves that head null once its list is emptied,
  // so a repeated call frees nothing twice.
  for (TPARTICLE** list : {&m_pxActiveList, &m_pxInactiveList}) {
    while (TPARTICLE* p = *list) {
      *list = p->pxNext;
      // The warp array is a separate allocation owned by the particle, so it has to go before the
      // particle that points to it.
      if (p->av2UV) bkHeapFree(p->av2UV);
      bkHeapFree(p);
    }
  }
  m_un32NoofParticles = m_un32NoofActiveParticles = 0;
  if (m_pxVertexBuffer) bdVertexBufferDestroy(m_pxVertexBuffer);
  m_pxVertexBuffer = nullptr;
}

// Needs m_fParticleSize to be set first. The square is centred on the origin with z at 0, so
// rotating it by the camera's matrix keeps it facing the viewer: a size of 2 gives corners at -1
// and 1.
void CHeatHazeParticleEffect::SetupLocalSpriteCoordinateArray() {
  const float s = m_fParticleSize * 0.5f;
  const float corners[4][2] = {{-s, s}, {-s, -s}, {s, s}, {s, -s}};
  for (int i = 0; i < 4; ++i) {
    m_avLocalSpriteCoordinates[i][0] = corners[i][0];
    m_avLocalSpriteCoordinates[i][1] = corners[i][1];
    m_avLocalSpriteCoordinates[i][2] = 0.0f;
    m_avLocalSpriteCoordinates[i][3] = 1.0f;
  }
}

void CHeatHazeParticleEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  // The base class sees every pass, but the allocations below belong to one pass only.
  if (passNumber != fFirstFixupPassNumber) return;
  const CECHeatHazeParticleEffect* s = entityClass ? dynamic_cast<CECHeatHazeParticleEffect*>(entityClass) : nullptr;
  // Without a record of the right type the node stays empty: no particles to move and no buffer to
  // lock.
  if (!s) return;
  // Releases what an earlier fixup built, so running this pass again does not leak the old
  // particles and buffer.
  FreeParticles();
  m_pxBoundingBox = dynamic_cast<CFWorldNodeTriggerBox*>(s->boundingBox.Node());
  m_fParticleSize = s->particleSize;
  m_fWarpAmount = s->warpAmount;
  m_un32WarpGridXSize = (unsigned int)s->warpGridU;
  m_un32WarpGridYSize = (unsigned int)s->warpGridV;
  m_fMinDriftSpeedX = s->minDriftSpeedX, m_fMaxDriftSpeedX = s->maxDriftSpeedX;
  m_fMinDriftSpeedY = s->minDriftSpeedY, m_fMaxDriftSpeedY = s->maxDriftSpeedY;
  m_fMinDriftSpeedZ = s->minDriftSpeedZ, m_fMaxDriftSpeedZ = s->maxDriftSpeedZ;
  m_boFadeWarpWithHeight = s->heatHazeFlags.bFadeWithHeight;
  m_boWarpEachFrame = s->heatHazeFlags.bWarpEachFrame;
  // Counted wide: a record's sizes can ask for more vertices than a buffer holds, which is refused.
  const unsigned long long count =
      (unsigned long long)s->noofParticles * (2ull * m_un32WarpGridXSize + 4) * m_un32WarpGridYSize + 1;
  // Zero marks a refused size and short-circuits the create call below. As an example of the
  // count, 10 particles on a 4 by 4 grid need 10 * (2 * 4 + 4) * 4 + 1 = 481 vertices.
  m_un32NoofVertices = count > HEAT_HAZE_MAX_VERTICES ? 0 : (unsigned int)count;
  if (!m_un32NoofVertices || !bdVertexBufferCreate(&m_pxVertexBuffer, (int)m_un32NoofVertices, BVERTTYPE_SINGLE, 0, 1)) {
    m_un32NoofVertices = 0;
    m_pxVertexBuffer = nullptr;
    bkPrintf("HZMK: CHeatHazeParticleEffect::PostLoadFixup - Could not create render buffer for heathaze vertices\n");
    return;
  }
  SetupLocalSpriteCoordinateArray();
  m_pxActiveList = m_pxInactiveList = nullptr;
  m_un32NoofActiveParticles = 0;
  // One offset pair per grid point, borders included: a 4 by 4 grid has 5 * 5 = 25 points, so 200
  // bytes with 4-byte floats. SetupNewParticle clears the same extent.
  const unsigned int uvBytes =
      (m_un32WarpGridXSize + 1) * (m_un32WarpGridYSize + 1) * (unsigned int)sizeof(float[2]);
  for (int i = 0; i < s->noofParticles; ++i) {
    TPARTICLE* p = (TPARTICLE*)bkHeapAlloc(sizeof(TPARTICLE), HEAT_HAZE_PARTICLE_TAG);
    if (!p) {
      bkPrintf("HZMK: CHeatHazeParticleEffect::PostLoadFixup - Could not create a new particle\n");
      // Running out of memory is not fatal: the particles already built are kept, and
      // m_un32NoofParticles counts only those.
      break;
    }
    memset(p, 0, sizeof *p);
    p->av2UV = (float(*)[2])bkHeapAlloc(uvBytes, HEAT_HAZE_PARTICLE_TAG);
    if (!p->av2UV) {
      bkPrintf("HZMK: CHeatHazeParticleEffect::PostLoadFixup - Could not create a new particle UV array\n");
      // This particle is not on any list yet, so FreeParticles could not reach it; it must be
      // released here.
      bkHeapFree(p);
      break;
    }
    p->pxPrev = nullptr;
    p->pxNext = m_pxInactiveList;
    if (m_pxInactiveList) m_pxInactiveList->pxPrev = p;
    m_pxInactiveList = p;
    ++m_un32NoofParticles;
  }
  // Sets every spare particle going at once. SetupNewParticle returns 0 when there is no box,
  // which ends the loop instead of spinning for ever.
  while (m_un32NoofActiveParticles < m_un32NoofParticles && SetupNewParticle()) {
  }
}

void CHeatHazeParticleEffect::PreShutdown(int passNumber) {
  CFWorldNodeEffect::PreShutdown(passNumber);
  if (passNumber == fLastShutdownPassNumber) FreeParticles();
}

CHeatHazeParticleEffect::TPARTICLE* CHeatHazeParticleEffect::GetNextFreeParticle() {
  TPARTICLE* p = m_pxInactiveList;
  if (!p) return nullptr;
  // The spare list's head must advance before pxNext is overwritten with the live list's head, or
  // the rest of the spare list would be lost.
  m_pxInactiveList = p->pxNext;
  if (m_pxInactiveList) m_pxInactiveList->pxPrev = nullptr;
  p->pxPrev = nullptr;
  p->pxNext = m_pxActiveList;
  if (m_pxActiveList) m_pxActiveList->pxPrev = p;
  m_pxActiveList = p;
  ++m_un32NoofActiveParticles;
  return p;
}

int CHeatHazeParticleEffect::SetupNewParticle() {
  // Checked before a particle is taken, so a failed call leaves both lists as they were and the
  // pointer fetched next cannot be null.
  if (!m_pxBoundingBox || !m_pxInactiveList) return 0;
  TPARTICLE* p = GetNextFreeParticle();
  const float lo[3] = {m_fMinDriftSpeedX, m_fMinDriftSpeedY, m_fMinDriftSpeedZ};
  const float hi[3] = {m_fMaxDriftSpeedX, m_fMaxDriftSpeedY, m_fMaxDriftSpeedZ};
  // Each axis is drawn independently between its own limits: with limits 1 and 3, a draw halfway
  // through the generator's range gives about 2.
  for (int k = 0; k < 3; ++k) p->vDrift[k] = lo[k] + (float)bmVanillaRand() / 32767.0f * (hi[k] - lo[k]);
  p->vDrift[3] = 1.0f;
  const CFWorldNodeTriggerBox* box = m_pxBoundingBox;
  const float extent[3] = {box->xMax - box->xMin, box->yMax - box->yMin, box->zMax - box->zMin};
  float local[4];
  for (int k = 0; k < 3; ++k) local[k] = SignedRandom() * extent[k];
  local[3] = 1.0f;
  float world[4] = {local[0], local[1], local[2], 1.0f};
  // The offset is turned by the box's orientation first and moved by its position afterwards; a
  // box without a transform leaves it unchanged.
  if (box->transform) {
    TBMatrix turn;
    bmVanillaQuatToMatrix33(turn, box->transform->orientation);
    bmGCMatMultiply33Vector2(world, turn, local);
    for (int k = 0; k < 3; ++k) world[k] += box->transform->position[k];
  }
  bmVanillaMatTranslate(p->mPosition, world[0], world[1], world[2]);
  // WarpInnerUVs never writes the border points, so this clear is what gives them zero offsets.
  // With them at zero, the edge of each square shows the screen undisplaced and blends into its
  // surroundings without a seam.
  memset(p->av2UV, 0, (m_un32WarpGridXSize + 1) * (m_un32WarpGridYSize + 1) * sizeof(float[2]));
  WarpInnerUVs(p);
  return 1;
}

// Two straight lines that meet at 1 where t is a third: t = 1/6 gives 0.5, t = 0.5 gives 0.75, and
// both ends of the box give 0.
float CHeatHazeParticleEffect::HeightFade(float t) { return t < 1.0f / 3.0f ? 3.0f * t : 1.5f * (1.0f - t); }

void CHeatHazeParticleEffect::WarpInnerUVs(TPARTICLE* particle) {
  const unsigned int X = m_un32WarpGridXSize, Y = m_un32WarpGridYSize;
  // With fewer than two rows there are no inner points, so the offsets stay as they are.
  if (Y < 2) return;
  const float h = (float)(X + 1) * 0.5f;
  for (unsigned int y = 1; y < Y; ++y)
    for (unsigned int x = 1; x < X; ++x) {
      const float fx = 1.0f - fabsf(h - (float)x) / h, fy = 1.0f - fabsf(h - (float)y) / h;
      float* uv = particle->av2UV[y * (X + 1) + x];
      // Cubing the weight makes the offsets fall away quickly towards low weights. The result is
      // later added straight to texture coordinates, so the warp amount is a fraction of the
      // screen, not a distance in the world.
      uv[0] = SignedRandom() * fx * fx * fx * m_fWarpAmount;
      uv[1] = SignedRandom() * fy * fy * fy * m_fWarpAmount;
    }
}

void CHeatHazeParticleEffect::Update() {
  CFWorldNodeEffect::Update();
  if (deleted || !m_pxBoundingBox) return;
  // The haze takes its visibility from the box instead of being tested itself, since its particles
  // live in the box's space and not around the node.
  pollFlags.testVisibility = 0;
  pollFlags.visibleThisFrame = m_pxBoundingBox->pollFlags.visibleThisFrame;
  const CFWorldNodeTriggerBox* box = m_pxBoundingBox;
  TBMatrix toWorld, toBox;
  if (box->transform)
    box->transform->GetBothMatrices(toWorld, toBox);
  else
    bmVanillaMatTranslate(toWorld, 0, 0, 0), bmVanillaMatTranslate(toBox, 0, 0, 0);
  const float lo[3] = {box->xMin, box->yMin, box->zMin}, hi[3] = {box->xMax, box->yMax, box->zMax};
  const float dt = CFSystem::deltaTSeconds;
  for (TPARTICLE* p = m_pxActiveList; p; p = p->pxNext) {
    float world[4] = {p->mPosition[3][0], p->mPosition[3][1], p->mPosition[3][2], 1.0f}, local[4];
    for (int k = 0; k < 3; ++k) world[k] += p->vDrift[k] * dt;
    // Wrapping is done in box space, where the sides line up with the axes even if the box is
    // turned; the result is then taken back to world space.
    bmVanillaMatMultiplyVector2(local, toBox, world);
    for (int k = 0; k < 3; ++k) {
      // Leaving by one side brings the particle in at the opposite one: with sides at -5 and 5, a
      // local 5.2 becomes -4.8. At most one box length is applied per axis per frame.
      if (local[k] < lo[k])
        local[k] += hi[k] - lo[k];
      else if (local[k] > hi[k])
        local[k] -= hi[k] - lo[k];
    }
    bmVanillaMatMultiplyVector2(world, toWorld, local);
    for (int k = 0; k < 3; ++k) p->mPosition[3][k] = world[k];
    // Fresh offsets every frame make the haze flicker; otherwise each particle carries the pattern
    // it was given at setup.
    if (m_boWarpEachFrame) WarpInnerUVs(p);
  }
}

void CHeatHazeParticleEffect::Render_Foreground(TFRoomViewInfo*) {
  _TBPrimVertex* out = m_pxVertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0) : nullptr;
  // Returning here is balanced, because the projection mode has not been pushed yet. Every path
  // below runs on to the matching pop.
  if (!out) {
    bkPrintf("HZMK: CHeatHazeParticleEffect::Render_Foreground - Could not lock heathaze vertex buffer\n");
    return;
  }
  TBMatrix R;
  CFTransform* eye = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr;
  if (eye)
    bmVanillaQuatToMatrix(R, eye->orientation);
  else
    memcpy(R, bViewInfo.invRotMatrix, sizeof R);
  // Falls back to the display's resolution when the view has no size, which also keeps the
  // divisions by width and height below meaningful.
  const float width = bViewInfo.width > 0.0f ? bViewInfo.width : (float)bDisplayInfo.xRes;
  const float height = bViewInfo.height > 0.0f ? bViewInfo.height : (float)bDisplayInfo.yRes;
  const float xCentre = width * 0.5f, yCentre = height * 0.5f;
  float y0 = 0.0f, y1 = 1.0f;
  if (m_boFadeWarpWithHeight && m_pxBoundingBox) {
    TBMatrix toWorld;
    if (m_pxBoundingBox->transform)
      m_pxBoundingBox->transform->GetMatrix(toWorld);
    else
      bmVanillaMatTranslate(toWorld, 0, 0, 0);
    const float lo[4] = {m_pxBoundingBox->xMin, m_pxBoundingBox->yMin, m_pxBoundingBox->zMin, 1.0f};
    const float hi[4] = {m_pxBoundingBox->xMax, m_pxBoundingBox->yMax, m_pxBoundingBox->zMax, 1.0f};
    float a[4], b[4];
    bmVanillaMatMultiplyVector2(a, toWorld, lo);
    bmVanillaMatMultiplyVector2(b, toWorld, hi);
    y0 = a[1], y1 = b[1];
  }
  bdPushProjectionMode(BDPROJECTION_PERSPECTIVE);
  bdSetIdentityObjectMatrix();

  const unsigned int X = m_un32WarpGridXSize, Y = m_un32WarpGridYSize;
  const unsigned int perParticle = (2 * X + 4) * Y;
  // Holds back the one extra vertex that PostLoadFixup added to the count; the test avoids
  // unsigned wrap-around when the count is 0.
  const unsigned int room = m_un32NoofVertices > 0 ? m_un32NoofVertices - 1 : 0;
  unsigned int n = 0;
  // A particle is written whole or not at all, so the strip cannot run past the buffer. The grid
  // tests also protect the vertex function's divisions by X and Y.
  for (TPARTICLE* p = m_pxActiveList; p && X > 0 && Y > 0 && n + perParticle <= room; p = p->pxNext) {
    float corners[4][4], screen[4][4];
    for (int c = 0; c < 4; ++c) {
      bmGCMatMultiply33Vector2(corners[c], R, m_avLocalSpriteCoordinates[c]);
      for (int k = 0; k < 3; ++k) corners[c][k] += p->mPosition[3][k];
      corners[c][3] = 1.0f;
    }
    int andCode = 0, orCode = 0;
    bdProjectClipVertices(screen[0], corners[0], 4, &andCode, &orCode);
    // A square with any corner outside the view is dropped entirely rather than clipped, so haze
    // disappears in whole squares at the screen's edges.
    if (orCode) continue;
    float st[4][2];
    // Turns centred, y-up screen positions into 0..1 texture coordinates with v running down: on a
    // 640 by 480 view, (160, 120) becomes (0.75, 0.25).
    for (int c = 0; c < 4; ++c) st[c][0] = (screen[c][0] + xCentre) / width, st[c][1] = (yCentre - screen[c][1]) / height;
    // Corners: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
    const auto vertex = [&](unsigned int gx, unsigned int gy) {
      const float fx = (float)gx / (float)X, fy = (float)gy / (float)Y;
      _TBPrimVertex v;
      // Across the top edge and down the left one, in place and on the screen alike.
      float top[3];
      // Three corners are enough because the square faces the camera: all of it lies at one depth,
      // so it stays a parallelogram on screen and even steps in space are even steps in the
      // texture.
      Lerp(top, corners[0], corners[2], fx);
      v.x = top[0] + (corners[1][0] - corners[0][0]) * fy;
      v.y = top[1] + (corners[1][1] - corners[0][1]) * fy;
      v.z = top[2] + (corners[1][2] - corners[0][2]) * fy;
      const float s = st[0][0] + (st[2][0] - st[0][0]) * fx + (st[1][0] - st[0][0]) * fy;
      const float t = st[0][1] + (st[2][1] - st[0][1]) * fx + (st[1][1] - st[0][1]) * fy;
      // Same row layout as in WarpInnerUVs, X + 1 points to a row; gy may equal Y, which is the
      // last border row.
      const float* warp = p->av2UV[gy * (X + 1) + gx];
      // The y1 != y0 test avoids dividing by zero for a box with no height, which gets the full
      // warp.
      const float k = m_boFadeWarpWithHeight && y1 != y0 ? HeightFade((v.y - y0) / (y1 - y0)) : 1.0f;
      v.xn = v.yn = 0.0f;
      v.zn = 1.0f;
      v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 127;
      // The clamp keeps a displaced lookup from reaching beyond the captured screen.
      v.u = Clamp01(s + warp[0] * k);
      v.v = Clamp01(t + warp[1] * k);
      return v;
    };
    for (unsigned int gy = 0; gy < Y; ++gy) {
      // Repeating the first and last vertex of a row makes zero-area triangles that draw nothing,
      // so separate rows and particles share one strip. A row takes 2 * X + 4 vertices, an even
      // number, so each row starts with the same winding.
      out[n++] = vertex(0, gy);  // joins this row to what came before
      for (unsigned int gx = 0; gx <= X; ++gx) {
        out[n++] = vertex(gx, gy);
        out[n++] = vertex(gx, gy + 1);
      }
      out[n] = out[n - 1];  // and to what comes after
      ++n;
    }
  }
  // Unlocked whether or not anything gets drawn, and before the draw call reads the buffer.
  bdVertexBufferUnlock(m_pxVertexBuffer);
  _TBScreenAsTextureInfo* capture = WibbleResidentScreenCapture();
  // The smallest possible particle writes 6 vertices, so this amounts to asking whether any square
  // survived. Without a capture, or if binding it fails, the haze is skipped for this frame.
  if (n > 3 && capture) {
    capture->flags = HEAT_HAZE_CAPTURE_BIND_FLAGS;
    if (bdSetScreenAsTexture(0, capture)) {
      // Blending is off because each square replaces what is behind it with a shifted copy of it.
      // Depth writes are off so these invisible squares do not hide things drawn later.
      bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
      bdPushRenderState(BDRENDERSTATE_ZTEST, HEAT_HAZE_DEPTH_COMPARE, 0);
      bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
      bdPushRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
      bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, m_pxVertexBuffer, 0, (int)n);
      bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
      bdPopRenderState(BDRENDERSTATE_ZTEST);
      bdPopRenderState(BDRENDERSTATE_ZWRITE);
      bdPopRenderState(BDRENDERSTATE_LIGHTING);
    }
  }
  bdPopProjectionMode();
}
