// The laser (see the header).
#include "FxLazer.h"

#include <math.h>

#include "FxElectric.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Graphics.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_LazerEffect.h"

// --- Tuning ---
float LASER_EFFECT_V1 = 0.51f;
// With V1 at 0.51 the body samples rows 0.51 to 0.99 and the caps rows 0 to 1 - 0.51 = 0.49, which
// leaves a gap of 0.02 between the two halves of the texture.
float LASER_EFFECT_V2 = 0.99f;
// One cycle carries a sprite one slot along the row, so at 4 the row moves four slots a second.
float LASER_EFFECT_BEAM_SPRITE_SCROLL_SPEED = 4.0f;
float LASER_EFFECT_BEAM_SPRITE_ANGLE_OFFSET = 0.2f;
float LASER_EFFECT_BEAM_SPRITE_SIZE_FREQUENCY_TIME = 25.0f;
float LASER_EFFECT_BEAM_SPRITE_SIZE_FREQUENCY_NUM = 1.0f;
static const signed char LASER_EFFECT_FOREGROUND_PRIORITY = 90;
static const float LASER_EFFECT_TWO_PI = 6.2831855f;

namespace {

/// One draw of the shared generator in -1..1.
float S() { return (float)bmVanillaRand() * (2.0f / 32767.0f) - 1.0f; }

// Gives null for a null node and for a node that is not an effect, so callers can store the result
// as it is and test it later.
CFWorldNodeEffect* AsEffect(CFWorldNode* node) {
  return node && node->type == EFWORLDNODETYPE_EFFECT ? dynamic_cast<CFWorldNodeEffect*>(node) : nullptr;
}

/// The render states of the laser's sprites.
void SpriteStates() {
  // Replaces the blend mode and wrap the beam was drawn with, so the ribbons must be drawn before
  // the first call. Additive blending without depth writes lets overlapping sprites add up instead
  // of cutting into each other.
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSEQUAL, 0);
  bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, EPSECULLINGMODE_OFF, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
}

/// Binds the asset's texture at its frame for the clock (no texture when the asset has none).
void BindByTime(const TFAssetRef& asset, float seconds) {
  // The clock goes over in milliseconds: 1.5 seconds asks for the frame at 1500. A null texture is
  // bound too, so that the previous draw's texture does not linger.
  _TBTexture* texture = fAssetTexture(asset);
  if (texture) bdSetTextureFrameByTime(texture, (int)(seconds * 1000.0f));
  bdSetTexture(0, texture);
}

}  // namespace

// Half width and alpha stay 0 until the first Update with tuning, so a laser drawn before that has
// no visible beam. The length of 1 holds until the tuning or SetTarget replaces it.
CFxLazer::CFxLazer()
    : TGameNode<CFWorldNodeEffect>("CFxLazer", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fLength(1.0f),
      m_fMidPartU(0.0f),
      m_fEmitAngle(0.0f),
      m_fHalfWidth(0.0f),
      m_nLaserAlpha(0),
      m_boDrawEmitSprite(1),
      m_boDrawContactSprite(1),
      m_boUseBigImpact(0),
      m_pxImpactEffect(nullptr),
      m_pxBigImpactEffect(nullptr) {
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
}

// Null when the node's parameters are missing or of another class; each user in this file tests
// for that.
CECLazerEffect* CFxLazer::Tuning() const { return dynamic_cast<CECLazerEffect*>(parmBlock.parameters); }

void CFxLazer::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  if (passNumber == fLastFixupPassNumber) {
    const CECLazerEffect* t = Tuning();
    // A tuned length of 0 means "not set" and keeps the length from the constructor.
    if (t && t->maxLength != 0.0f) m_fLength = t->maxLength;
    m_pxImpactEffect = AsEffect(children);
    m_pxBigImpactEffect = childAttachmentInfo ? AsEffect(childAttachmentInfo->attachChild) : nullptr;
    for (CFWorldNodeEffect* impact : {m_pxImpactEffect, m_pxBigImpactEffect})
      if (impact) {
        // Impacts start switched off; Update then switches on the ones that are wanted. The
        // callback goes on the laser itself, and only when it has an impact to switch off at its
        // end.
        UtilSwitchOffEffectRecursive(impact, 0, 0, 0);
        callback = EffectCallback;
        callbackContext = this;
      }
  }
  if (passNumber == 0) foregroundPriority = LASER_EFFECT_FOREGROUND_PRIORITY;
}

// Acts on a change of state only, so it can be called each frame. An effect that is shutting down
// still counts as enabled: it is not switched off a second time, and if wanted again it is
// restarted only once it is no longer enabled.
void CFxLazer::Follow(CFWorldNodeEffect* i_pxEffect, int i_boWanted) {
  if (!i_pxEffect) return;
  if (i_boWanted) {
    if (!i_pxEffect->nodeFlags.enabled)
      UtilSwitchOnEffectRecursive(i_pxEffect, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  } else if (i_pxEffect->nodeFlags.enabled && !i_pxEffect->Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
    UtilSwitchOffEffectRecursive(i_pxEffect, 0, 0, 0);
  }
}

void CFxLazer::Update() {
  const CECLazerEffect* t = Tuning();
  if (t) {
    const float dt = CFSystem::deltaTSeconds;
    m_fMidPartU += t->scrollRate * dt;
    // Taking off a whole 1 does not show, because the body's U wraps with a period of 1. One
    // subtraction is enough as long as a frame scrolls by less than 1.
    if (m_fMidPartU > 1.0f) m_fMidPartU -= 1.0f;
    m_fEmitAngle += t->emitRotateRate * dt;
    if (m_fEmitAngle > LASER_EFFECT_TWO_PI) m_fEmitAngle -= LASER_EFFECT_TWO_PI;
    // A fresh draw each frame gives the flicker: a half width of 10 with a variation of 2 lands
    // between 8 and 12.
    m_fHalfWidth = t->halfWidth + t->halfWidthVar * S();
    const int alpha = (int)((t->intensity + t->intensityVar * S()) * 127.0f);
    // The clamp matters when the variation overshoots: intensity 1.0 plus 0.2 gives 152, which is
    // held at 127, and a negative result becomes 0.
    m_nLaserAlpha = alpha < 0 ? 0 : alpha > 127 ? 127 : alpha;
  }
  Follow(m_pxImpactEffect, m_boDrawContactSprite);
  // The big impact needs both flags, so hiding the contact sprite also stops it.
  Follow(m_pxBigImpactEffect, m_boDrawContactSprite && m_boUseBigImpact);
  CFWorldNodeEffect::Update();
}

// Uses the tuned half width, not the flickering one, so that the texture does not stretch and
// shrink every frame. Length 100, half width 5 and uMod 2 give (100 - 10) / 10 / 2 = 4.5 repeats.
float CFxLazer::BodyRepeat() const {
  const CECLazerEffect* t = Tuning();
  if (!t || t->halfWidth == 0.0f || t->uMod == 0.0f) return 0.0f;
  return (m_fLength - 2.0f * t->halfWidth) / (2.0f * t->halfWidth) / t->uMod;
}

// Does nothing at all if either position is null; a null room leaves the node under its present
// parent.
void CFxLazer::SetTarget(float* i_vSourcePos, float* i_vTargetPos, CFWorldNodeRoom* i_pRoom) {
  if (!i_vSourcePos || !i_vTargetPos) return;
  if (nextTransform) nextTransform->SetLookAt(i_vSourcePos, i_vTargetPos, 0.0f);
  const float dx = i_vTargetPos[0] - i_vSourcePos[0], dy = i_vTargetPos[1] - i_vSourcePos[1],
              dz = i_vTargetPos[2] - i_vSourcePos[2];
  // Replaces the tuned maximum length, so the beam ends at the target, however far away it is.
  m_fLength = sqrtf(dx * dx + dy * dy + dz * dz);
  if (i_pRoom) ReattachNode((CFWorldNode*)i_pRoom, nullptr);
}

// Each value is cut to a byte, so callers should stay within 0 to 255; 256 would become 0.
void CFxLazer::SetColour(int i_nR, int i_nG, int i_nB) {
  if (CECLazerEffect* c = dynamic_cast<CECLazerEffect*>(entityClass))
    c->colour.r = (unsigned char)i_nR, c->colour.g = (unsigned char)i_nG, c->colour.b = (unsigned char)i_nB;
}

void CFxLazer::SetCoreColour(int i_nR, int i_nG, int i_nB) {
  if (CECLazerEffect* c = dynamic_cast<CECLazerEffect*>(entityClass))
    c->coreColour.r = (unsigned char)i_nR, c->coreColour.g = (unsigned char)i_nG, c->coreColour.b = (unsigned char)i_nB;
}

// Registered on the laser, so pEffect is the laser and the context is not needed. Reasons other
// than the finish are ignored.
void CFxLazer::EffectCallback(CFWorldNodeEffect* pEffect, void*, EFEffectCallbackReason reason) {
  if (reason != EFEFFECTCALLBACKREASON_FINISH) return;
  CFxLazer* laser = dynamic_cast<CFxLazer*>(pEffect);
  if (!laser) return;
  if (laser->m_pxImpactEffect) UtilSwitchOffEffectRecursive(laser->m_pxImpactEffect, 0, 0, 0);
  if (laser->m_pxBigImpactEffect) UtilSwitchOffEffectRecursive(laser->m_pxBigImpactEffect, 0, 0, 0);
}

// Draws from back to front of the effect's own layers: beam, core, emitter sprite, sprite row,
// contact sprite. Nothing is drawn without tuning or a transform.
void CFxLazer::Render_Foreground(TFRoomViewInfo*) {
  const CECLazerEffect* t = Tuning();
  if (!t || !transform) return;
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);

  // The six points along the beam: the caps at either end, the body between them.
  const float* p = transform->position;
  TBMatrix R;
  bmVanillaQuatToMatrix(R, transform->orientation);
  float D[3], w[3];
  // Row 2 of the matrix is the forward axis, so D runs from the source to the far end.
  for (int i = 0; i < 3; ++i) D[i] = R[2][i] * m_fLength;
  const float length = sqrtf(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  // w is one cap's length along the beam, twice the flickering half width. The test keeps a beam
  // of length 0 from dividing by 0.
  for (int i = 0; i < 3; ++i) w[i] = length > 0.0f ? D[i] * (2.0f * m_fHalfWidth / length) : 0.0f;
  float points[6][4];
  for (int i = 0; i < 3; ++i) {
    points[0][i] = p[i];
    // Points 1 and 2 coincide, as do 3 and 4, so the texture coordinates can jump from cap to body
    // without a stretched piece between. For length 100 and half width 5 the points lie at 0, 10,
    // 10, 90, 90 and 100.
    points[1][i] = points[2][i] = p[i] + w[i];
    points[3][i] = points[4][i] = p[i] + D[i] - w[i];
    points[5][i] = p[i] + D[i];
  }
  for (float* q : points) q[3] = 1.0f;

  // The beam and its core: one ribbon each, the texture's caps at the ends and its body between.
  const float U = m_fMidPartU, M = BodyRepeat(), capV = 1.0f - LASER_EFFECT_V1;
  // One row per point, one pair per side of the ribbon. On the caps U runs across the beam and V
  // along it; on the body U runs along it and V across, which is what lets the body scroll and
  // repeat.
  const float uv[6][2][2] = {{{0, 0}, {1, 0}},
                             {{0, capV}, {1, capV}},
                             {{U + M, LASER_EFFECT_V1}, {U + M, LASER_EFFECT_V2}},
                             {{U, LASER_EFFECT_V1}, {U, LASER_EFFECT_V2}},
                             {{0, capV}, {1, capV}},
                             {{0, 0}, {1, 0}}};
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)t->blendMode, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSEQUAL, 0);
  bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, EPSECULLINGMODE_OFF, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  // U must wrap because the body runs past 1, for example from 0.3 to 4.8 with 4.5 repeats; V is
  // clamped.
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPU_CLAMPV, 0);
  bdSetTexture(0, fAssetTexture(t->lazerTexture));
  auto ribbon = [&](float size, const TFColour& c) {
    _TBPrimVertex verts[16];
    const int colour[4] = {c.r, c.g, c.b, m_nLaserAlpha};
    const int written = UtilPlotMultiStreak3D(6, &points[0][0], &size, colour, verts, 1, 0, 0, 0);
    if (written <= 0) return;
    // Six points with two vertices each make 12, the size of the uv table; the bound keeps the
    // index inside it.
    for (int v = 0; v < written && v < 12; ++v) verts[v].u = uv[v / 2][v % 2][0], verts[v].v = uv[v / 2][v % 2][1];
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, written);
  };
  ribbon(m_fHalfWidth, t->colour);
  // The core reuses the same points and flickering alpha at a fraction of the width, and is drawn
  // second to lie over the beam. A width of 0 turns it off.
  if (t->whiteCoreWidth != 0.0f) ribbon(m_fHalfWidth * t->whiteCoreWidth, t->coreColour);

  // The emitter sprite at the source's cap.
  if (m_boDrawEmitSprite) {
    _TBPrimVertex verts[4];
    UtilPlotRotatedQuad3D(points[1], R, t->emitSize, m_fEmitAngle, 0, 0, t->colour.r, t->colour.g, t->colour.b, 127,
                          verts);
    SpriteStates();
    BindByTime(t->emitTexture, timeRunningSeconds);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, 4);
  }

  // The row of sprites sliding along the beam.
  if (t->beamSpriteSeperation != 0.0f) {
    // Length 100 at a separation of 30 gives 3 sprites. The row needs at least two, so a short
    // beam has none.
    const int n = (int)(m_fLength / t->beamSpriteSeperation);
    CFMode_World* world = g_globalData.m_pxCurrentLevel ? (CFMode_World*)g_globalData.m_pxCurrentLevel
                                                        : (sector ? sector->world : nullptr);
    int available = 0;
    _TBPrimVertex* verts = n > 1 && world ? (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 4 * n) : nullptr;
    static char label[] = "3D Verts";
    // A lock that yields too few vertices must still be closed, so it is ended with a count of 0.
    if (verts && available < 4 * n) {
      world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_QUADLIST, label);
    } else if (verts) {
      SpriteStates();
      const float phase = fmodf(timeRunningSeconds * LASER_EFFECT_BEAM_SPRITE_SCROLL_SPEED, 1.0f);
      for (int i = 0; i < n; ++i) {
        // With 4 sprites and a phase of 0.5 they sit at 0.125, 0.375, 0.625 and 0.875. When the
        // phase wraps, sprite i + 1 stands where sprite i had got to, so the row seems to slide
        // on.
        const float at = ((float)i + phase) / (float)n;
        float centre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int c = 0; c < 3; ++c) centre[c] = points[1][c] + (points[4][c] - points[1][c]) * at;
        float f = t->beamSpriteSizeMultiplier;
        if (t->beamSpriteSizeMultiplier2 != 0.0f) {
          // h swings between 0 and 1 and blends the two size multipliers; the term in i makes the
          // pulse travel along the row.
          const float h = 0.5f + 0.5f * sinf(timeRunningSeconds * LASER_EFFECT_BEAM_SPRITE_SIZE_FREQUENCY_TIME +
                                             (float)i * LASER_EFFECT_BEAM_SPRITE_SIZE_FREQUENCY_NUM);
          f = t->beamSpriteSizeMultiplier * (1.0f - h) + t->beamSpriteSizeMultiplier2 * h;
        }
        UtilPlotRotatedQuad3D(centre, R, t->emitSize * f, m_fEmitAngle + (float)i * LASER_EFFECT_BEAM_SPRITE_ANGLE_OFFSET,
                              0, 0, t->colour.r, t->colour.g, t->colour.b, 127, verts + 4 * i);
      }
      BindByTime(t->beamSpriteTexture, timeRunningSeconds);
      world->UnlockAndDraw3DVertexBuffer(4 * n, BDPRIMTYPE_QUADLIST, label);
    }
  }

  // The contact sprite at the far cap, pulled along the line of sight, and the impacts brought there.
  if (m_boDrawContactSprite) {
    float c[4] = {points[4][0], points[4][1], points[4][2], 1.0f};
    if (t->contactZOffset != 0.0f) {
      float v[3];
      // v points from the eye to the contact point, so a positive offset pushes the sprite away
      // from the viewer and a negative one brings it nearer.
      for (int i = 0; i < 3; ++i) v[i] = points[4][i] - bViewInfo.position[i];
      const float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (l > 0.0f)
        for (int i = 0; i < 3; ++i) c[i] += v[i] / l * t->contactZOffset;
    }
    _TBPrimVertex verts[4];
    UtilPlotFlatSprite3D(c, t->contactSize, 0.0f, 0, 0, 127, 127, 127, 127, verts);
    for (CFWorldNodeEffect* impact : {m_pxImpactEffect, m_pxBigImpactEffect})
      if (impact)
        for (int i = 0; i < 4; ++i) {
          // Both transforms get the contact point itself, without the sprite's offset, so that the
          // impact does not lag behind the beam by a frame.
          if (impact->nextTransform) impact->nextTransform->position[i] = points[4][i];
          if (impact->transform) impact->transform->position[i] = points[4][i];
        }
    SpriteStates();
    BindByTime(t->contactTexture, timeRunningSeconds);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, 4);
  }
  // The sprites left the wrap at clamp; later draws get wrapping in both directions back.
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
}
