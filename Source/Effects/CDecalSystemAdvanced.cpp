// The advanced decal system (see the header).
#include "CDecalSystemAdvanced.h"

#include <math.h>
#include <string.h>

#include "Graphics.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_DecalSystemAdvanced.h"

// Keeps an array of decal records and draws the living ones as a single triangle strip per pass.
// Initialise builds the frame tables and the array, called from the fix-up and again from Update
// while m_nNumDecals is still -1. AddDecal fills a record, Update advances its age and frame, and
// Render_Foreground picks the blend mode before DrawPass writes the quads. A negative fLife60ths
// means a free record throughout, so a loop over the array must test it before using anything
// else.
#define DECAL_POOL_TAG "File", 0, 0x1001

// --- Tuning ---
static const int DECAL_SYSTEM_FOREGROUND_PRIORITY = 60;
static const float DECAL_TWO_PI = 6.2831855f;

CDecalSystemAdvanced::CDecalSystemAdvanced()
    : TGameNode<CFWorldNodeRefPoint>("CDecalSystemAdvanced", kGameFamilyRefPoint),
      m_aDecalArray(nullptr),
      m_nNumDecals(-1),
      m_uvStep(1.0f),
      m_boFramesLogged(0) {
  memset(m_frameU, 0, sizeof m_frameU);
  memset(m_frameV, 0, sizeof m_frameV);
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME,
                  FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME |
                      FWORLDPOLLFLAG_TESTVISIBILITY);
}

CDecalSystemAdvanced::~CDecalSystemAdvanced() {
  delete[] m_aDecalArray;
  m_aDecalArray = nullptr;
}

CECDecalSystemAdvanced* CDecalSystemAdvanced::Tuning() const {
  return entityClass ? dynamic_cast<CECDecalSystemAdvanced*>(entityClass) : nullptr;
}

// The cap keeps frame indices inside m_frameU and m_frameV: a tuning of 100 frames yields 64.
// Without tuning the count is 0.
int CDecalSystemAdvanced::NumFrames() const {
  const CECDecalSystemAdvanced* t = Tuning();
  if (!t) return 0;
  return t->numFrames > DECAL_SYSTEM_MAX_FRAMES ? DECAL_SYSTEM_MAX_FRAMES : (int)t->numFrames;
}

void CDecalSystemAdvanced::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  foregroundPriority = (signed char)DECAL_SYSTEM_FOREGROUND_PRIORITY;
  Initialise();
}

int CDecalSystemAdvanced::Initialise() {
  CECDecalSystemAdvanced* t = Tuning();
  if (!t) return 0;
  // Initialise can run on successive frames while it waits for the texture, so the flag limits
  // this warning to one per node.
  if (t->numFrames > DECAL_SYSTEM_MAX_FRAMES && !m_boFramesLogged) {
    m_boFramesLogged = 1;
    bkPrintf("CDecalSystemAdvanced: *** WARNING node 0x%08x: %d frames; the first %d are used\n", crc, (int)t->numFrames,
             DECAL_SYSTEM_MAX_FRAMES);
  }
  const int frames = NumFrames();
  // The sheet is read as a grid with as many columns as the whole part of the frame count's square
  // root. With 16 frames the grid is 4 wide, so frame 6 is row 1, column 2 and starts at U 0.5, V
  // 0.25 when no frame size is set.
  int grid = (int)sqrtf((float)frames);
  if (grid < 1) grid = 1;
  float step;
  if (t->frameSize) {
    _TBTexture* texture = fAssetTexture(t->texture);
    if (!texture) return 0;  // tried again next frame
    int width = 0;
    bdGetTextureInfo(texture, &width, nullptr, nullptr, nullptr, nullptr);
    if (width <= 0) return 0;
    // A frame size is in texels. Size 64 on a texture 256 wide spaces the frames 0.25 apart, while
    // m_uvStep is 63/256, one texel short of the next frame. The width scales V as well, so the
    // texture is taken to be square.
    step = (float)t->frameSize / (float)width;
    m_uvStep = ((float)t->frameSize - 1.0f) / (float)width;
  } else {
    step = 1.0f / (float)grid;
    m_uvStep = step;
  }
  for (int i = 0; i < frames; ++i) {
    const int row = i / grid;
    const int column = i - row * grid;
    m_frameU[i] = (float)column * step;
    m_frameV[i] = (float)row * step;
  }
  delete[] m_aDecalArray;
  m_aDecalArray = nullptr;
  // Setting 0 before the allocation makes a failed or empty pool count as built: Update retries on
  // a negative count, not on zero.
  m_nNumDecals = 0;
  if (t->numDecals) {
    m_aDecalArray = new (DECAL_POOL_TAG) CAdvancedDecal[t->numDecals];
    if (!m_aDecalArray) {
      bkPrintf("CDecalSystemAdvanced: *** WARNING node 0x%08x: no memory for %d decals\n", crc, (int)t->numDecals);
      return 1;
    }
  }
  m_nNumDecals = t->numDecals;
  for (int i = 0; i < m_nNumDecals; ++i) {
    memset(&m_aDecalArray[i], 0, sizeof(CAdvancedDecal));
    // Zeroed memory alone would mean age 0, which is a living decal at the origin.
    m_aDecalArray[i].fLife60ths = -1.0f;
  }
  return 1;
}

CAdvancedDecal* CDecalSystemAdvanced::AddDecal(float const* i_vPos, float const* i_vNormal, int i_boFlip, int i_boHard,
                                               float i_fAngle, int i_boReplaceOldest) {
  const CECDecalSystemAdvanced* t = Tuning();
  if (!t || m_nNumDecals < 1 || !m_aDecalArray) return nullptr;
  CAdvancedDecal* d = nullptr;
  if (!i_boReplaceOldest) {
    for (int i = 0; i < m_nNumDecals && !d; ++i)
      if (m_aDecalArray[i].fLife60ths < 0.0f) d = &m_aDecalArray[i];
    if (!d) return nullptr;
  } else {
    // A free record wins even when it lies after old ones. Ages 30, 90, -1 give the third record;
    // ages 30, 90, 90 give the second, because the comparison is strict.
    for (int i = 0; i < m_nNumDecals; ++i) {
      CAdvancedDecal* r = &m_aDecalArray[i];
      if (r->fLife60ths < 0.0f) {
        d = r;
        break;
      }
      if (!d || r->fLife60ths > d->fLife60ths) d = r;
    }
  }
  memcpy(d->vPos, i_vPos, sizeof d->vPos);
  memcpy(d->vNormal, i_vNormal, sizeof d->vNormal);
  d->nFrame = 0;
  d->nFrameAdd = 1;
  d->fLife60ths = 0.0f;
  d->boFlip = i_boFlip;
  d->boHard = i_boHard;
  d->fSize = i_boHard ? t->decalSize * t->hardSizeModifier : t->decalSize;
  d->nAlpha = 127;
  // Random orientation ignores i_fAngle and scales the random number so that 32767 is a full turn.
  if (t->orientation == EPSEDECAL_ORIENTATION_RANDOM)
    d->fAngle = (float)bmVanillaRand() * (1.0f / 32767.0f) * DECAL_TWO_PI;
  else
    d->fAngle = i_fAngle;
  return d;
}

void CDecalSystemAdvanced::Update() {
  CFWorldNodeRefPoint::Update();
  if (m_nNumDecals < 0 && !Initialise()) return;
  const CECDecalSystemAdvanced* t = Tuning();
  if (!t || !m_aDecalArray) return;
  const int frames = NumFrames();
  const float dt = CFSystem::deltaT60ths;
  for (int i = 0; i < m_nNumDecals; ++i) {
    CAdvancedDecal* d = &m_aDecalArray[i];
    if (d->fLife60ths < 0.0f) continue;
    // The period is the time one frame is shown, in 60ths. For a hard decal the modifier divides
    // it: animSpeed 8 with modifier 0.5 gives 16.
    const float period = d->boHard ? t->animSpeed / t->hardAnimModifier : t->animSpeed;
    // The phase is how far the age was into its period before this update. With period 10, age 28
    // and a dt of 3, the phase is 8 and 8 + 3 passes 10, so the frame steps. A long dt still moves
    // it by one frame at most. A zero period skips fmodf and holds the frame.
    const float phase = (d->fLife60ths != 0.0f && period != 0.0f) ? fmodf(d->fLife60ths, fabsf(period)) : d->fLife60ths;
    d->fLife60ths += dt;
    if (period == 0.0f || phase + dt < period) continue;
    d->nFrame += d->nFrameAdd;
    if (d->nFrame >= 0 && d->nFrame < frames) continue;
    const int past = d->nFrame >= frames;
    switch (t->animLoopStyle) {
      case EPSEDECAL_ANIM_LOOP_STYLE_LOOP:
        d->nFrame = 0;
        break;
      // The end frame is shown for two periods as the direction turns. With 4 frames the order is
      // 0, 1, 2, 3, 3, 2, 1, 0, 0, 1.
      case EPSEDECAL_ANIM_LOOP_STYLE_YOYO:
        d->nFrameAdd = -d->nFrameAdd;
        d->nFrame = past ? frames - 1 : 0;
        break;
      default:
        // CLAMP, and a style the tuning does not know: a frame past the tables is never kept.
        d->nFrame = past ? frames - 1 : 0;
        break;
    }
    // With a frame count of 0, frames - 1 above is -1; this brings it back to 0.
    if (d->nFrame < 0) d->nFrame = 0;
  }
}

void CDecalSystemAdvanced::Render_Foreground(TFRoomViewInfo*) {
  const CECDecalSystemAdvanced* t = Tuning();
  if (!t || m_nNumDecals < 1 || !m_aDecalArray) return;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  int passes = 1;
  unsigned int mode = EPSEALPHABLENDMODE_BLEND;
  switch (t->renderStyle) {
    case EPSEDECAL_RENDER_STYLE_ADDITIVE:
      mode = EPSEALPHABLENDMODE_ADDITIVE;
      break;
    case EPSEDECAL_RENDER_STYLE_SUBTRACTIVE:
      mode = EPSEALPHABLENDMODE_SUBTRACTIVE;
      break;
    // The same decals are drawn twice, first additively, then subtractively and shifted by
    // pass2Offset.
    case EPSEDECAL_RENDER_STYLE_ADD_THEN_SUB:
      mode = EPSEALPHABLENDMODE_ADDITIVE;
      passes = 2;
      break;
    default:
      break;
  }
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, mode, 0);
  static const float kNoOffset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The second pass sets no texture or depth states of its own and relies on those from the first,
  // so it is skipped if the first could not lock a buffer.
  if (!DrawPass(t, kNoOffset, 1) || passes < 2) return;
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_SUBTRACTIVE, 0);
  DrawPass(t, t->pass2Offset, 0);
}

// The result is worked out in locals before it is stored, so d may be the same array as a or b.
static void DecalCross(float* d, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  d[0] = x, d[1] = y, d[2] = z;
}

static void DecalNormalise(float* v) {
  const float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays zero instead of dividing by zero.
  const float k = len > 0.0f ? 1.0f / len : 0.0f;
  v[0] *= k, v[1] *= k, v[2] *= k;
}

int CDecalSystemAdvanced::DrawPass(const CECDecalSystemAdvanced* t, const float* offset, int firstPass) {
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world) return 0;
  int capacity = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&capacity, 0);
  if (!verts) return 0;
  const int frames = NumFrames();
  int count = 0;
  if (capacity > 3) {
    for (int i = 0; i < m_nNumDecals; ++i) {
      const CAdvancedDecal* d = &m_aDecalArray[i];
      if (d->fLife60ths < 0.0f) continue;
      // The first quad takes 4 vertices and each later one 6, counting two stitching vertices, so
      // the total runs 4, 10, 16. Decals that no longer fit are left out of this pass.
      if (count && count + 6 > capacity) break;
      const int base = count ? count + 2 : 0;
      TBMatrix m = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
      float n[3] = {-d->vNormal[0], -d->vNormal[1], -d->vNormal[2]};
      DecalNormalise(n);
      static const float kBack[3] = {0.0f, 0.0f, -1.0f};
      // Builds axes for the quad from the reversed normal. For a floor normal (0, 1, 0), n is (0,
      // -1, 0), a is (-1, 0, 0) and c is (0, 0, -1), so the quad lies flat in the xz plane. c
      // needs no normalising, being the product of two perpendicular unit vectors.
      float a[3], c[3];
      DecalCross(a, kBack, n);
      DecalNormalise(a);
      DecalCross(c, n, a);
      for (int k = 0; k < 3; ++k) m[0][k] = a[k], m[1][k] = c[k], m[2][k] = n[k];
      const float centre[4] = {d->vPos[0] + offset[0], d->vPos[1] + offset[1], d->vPos[2] + offset[2], 1.0f};
      UtilPlotRotatedQuad3D(centre, m, d->fSize, d->fAngle, d->boFlip, 0, 127, 127, 127, d->nAlpha, &verts[base]);
      // A flip-book replaces the quad's texture coordinates with its frame's cell; a single frame
      // keeps those written by the plot call.
      if (frames > 1) {
        const int f = d->nFrame < 0 ? 0 : d->nFrame >= frames ? frames - 1 : d->nFrame;
        const float U = m_frameU[f], V = m_frameV[f], s = m_uvStep;
        const float plain[4][2] = {{U + s, V + s}, {U, V + s}, {U + s, V}, {U, V}};
        const float flipped[4][2] = {{U, V + s}, {U + s, V + s}, {U, V}, {U + s, V}};
        const float(*uv)[2] = d->boFlip ? flipped : plain;
        for (int k = 0; k < 4; ++k) verts[base + k].u = uv[k][0], verts[base + k].v = uv[k][1];
      }
      // Repeating the last vertex of the previous quad and the first of this one makes zero-area
      // triangles that join the two invisibly. For the second decal, vertex 3 is copied to 4 and
      // vertex 6 to 5, so the new quad must be written first.
      if (count) {
        verts[count] = verts[count - 1];
        verts[count + 1] = verts[base];
      }
      count = base + 4;
    }
  }
  if (count > 3) {
    if (firstPass) {
      bdSetTexture(0, fAssetTexture(t->texture));
      bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
      bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
      bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
      bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
      bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
    }
    world->UnlockAndDraw3DVertexBuffer(count, BDPRIMTYPE_TRIANGLESTRIP, (char*)"3D Verts");
  } else {
    // The buffer is locked by now, so an empty pass must still hand it back, with a count of 0.
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, (char*)"3D Verts");
  }
  return 1;
}
