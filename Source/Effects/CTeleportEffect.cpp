// The teleport effect (see the header).
#include "CTeleportEffect.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "qexp_TeleportEffect.h"
#include "Game/UtilMaths.h"
#include "bCollision/colPrims.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"

// Builds up to three textured quads, a flash, a ground glow and a ring, and draws them additively
// in one call. Update moves the effect through its stages and leaves the stage, its time and a
// size factor behind; Render_Foreground turns those into sizes and alphas. PostLoadFixup prepares
// the texture coordinates and the ground position both rely on, and EffectCallback starts the
// effect again, with FadeIn when stable and Flash otherwise. The quads keep fixed places in
// m_verts, so that what is drawn is one unbroken range of vertices.
TBRenderStateBlock CTeleportEffect::ms_initialRenderStateBlock;

// --- Tuning ---
static const float TELEPORT_TIME_OFFSET = 2.1f;
static const float TELEPORT_GROUND_SEARCH = 10000.0f;
static const unsigned int TELEPORT_GROUND_EXCLUDE = 0x80000;
static const float TELEPORT_GROUND_LIFT = 10.0f;
static const float TELEPORT_GROUND_GLOW_SCALE = 1.1f;
static const float TELEPORT_NEAR_MARGIN = 10.0f;

namespace {

void Cross(float* out, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

/// v scaled to the length (the one-step square root); a zero vector stays zero.
void ScaleTo(float* v, float length) {
  const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const float k = sq > 0.0f ? length / bmApproxSqrt(sq) : 0.0f;
  for (int i = 0; i < 3; ++i) v[i] *= k;
}

// Each channel is clamped before packing, so callers may pass results that overshoot: Pack(300, 0,
// 0, -5) gives 0xFF000000. SetColour unpacks in the same order.
unsigned int Pack(int r, int g, int b, int a) {
  const auto c = [](int x) { return (unsigned int)(x < 0 ? 0 : x > 255 ? 255 : x); };
  return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

void SetColour(_TBPrimVertex& v, unsigned int c) {
  v.rgba[0] = (unsigned char)(c >> 24), v.rgba[1] = (unsigned char)(c >> 16);
  v.rgba[2] = (unsigned char)(c >> 8), v.rgba[3] = (unsigned char)c;
}

// Leaves the colour alone. That lets the ground glow be placed once when the ground is found while
// Render_Foreground recolours it each frame.
void Place(_TBPrimVertex& v, const float* p, float u, float vv) {
  v.x = p[0], v.y = p[1], v.z = p[2];
  v.xn = v.yn = v.zn = 0.0f;
  v.u = u, v.v = vv;
}

}  // namespace

CTeleportEffect::CTeleportEffect()
    : TGameNode<CFWorldNodeEffect>("CTeleportEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_drawGroundGlow(0),
      m_flashColour(0),
      m_testedGround(0),
      m_flashUOffsetFraction(0.0f),
      m_spriteAngle(0.0f),
      m_sizeFactor(0.0f),
      m_stage(ETELEPORTEFFECTSTAGE_FADEIN),
      m_timeInStage(0.0f),
      m_startTimer(0.0f),
      m_stableShimmerRandFSigned(0.0f) {
  memset(m_verts, 0, sizeof m_verts);
  memset(m_flashUVs, 0, sizeof m_flashUVs);
  memset(m_shockwaveUVs, 0, sizeof m_shockwaveUVs);
  memset(m_groundGlowUVs, 0, sizeof m_groundGlowUVs);
  const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  memcpy(m_dirVec_unit, none, sizeof none);
  memcpy(m_groundPos, none, sizeof none);
  memcpy(m_groundNormal, none, sizeof none);
  SetFlag(FEFFECTFLAG_FINISHED | FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
  GlobalInit();
}

CTeleportEffect::~CTeleportEffect() {}

void CTeleportEffect::GlobalInit() { InitRenderStateBlock(); }

void CTeleportEffect::InitRenderStateBlock() {
  bdInitRenderStateBlock(&ms_initialRenderStateBlock);
  bdSetRenderStateBlockState(&ms_initialRenderStateBlock, BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  bdSetRenderStateBlockState(&ms_initialRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderStateBlockState(&ms_initialRenderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_ADDITIVE, 0);
}

const CECTeleportEffect* CTeleportEffect::Tuning() const {
  return dynamic_cast<const CECTeleportEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

void CTeleportEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != 0) return;
  callback = EffectCallback;
  callbackContext = this;
  FindGround();
  // The search above ran before ProcessProperties, so any glow it laid out used texture
  // coordinates that were not yet computed. Clearing the flag makes the FadeIn or Flash below
  // search again and plot the glow with the right ones; without this a static node would keep the
  // first layout.
  m_testedGround = 0;
  m_timeInStage = 0.0f;
  m_spriteAngle = 0.0f;
  ProcessProperties();
  const CECTeleportEffect* s = Tuning();
  if (s && s->stable)
    FadeIn();
  else
    Flash();
}

void CTeleportEffect::ProcessProperties() {
  CECTeleportEffect* s = const_cast<CECTeleportEffect*>(Tuning());
  if (!s) return;
  // A width of 0 means a square region. The default is written into the tuning record itself, not
  // into a copy.
  if (s->shockwaveTexelWidth == 0) s->shockwaveTexelWidth = s->shockwaveTexelHeight;
  // An atlas size of 0 would divide by nothing: it reads as one texel.
  const float W = s->textureWidth ? (float)s->textureWidth : 1.0f, H = s->textureHeight ? (float)s->textureHeight : 1.0f;
  m_flashColour = Pack(s->colour.r, s->colour.g, s->colour.b, s->colour.a);
  // Texels become fractions of the atlas: a region 32 wide starting at 64 in a 256 wide atlas runs
  // from 0.25 to 0.375.
  m_flashUVs[0] = s->flashLeftTexel / W, m_flashUVs[1] = (s->flashLeftTexel + s->flashTexelWidth) / W;
  m_flashUVs[2] = s->flashTopTexel / H, m_flashUVs[3] = (s->flashTopTexel + s->flashTexelHeight) / H;
  const float w = s->halfShockwave ? s->shockwaveTexelWidth * 0.5f : (float)s->shockwaveTexelWidth;
  m_shockwaveUVs[0] = s->shockwaveLeftTexel / W, m_shockwaveUVs[1] = (s->shockwaveLeftTexel + w) / W;
  m_shockwaveUVs[2] = s->shockwaveTopTexel / H, m_shockwaveUVs[3] = (s->shockwaveTopTexel + s->shockwaveTexelHeight) / H;
  const float d = s->groundGlowTexelDimension;
  m_groundGlowUVs[0] = s->groundGlowLeftTexel / W, m_groundGlowUVs[1] = (s->groundGlowLeftTexel + d) / W;
  m_groundGlowUVs[2] = s->groundGlowTopTexel / H, m_groundGlowUVs[3] = (s->groundGlowTopTexel + d) / H;
  // The distance of the flash's centre from the region's left edge, in half widths. A centre 16
  // texels into a 64 wide region gives 0.5, and Render_Foreground then moves the flash by half its
  // size S along Qu.
  m_flashUOffsetFraction = s->flashUOffset && s->flashTexelWidth
                               ? ((float)s->flashCentreUTexel - (float)s->flashLeftTexel) / (0.5f * s->flashTexelWidth)
                               : 0.0f;
  m_startTimer = s->timeOffset ? TELEPORT_TIME_OFFSET : 0.0f;
}

void CTeleportEffect::FindGroundUnlessKnown() {
  if (!(m_testedGround && nodeFlags.isStatic)) FindGround();
}

void CTeleportEffect::FindGround() {
  const CECTeleportEffect* s = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  CFWorldSector* worldSector = world ? world->worldSector : nullptr;
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* pos = transform ? transform->position : origin;
  const float height = worldSector ? UtilAltitude(pos, worldSector, 0, TELEPORT_GROUND_EXCLUDE, TELEPORT_GROUND_SEARCH, nullptr)
                                   : UTIL_ALTITUDE_NONE;
  if (!(height > UTIL_ALTITUDE_NONE)) {
    // m_testedGround is not set on this path, so a static node that has not yet found ground
    // searches again at the next start.
    m_drawGroundGlow = 0;
    return;
  }
  m_groundPos[0] = pos[0], m_groundPos[1] = pos[1] - height, m_groundPos[2] = pos[2], m_groundPos[3] = 1.0f;
  for (int i = 0; i < 3; ++i) m_groundNormal[i] = g_axAltitudeCollInfo[0].normal[i];
  m_groundNormal[3] = 1.0f;
  m_drawGroundGlow = 1;
  // Lifts the glow off the surface so that the two do not fight in the depth test. From a node at
  // height 100 with level ground 30 below, the glow lies at 80.
  for (int i = 0; i < 3; ++i) m_groundPos[i] += m_groundNormal[i] * TELEPORT_GROUND_LIFT;
  // An undirected glow depends only on the ground, so it is laid out here once per search; a
  // directional one is plotted while rendering. A normal of (0, 1, 0) gives a along x and b along
  // z, each about 110 long for a radius of 100. A normal along z gives zero axes and an empty
  // square.
  if (s && !s->directional) {
    const float z[3] = {0.0f, 0.0f, 1.0f};
    float a[3], b[3];
    Cross(a, m_groundNormal, z);
    Cross(b, a, m_groundNormal);
    ScaleTo(a, TELEPORT_GROUND_GLOW_SCALE * s->radius);
    ScaleTo(b, TELEPORT_GROUND_GLOW_SCALE * s->radius);
    PlotGroundGlow(b, a);
  }
  m_testedGround = 1;
}

void CTeleportEffect::PlotGroundGlow(const float* b, const float* a) {
  const CECTeleportEffect* s = Tuning();
  float g[3] = {m_groundPos[0], m_groundPos[1], m_groundPos[2]};
  const float f = s ? s->groundGlowOffsetFraction : 0.0f;
  if (f != 0.0f)
    for (int i = 0; i < 3; ++i) g[i] += b[i] * f;
  const float* uv = m_groundGlowUVs;
  const float sign[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
  const float u[4] = {uv[1], uv[1], uv[0], uv[0]}, v[4] = {uv[2], uv[3], uv[2], uv[3]};
  for (int k = 0; k < 4; ++k) {
    float p[3];
    for (int i = 0; i < 3; ++i) p[i] = g[i] + sign[k][0] * b[i] + sign[k][1] * a[i];
    Place(m_verts[4 + k], p, u[k], v[k]);
  }
}

void CTeleportEffect::FadeIn() {
  FindGroundUnlessKnown();
  m_stage = ETELEPORTEFFECTSTAGE_FADEIN;
  m_sizeFactor = 0.0f;
  m_timeInStage = 0.0f;
}

void CTeleportEffect::Flash() {
  m_stage = ETELEPORTEFFECTSTAGE_FLASH;
  m_timeInStage = 0.0f;
  FindGroundUnlessKnown();
  const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The direction is taken once, as the flash starts, so a node that turns during the flash does
  // not swing the sprite with it.
  bmVanillaQuatToForwardVector(m_dirVec_unit, transform ? transform->orientation : none);
}

void CTeleportEffect::Reset() {
  CFWorldNodeEffect::Reset();
  FindGroundUnlessKnown();
}

void CTeleportEffect::EffectCallback(CFWorldNodeEffect*, void* context, EFEffectCallbackReason reason) {
  if (reason != EFEFFECTCALLBACKREASON_START || !context) return;
  // A particle system attached to the teleport is not restarted here: its record names only the
  // teleport itself.
  CTeleportEffect* t = static_cast<CTeleportEffect*>(context);
  t->FindGroundUnlessKnown();
  const CECTeleportEffect* s = t->Tuning();
  if (s && s->stable)
    t->FadeIn();
  else
    t->Flash();
}

int CTeleportEffect::CalculateBounds() {
  const CECTeleportEffect* s = Tuning();
  const float h = 0.6f * (s ? s->radius : 0.0f);
  bounds.xMin = bounds.yMin = bounds.zMin = -h;
  bounds.xMax = bounds.yMax = bounds.zMax = h;
  bounds.pad1 = bounds.pad2 = 1.0f;
  boundingRadius = h;
  return 1;
}

void CTeleportEffect::Update() {
  const float dt = CFSystem::deltaTSeconds;
  if (m_startTimer > 0.0f) {
    m_startTimer -= dt;
    if (m_startTimer > 0.0f) return;
    EffectCallback(this, this, EFEFFECTCALLBACKREASON_START);
  }
  const CECTeleportEffect* s = Tuning();
  if (Flag(FEFFECTFLAG_FINISHED) || !s) {
    CFWorldNodeEffect::Update();
    return;
  }
  // The stable cycle keeps its own clock, which is set back to 0 at each change of stage; a single
  // flash follows the node's running time.
  if (s->stable)
    m_timeInStage += dt;
  else
    m_timeInStage = timeRunningSeconds;
  float& t = m_timeInStage;
  if (m_stage == ETELEPORTEFFECTSTAGE_FLASH) {
    if (t > s->flashDuration) {
      if (s->stable) {
        m_stage = ETELEPORTEFFECTSTAGE_FADING;
        t = 0.0f;
      } else {
        SetFlag(FEFFECTFLAG_FINISHED, 1);
      }
    }
  } else {
    // Maps 0 to 32767 onto -1 to 1. It is drawn here rather than while rendering, so the spark
    // keeps one size until the next update.
    if (m_stage != ETELEPORTEFFECTSTAGE_FADING) m_stableShimmerRandFSigned = (float)bmVanillaRand() * (2.0f / 32767.0f) - 1.0f;
    m_spriteAngle = 0.0f;
    // The growing stages join without a jump: the size factor rises from 0 to 0.15 in 0.2 seconds,
    // on to 0.225 in 1.5, then collapses to 0 in 0.2 before the flash. With the 1.5 of fading and
    // the 0.8 of waiting, a cycle takes about 4.2 seconds plus flashDuration.
    switch (m_stage) {
      case ETELEPORTEFFECTSTAGE_FADEIN:
        if (t <= 0.2f)
          m_sizeFactor = 0.15f * t / 0.2f;
        else
          m_stage = ETELEPORTEFFECTSTAGE_CHARGING, t = 0.0f;
        break;
      case ETELEPORTEFFECTSTAGE_CHARGING:
        if (t <= 1.5f)
          m_sizeFactor = 0.15f + 0.075f * t / 1.5f;
        else
          m_stage = ETELEPORTEFFECTSTAGE_ABOUTTOFLASH, t = 0.0f;
        break;
      case ETELEPORTEFFECTSTAGE_ABOUTTOFLASH:
        if (t <= 0.2f)
          m_sizeFactor = 0.225f * (1.0f - t / 0.2f);
        else
          Flash();
        break;
      case ETELEPORTEFFECTSTAGE_FADING:
        if (t <= 1.5f) {
          // Shrinks from 1 to 0.75, quickly at first: at 0.75 seconds r is 0.5 and the factor
          // 0.8125. Render_Foreground repeats the 1.5 seconds in its own fades of the glow and the
          // ring, so the three must change together.
          const float r = 1.0f - t / 1.5f;
          m_sizeFactor = 1.0f - 0.25f * (1.0f - r * r);
        } else {
          m_stage = ETELEPORTEFFECTSTAGE_WAITING, t = 0.0f;
          pollFlags.renderForeground = 0;
        }
        break;
      case ETELEPORTEFFECTSTAGE_WAITING:
        if (t > 0.8f) {
          FadeIn();
          pollFlags.renderForeground = 1;
        }
        break;
      default: break;
    }
  }
  CFWorldNodeEffect::Update();
}

void CTeleportEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECTeleportEffect* s = Tuning();
  if (Flag(FEFFECTFLAG_FINISHED) || !s) return;
  const float R = s->radius;
  const TFColour C = s->colour;
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* P0 = transform ? transform->position : origin;
  const bool flash = m_stage == ETELEPORTEFFECTSTAGE_FLASH, fading = m_stage == ETELEPORTEFFECTSTAGE_FADING;
  float t = flash && s->flashDuration != 0.0f ? m_timeInStage / s->flashDuration : flash ? 1.0f : 0.0f;
  // 1. The phase.
  float e;
  if (flash && s->expandIn)
    // Grows to full size over the first half of the flash and shrinks over the second.
    e = t > 0.5f ? 2.0f - 2.0f * t : 2.0f * t;
  else if (flash)
    e = t;
  else if (fading)
    e = 1.0f, t = 1.0f;
  else
    e = (1.0f + 0.2f * m_stableShimmerRandFSigned) * 0.3f * m_sizeFactor;
  // 2. The flash's size and colour.
  float S;
  if (s->expandIn) {
    S = R * e;
  } else {
    // The cap keeps the flash from shrinking to nothing, and it changes e for the glow and ring
    // further down as well. Without expandIn the flash begins at full size: at an e of 0.5 it has
    // a quarter of the radius and 75 percent of its alpha.
    if (e > 0.99f) e = 0.99f;
    m_flashColour = Pack(C.r, C.g, C.b, (int)(C.a * (1.0f - e * e)));
    S = R * (1.0f - e) * (1.0f - e);
  }
  // 3. The depth shift along the line from the camera.
  float shift[3] = {0.0f, 0.0f, 0.0f}, vhat[3] = {0.0f, 0.0f, 1.0f}, k = 1.0f;
  if (s->directional || s->depthOffset != 0.0f) {
    const float v[3] = {P0[0] - bViewInfo.position[0], P0[1] - bViewInfo.position[1], P0[2] - bViewInfo.position[2]};
    const float L = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (L > 0.0f)
      for (int i = 0; i < 3; ++i) vhat[i] = v[i] / L;
    if (s->depthOffset != 0.0f && L > 0.0f) {
      // A negative offset pulls the sprite towards the camera. At a distance of 100 with a near
      // clip of 20 the limit is -70, so an offset of -90 stops 30 from the camera. If the node is
      // already closer than 30, the limit turns positive and pushes the sprite away.
      float D = s->depthOffset;
      // Never nearer than a little beyond the near clip plane.
      if (D < 0.0f && D < bViewInfo.nearClip + TELEPORT_NEAR_MARGIN - L) D = bViewInfo.nearClip + TELEPORT_NEAR_MARGIN - L;
      for (int i = 0; i < 3; ++i) shift[i] = vhat[i] * D;
      // Scaling the size with the distance keeps the sprite equally large on screen, so the offset
      // changes only what it sorts in front of. Moving from 100 to 50 away gives a k of 0.5.
      k = 1.0f + D / L;
      S *= k;
    }
  }
  // 4. The sprite's unit axes: P up the sprite, Q across it.
  float Pu[3], Qu[3];
  if (s->directional) {
    // Qu becomes the effect's direction flattened onto the plane facing the camera, and Pu stands
    // at right angles to it. Looking straight along the direction makes the cross product zero,
    // which ScaleTo leaves alone, so the sprites collapse to a point.
    Cross(Pu, vhat, m_dirVec_unit);
    ScaleTo(Pu, 1.0f);
    Cross(Qu, Pu, vhat);
  } else {
    for (int i = 0; i < 3; ++i) Pu[i] = bViewInfo.invRotMatrix[1][i], Qu[i] = bViewInfo.invRotMatrix[0][i];
  }
  // Corners come out row by row, not around the edge, matching the texture coordinate tables. With
  // half set the left edge moves to the centre, which fits the half-width region chosen in
  // ProcessProperties.
  const auto corners = [&](float size, bool half, float out[4][3]) {
    for (int i = 0; i < 3; ++i) {
      const float P = Pu[i] * size, Q = Qu[i] * size, c = P0[i] + shift[i];
      out[0][i] = half ? c + P : c + P - Q;
      out[1][i] = c + P + Q;
      out[2][i] = half ? c - P : c - P - Q;
      out[3][i] = c - P + Q;
    }
  };
  // 5. The flash.
  int first = 4;
  if (s->enableFlash && !fading) {
    float c[4][3];
    corners(S, false, c);
    const float u[4] = {m_flashUVs[0], m_flashUVs[1], m_flashUVs[0], m_flashUVs[1]};
    const float v[4] = {m_flashUVs[2], m_flashUVs[2], m_flashUVs[3], m_flashUVs[3]};
    for (int n = 0; n < 4; ++n) {
      float p[3];
      for (int i = 0; i < 3; ++i) p[i] = c[n][i] + Qu[i] * S * m_flashUOffsetFraction;
      Place(m_verts[n], p, u[n], v[n]);
      SetColour(m_verts[n], m_flashColour);
    }
    first = 0;
  }
  // 6. Whether the ring shows.
  const bool ring = (flash || fading) && s->enableRing && (!s->expandIn || t > 0.5f);
  // 7. The ground glow.
  if (m_drawGroundGlow) {
    if (s->directional) {
      float a[3], b[3];
      Cross(a, m_groundNormal, m_dirVec_unit);
      ScaleTo(a, R);
      Cross(b, a, m_groundNormal);
      ScaleTo(b, R);
      PlotGroundGlow(b, a);
    }
    float g;
    if (fading) {
      const float r = 1.0f - m_timeInStage / 1.5f;
      g = C.a * r * r;
    } else {
      g = s->expandIn ? C.a * e : C.a * (1.0f - e);
    }
    // The strength is a fixed-point factor with 16 fraction bits: 65536 leaves alpha unchanged,
    // and 32768 turns 200 into 100. The product is taken in 64 bits so that a large strength
    // cannot wrap before the clamp.
    const unsigned int alpha = (unsigned int)(((unsigned long long)(unsigned int)(g > 0.0f ? (int)g : 0) * s->groundGlowStrengthLsh16) >> 16);
    for (int n = 4; n < 8; ++n) SetColour(m_verts[n], Pack(C.r, C.g, C.b, (int)(alpha > 255 ? 255 : alpha)));
  } else {
    // When both the flash and the ring are drawn, the range from 0 to 12 takes in these four
    // vertices too. Zero colour and alpha make them add nothing.
    for (int n = 4; n < 8; ++n) SetColour(m_verts[n], 0);
  }
  // 8. The ring.
  if (ring) {
    // With expandIn the ring uses only the second half of the flash, stretched to 0 to 1. The
    // growth then slows towards the end: a t of 0.75 gives a w of 0.5 and a grow of 0.75.
    const float w = s->expandIn ? 2.0f * (t - 0.5f) : e;
    const float grow = 1.0f - (1.0f - w) * (1.0f - w);
    float Sr;
    int alpha;
    if (s->stable) {
      Sr = k * grow * R;
      if (Sr > R) Sr = R;
      // Fading takes over at the alpha of 127 that the flash held, so the ring does not blink;
      // halfway through, r is 0.5 and alpha is 31.
      if (fading) {
        Sr *= m_sizeFactor;
        const float r = 1.0f - m_timeInStage / 1.5f;
        alpha = (int)(r * r * 127.0f);
      } else {
        alpha = 127;
      }
    } else {
      Sr = 1.6f * k * grow * R;
      alpha = s->expandIn ? (int)(C.a - C.a * grow) : (int)(C.a - C.a * w);
    }
    if (alpha < 0) alpha = 0;
    const unsigned int strength = (unsigned int)(((unsigned long long)(unsigned int)alpha * s->shockwaveStrengthLsh16) >> 16);
    float c[4][3];
    corners(Sr, s->halfShockwave != 0, c);
    const float u[4] = {m_shockwaveUVs[0], m_shockwaveUVs[1], m_shockwaveUVs[0], m_shockwaveUVs[1]};
    const float v[4] = {m_shockwaveUVs[2], m_shockwaveUVs[2], m_shockwaveUVs[3], m_shockwaveUVs[3]};
    for (int n = 0; n < 4; ++n) {
      Place(m_verts[8 + n], c[n], u[n], v[n]);
      SetColour(m_verts[8 + n], Pack(C.r, C.g, C.b, (int)(strength > 255 ? 255 : strength)));
    }
  }
  // Vertices are drawn up to the last quad in use. With no flash, glow or ring, both ends are 4
  // and nothing is drawn.
  const int last = ring ? 12 : m_drawGroundGlow ? 8 : 4;
  if (last <= first) return;
  // 9. One draw of what was collected.
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, fAssetTexture(s->texture));
  bdSetRenderStateBlock(&ms_initialRenderStateBlock);
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, m_verts + first, last - first);
  // Set again after the draw so that the additive blend does not carry over into whatever is drawn
  // next.
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 3, 0);
}
