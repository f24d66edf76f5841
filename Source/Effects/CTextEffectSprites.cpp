// The sprites of a caption (see the header).
#include "CTextEffectSprites.h"

#include <math.h>
#include <string.h>

#include "CTextEffect.h"
#include "qexp_TextEffect.h"
#include "Game/PowLookUpTables.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"

// Moves, shrinks and draws three lists of textured quads that burst out of a caption.
// CTextEffectSprites::Init scatters them and sets their speeds, and the lists' Update then turns
// each sprite's state into a body matrix and a larger border matrix on top of the caption's. All
// lists draw the same four static vertices, so a sprite differs in its matrices alone. The main
// sprites shrink from the start, while sparkles and blobs keep their size until their list's
// Shutdown.
float TEXT_EFFECT_SPRITE_SHRINK_FACTOR = 0.99f;

// --- Tuning ---
static const float TEXT_EFFECT_SPRITE_SIZE = 120.0f;
static const float TEXT_EFFECT_SPRITE_SPEED = 0.015f;
static const float TEXT_EFFECT_SPRITE_SHUTDOWN_SHRINK = 0.75f;
// Shrinking multiplies the size and never brings it to 0, so a sprite counts as gone at this size.
static const float TEXT_EFFECT_SPRITE_FINISHED_SIZE = 3.0f;
static const float TEXT_EFFECT_BLOB_BORDER = 0.25f;

#define TEXT_EFFECT_SPRITE_TAG "File", 0, 0x2001

// The corners lie at -1 and 1, so a sprite's size is half its width: 120 draws a quad 240 wide.
_TBPrimVertex CTextEffectSpriteList::s_axSpriteVert[4];
int CTextEffectSpriteList::s_boSpriteInitialised = 0;

namespace {

const float kPi = 3.14159265f;

float U() { return (float)bmVanillaRand() / 32767.0f; }

}  // namespace

// --- A list -------------------------------------------------------------------------------------------------

CTextEffectSpriteList::CTextEffectSpriteList(TBMatrix& parentMatrix)
    : m_axSprite(nullptr), m_nNoofSprites(0), m_mParentMatrix(parentMatrix), m_fBorderWidth(0.0f) {}

CTextEffectSpriteList::~CTextEffectSpriteList() {
  // The list owns its array. It is freed, and earlier zeroed, as raw memory, so CTextEffectSprite
  // must remain plain data.
  if (m_axSprite) bkHeapFree(m_axSprite);
  m_axSprite = nullptr;
}

void CTextEffectSpriteList::Init(unsigned int count, float borderWidth) {
  // Taken over even when the sprites are kept, so a new border width still counts.
  m_fBorderWidth = borderWidth;
  if (!s_boSpriteInitialised) {
    const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
      _TBPrimVertex& v = s_axSpriteVert[i];
      v.x = corners[i][0], v.y = corners[i][1], v.z = 0.0f;
      v.xn = v.yn = 0.0f, v.zn = 1.0f;
      v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 127;
      v.u = corners[i][2], v.v = corners[i][3];
    }
    s_boSpriteInitialised = 1;
  }
  // Allocated once: a later Init keeps the sprites it has.
  if (m_axSprite || count == 0) return;
  m_axSprite = (CTextEffectSprite*)bkHeapAlloc((unsigned int)(count * sizeof(CTextEffectSprite)), TEXT_EFFECT_SPRITE_TAG);
  // After a failed allocation the count is 0, and the loops over the list do nothing.
  m_nNoofSprites = m_axSprite ? count : 0;
  if (m_axSprite) memset(m_axSprite, 0, count * sizeof(CTextEffectSprite));
}

void CTextEffectSpriteList::Update(float dt, int shrink, int dontMove, float inertia) {
  for (unsigned int i = 0; i < m_nNoofSprites; ++i) {
    CTextEffectSprite& s = m_axSprite[i];
    s.m_fAngle += s.m_fRotation * dt;
    // A held sprite keeps its place and size but still spins, and its matrices are still rebuilt.
    if (!dontMove) {
      for (int k = 0; k < 3; ++k) s.m_vPosition[k] += s.m_vVelocity[k] * dt;
      const float slow = HomerPow(inertia, dt);
      for (int k = 0; k < 3; ++k) s.m_vVelocity[k] *= slow;
      // The factor itself decays, so the shrinking gathers pace: 0.96 is 0.9504 after one
      // sixtieth, and a size of 120 drops to about 114.
      if (shrink) s.m_fShrinkFactor *= HomerPow(TEXT_EFFECT_SPRITE_SHRINK_FACTOR, dt);
      s.m_fSize *= HomerPow(s.m_fShrinkFactor, dt);
    }
    // The border shrinks along with the sprite: size 60 out of an original 120 with border 20
    // gives 70. An original size of 0 gets no border.
    const float back = s.m_fOriginalSize != 0.0f ? s.m_fSize + m_fBorderWidth * s.m_fSize / s.m_fOriginalSize : s.m_fSize;
    const float sizes[2] = {s.m_fSize, back};
    float(*out[2])[4] = {s.m_mForeMatrix, s.m_mBackMatrix};
    for (int k = 0; k < 2; ++k) {
      TBMatrix scale, turn, local;
      bmVanillaMatScale(scale, sizes[k], sizes[k], 1.0f);
      bmVanillaMatZRotation(turn, s.m_fAngle);
      bmGCMatMultiply44(local, turn, scale);
      // Written after the multiply, so that neither turn nor scale affects the position.
      local[3][0] = s.m_vPosition[0], local[3][1] = s.m_vPosition[1], local[3][2] = s.m_vPosition[2];
      bmGCMatMultiply44(out[k], m_mParentMatrix, local);
    }
  }
}

void CTextEffectSpriteList::Shutdown() {
  // At 0.75 a sixtieth a size of 60 falls below the finished size after 11 sixtieths, to about
  // 2.5.
  for (unsigned int i = 0; i < m_nNoofSprites; ++i) m_axSprite[i].m_fShrinkFactor = TEXT_EFFECT_SPRITE_SHUTDOWN_SHRINK;
}

int CTextEffectSpriteList::IsFinished() {
  for (unsigned int i = 0; i < m_nNoofSprites; ++i)
    if (m_axSprite[i].m_fSize > TEXT_EFFECT_SPRITE_FINISHED_SIZE) return 0;
  return 1;
}

void CTextEffectSpriteList::Draw(_TBTexture* texture, bool fore) {
  // A list without a texture is not drawn, though it goes on being updated.
  if (!texture) return;
  bdSetTexture(0, texture);
  for (unsigned int i = 0; i < m_nNoofSprites; ++i) {
    bdSetObjectMatrix(fore ? m_axSprite[i].m_mForeMatrix : m_axSprite[i].m_mBackMatrix);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, s_axSpriteVert, 4);
  }
}

void CTextEffectSpriteList::DrawForeground(_TBTexture* texture) { Draw(texture, true); }

void CTextEffectSpriteList::DrawBackground(_TBTexture* texture) { Draw(texture, false); }

// --- The three lists -------------------------------------------------------------------------------------

CTextEffectSprites::CTextEffectSprites(TBMatrix& parentMatrix)
    : m_pxEntityClass(nullptr), m_xSprites(parentMatrix), m_xSparkles(parentMatrix), m_xBlobs(parentMatrix), m_boShuttingDown(0) {}

void CTextEffectSprites::Init(CTextEffect* owner, unsigned int ns, unsigned int nk, unsigned int nb, float border, float w,
                              float h) {
  m_pxEntityClass = owner ? owner->Tuning() : nullptr;
  // A caption that is reset must not carry on with the faster shrinking of its last wind-down.
  m_boShuttingDown = 0;
  const CECTextEffect* e = m_pxEntityClass;
  if (!e) return;
  if (ns > 0) {
    m_xSprites.Init(ns, border);
    // Runs over the list's own count, not the one asked for: the list may have kept an earlier
    // array or failed to get one.
    for (unsigned int i = 0; i < m_xSprites.m_nNoofSprites; ++i) {
      CTextEffectSprite& s = m_xSprites.m_axSprite[i];
      s.m_vPosition[0] = (2.0f * U() - 1.0f) * w * 0.5f;
      s.m_vPosition[1] = (2.0f * U() - 1.0f) * h * 0.5f;
      s.m_vPosition[2] = 0.0f, s.m_vPosition[3] = 1.0f;
      // Speed follows the distance from the centre, so the sprites spread outwards: one at (100,
      // 40) moves by (1.5, 0.6) a sixtieth.
      for (int k = 0; k < 3; ++k) s.m_vVelocity[k] = s.m_vPosition[k] * TEXT_EFFECT_SPRITE_SPEED;
      s.m_vVelocity[3] = 1.0f;
      s.m_fOriginalSize = s.m_fSize = TEXT_EFFECT_SPRITE_SIZE;
      // Between 0.92 and 1.0, so the sprites vanish at different times.
      s.m_fShrinkFactor = (2.0f * U() - 1.0f) * 0.04f + 0.96f;
      s.m_fAngle = U() * 2.0f * kPi;
      // At most 6 degrees a sixtieth either way, which is one turn a second.
      s.m_fRotation = (2.0f * U() - 1.0f) * kPi / 30.0f;
    }
  }
  // Sparkles and blobs start on the caption's ellipse, jittered, and fly outwards.
  const auto ring = [&](CTextEffectSpriteList& list, unsigned int count, float listBorder, float jitter, float speed,
                        float size, bool sparkle) {
    list.Init(count, listBorder);
    const unsigned int n = list.m_nNoofSprites;
    for (unsigned int k = 0; k < n; ++k) {
      CTextEffectSprite& s = list.m_axSprite[k];
      // Each sprite gets its own slice of the circle and a random place in it: with six sprites,
      // number 2 lies between 120 and 180 degrees. This keeps the ring evenly filled.
      const float g = ((float)k + U()) * 2.0f * kPi / (float)n;
      s.m_vPosition[0] = w * sinf(g) + (2.0f * U() - 1.0f) * w * jitter;
      s.m_vPosition[1] = h * cosf(g) + (2.0f * U() - 1.0f) * h * jitter;
      s.m_vPosition[2] = 0.0f, s.m_vPosition[3] = 1.0f;
      for (int i = 0; i < 3; ++i) s.m_vVelocity[i] = s.m_vPosition[i] * speed;
      s.m_vVelocity[3] = 1.0f;
      // Between half the tuned size and all of it: 40 gives 20 to 40.
      s.m_fOriginalSize = s.m_fSize = U() * size * 0.5f + size * 0.5f;
      s.m_fShrinkFactor = 1.0f;
      s.m_fAngle = U() * 2.0f * kPi;
      if (sparkle) {
        // The tuning is in turns a second: 1 becomes about 0.105 radians a sixtieth. Neighbours
        // spin in opposite directions.
        const float spin = (e->sparkleMinSpinSpeed + U() * (e->sparkleMaxSpinSpeed - e->sparkleMinSpinSpeed)) * 2.0f * kPi / 60.0f;
        s.m_fRotation = (k & 1) ? spin : -spin;
      } else {
        s.m_fRotation = (2.0f * U() - 1.0f) * kPi / 30.0f;
      }
    }
  };
  if (nk > 0) ring(m_xSparkles, nk, border, 0.1f, e->sparkleVelocity, e->sparkleSize, true);
  if (nb > 0) ring(m_xBlobs, nb, border * TEXT_EFFECT_BLOB_BORDER, 0.2f, e->blobVelocity, e->blobSize, false);
}

void CTextEffectSprites::Update(float dt, int dontMove) {
  const CECTextEffect* e = m_pxEntityClass;
  // This list alone obeys the hold and the shutdown flag; sparkles and blobs fly on while the
  // caption is held. Its inertia of 1 means it does not slow down.
  m_xSprites.Update(dt, m_boShuttingDown, dontMove, 1.0f);
  m_xSparkles.Update(dt, 0, 0, e ? e->sparkleInertia : 1.0f);
  m_xBlobs.Update(dt, 0, 0, e ? e->blobInertia : 1.0f);
}
