// The chain (see the header).
#include "CChainEffect.h"

#include <math.h>
#include <string.h>

#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "LevelObjects/CWindManager.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_ChainEffect.h"

// --- Tuning ---
static const float TETHER_BREAK_INERTIA = 0.95f;
// Used in place of the tuned gravity once the chain is broken, and scaled by the frame's length in
// sixtieths.
static const float TETHER_BREAK_GRAVITY = 0.5f;
static const float TETHER_BREAK_VEL_XZ = 20.0f;
static const float TETHER_BREAK_VEL_Y_MIN = 0.0f;
static const float TETHER_BREAK_VEL_Y_MAX = 10.0f;
// At 1 a full stretch count puts the points exactly on the straight line between node and tether.
static const float TETHER_STRAIGHT = 1.0f;
// With a share of 0 ConstrainPoint leaves the neighbour's velocity alone, so a correction changes
// the speed of the moved point and no other.
static const float TETHER_TRANSMIT1 = 0.0f;
static const float TETHER_TRANSMIT2 = 0.0f;

TBRenderStateBlock CChainEffect::ms_xRenderStateBlock;

namespace {

float Length3(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void Sub3(float* out, const float* a, const float* b) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

/// v scaled to length len; zero when v has no length.
void ScaleTo(float* v, float len) {
  // The zero test avoids a division by zero when two neighbouring points coincide, as they all do
  // right after loading.
  const float l = Length3(v);
  const float k = l > 0.0f ? len / l : 0.0f;
  for (int i = 0; i < 3; ++i) v[i] *= k;
}

void Cross3(float* out, const float* a, const float* b) {
  // The products are finished before out is written, so out may be the same array as a or b.
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

float Pow(float x, float n) { return HomerPow(x, n); }

// A value of exactly 1 is kept so that the texture's far edge can be reached: 1.0 stays 1.0, while
// 1.25 becomes 0.25.
float Fraction(float t) { return t > 1.0f ? t - floorf(t) : t; }

void Vertex(_TBPrimVertex& v, const float* p, float u, float vv) {
  memset(&v, 0, sizeof v);
  v.x = p[0], v.y = p[1], v.z = p[2];
  v.u = u, v.v = vv;
  v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 127;
}

}  // namespace

CChainEffect::CChainEffect()
    : TGameNode<CFWorldNodeEffect>("CChainEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_axPoints(nullptr),
      m_boImAtTheEndOfMyTether(0),
      m_nEndOfTetherCount(0),
      m_pxTetherNode(nullptr),
      m_vTetherPos{0.0f, 0.0f, 0.0f, 1.0f},
      m_vVelocityPer60th{0.0f, 0.0f, 0.0f, 1.0f},
      m_fGroundHeight(0.0f),
      m_nNumPoints(0),
      m_fMaxLinkLength(0.0f),
      m_boAttached(1),
      m_boTransformPointActive(1) {
  pollFlags.renderMidground = 1;
  // The block is static, so each new chain initialises the one that all chains draw with.
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
}

CChainEffect::~CChainEffect() {
  if (m_axPoints) bkHeapFree(m_axPoints);
}

const CECChainEffect* CChainEffect::Tuning() const {
  // The instance's own parameter block takes precedence over the entity class. The result is null
  // when the chosen one is of another type, so callers have to test it.
  return dynamic_cast<const CECChainEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

// True from the moment the chain has lost its parent until it is held again. Update clears and
// sets m_boAttached midway, so the answer can change within one call.
bool CChainEffect::Broken() const {
  const CECChainEffect* t = Tuning();
  return !m_boAttached && t && t->breakWhenDetached;
}

// The node and the tether are the two outer ends and are not counted as points: 3 points make 4
// links.
int CChainEffect::NumberOfLinks() const { return m_nNumPoints + 1; }

void CChainEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  CECChainEffect* t = const_cast<CECChainEffect*>(Tuning());
  if (!t) return;
  // The first pass builds the points; other passes set the bounds, a box reaching the maximum
  // length to every side.
  if (passNumber != fFirstFixupPassNumber) {
    const float L = t->maximumLength;
    bounds.min[0] = bounds.min[1] = bounds.min[2] = -L;
    bounds.max[0] = bounds.max[1] = bounds.max[2] = L;
    boundingRadius = 2.0f * sqrtf(3.0f) * L;
    return;
  }
  // A chain needs a point at each end of its constraint passes: at least two links.
  int links = t->numberOfLinks;
  if (links < 2) {
    bkPrintf("CChainEffect: numberOfLinks %d is below 2, 2 used\n", links);
    links = 2;
  }
  m_nNumPoints = links - 1;
  // Releases the array of an earlier first pass before a new one is made.
  if (m_axPoints) bkHeapFree(m_axPoints);
  m_axPoints = (CChainEffectPoint*)bkHeapAlloc((unsigned int)(m_nNumPoints * sizeof(CChainEffectPoint)), "File", 0, 0x2001);
  // Without an array the count must be 0 as well; Update and Render_Midground both test the
  // pointer before touching a point.
  if (!m_axPoints) m_nNumPoints = 0;
  // A tether that names this node itself counts as none, and the chain then hangs from the place
  // where the node was loaded.
  m_pxTetherNode = t->tetherPoint.nodePtr != this ? t->tetherPoint.nodePtr : nullptr;
  const float* own = transform ? transform->position : m_vTetherPos;
  const float* tp = m_pxTetherNode && m_pxTetherNode->transform ? m_pxTetherNode->transform->position : own;
  for (int k = 0; k < 3; ++k) m_vTetherPos[k] = tp[k];
  m_vTetherPos[3] = 1.0f;
  for (int i = 0; i < m_nNumPoints; ++i) {
    CChainEffectPoint& p = m_axPoints[i];
    // The whole chain starts bunched up at the tether and unrolls from there through the
    // constraint passes.
    memcpy(p.m_vPosition, m_vTetherPos, sizeof p.m_vPosition);
    p.m_vVelocityPer60th[0] = p.m_vVelocityPer60th[1] = p.m_vVelocityPer60th[2] = 0.0f;
    p.m_vVelocityPer60th[3] = 1.0f;
    p.m_boActive = 1;
  }
  // Uses the corrected link count: a maximum length of 100 with 5 links allows 20 per link.
  m_fMaxLinkLength = t->maximumLength / (float)links;
  // The ground is derived once from the tether's height and does not follow a moving tether. A
  // tether at 50 with an offset of -40 and a width of 2 gives 12.
  m_fGroundHeight = m_vTetherPos[1] + t->groundOffset + t->width;
  // Written into the tuning block itself, so that Broken() never holds for these two styles and
  // they stay in one piece when released.
  if (t->style == EPSECHAIN_EFFECT_STYLE_ROPE || t->style == EPSECHAIN_EFFECT_STYLE_FLAG) t->breakWhenDetached = 0;
}

void CChainEffect::DoImpactEffect(const float* i_vPos) {
  const CECChainEffect* t = Tuning();
  if (!t || !Broken()) return;
  CFWorldNodeParticleSystem* effect = dynamic_cast<CFWorldNodeParticleSystem*>(t->brokenLinkImpactEffect.nodePtr);
  if (!effect) return;
  UtilStartParticleEffect(effect, i_vPos, nullptr, 0);
  effect->releaseDelay = 0.0f;
}

int CChainEffect::ConstrainPoint(float* io_vPos, const float* i_vCentre, float i_fLength, float* o_vVel, float* o_vVel2,
                                 float i_fVelTransmit) {
  float v[3];
  Sub3(v, io_vPos, i_vCentre);
  const float l = Length3(v);
  // Past this test l is above 0 for any length of 0 or more, which the division below relies on.
  if (l <= i_fLength) return 0;
  float to[3];
  for (int k = 0; k < 3; ++k) to[k] = i_vCentre[k] + v[k] * (i_fLength / l);
  // The ground wins over the link length, so a point lifted here may end up further from the
  // centre than i_fLength.
  if (to[1] < m_fGroundHeight) {
    to[1] = m_fGroundHeight;
    o_vVel[1] = 0.0f;
  }
  // A frame of no duration counts as one sixtieth to avoid dividing by zero. A point pulled in by
  // 5 units over 2 sixtieths gains 2.5 in velocity.
  const float n = CFSystem::deltaT60ths > 0.0f ? CFSystem::deltaT60ths : 1.0f;
  for (int k = 0; k < 3; ++k) {
    const float m = to[k] - io_vPos[k];
    o_vVel[k] += m / n;
    if (o_vVel2 && i_fVelTransmit != 0.0f) o_vVel2[k] += m * i_fVelTransmit;
    io_vPos[k] = to[k];
  }
  return 1;
}

void CChainEffect::Update() {
  const CECChainEffect* t = Tuning();
  if (!t || !transform || !m_axPoints) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float n = CFSystem::deltaT60ths;
  float* pos = transform->position;
  // Follows a moving tether node. If that node has no transform, the last known position stays in
  // use.
  if (m_pxTetherNode && m_pxTetherNode->transform) memcpy(m_vTetherPos, m_pxTetherNode->transform->position, 3 * sizeof(float));

  float dv[3];
  Sub3(dv, pos, m_vTetherPos);
  const float D = Length3(dv);
  const float links = (float)NumberOfLinks();
  float L = m_fMaxLinkLength;
  // With a stretch count set, links may grow to span the present distance: 5 links of 20 over a
  // distance of 125 get 25 each. Without one the length stays fixed, and the constraints pull the
  // chain back.
  if (t->stretchCount != 0 && D / links > L) L = D / links;

  const bool brokenAtStart = Broken();
  // Raising the factor to the elapsed sixtieths makes the damping independent of the frame rate:
  // 0.95 over 2 sixtieths is 0.9025.
  const float k = brokenAtStart ? Pow(TETHER_BREAK_INERTIA, n) : Pow(t->inertia, n);
  const float g = brokenAtStart ? TETHER_BREAK_GRAVITY * n : t->gravity * n;

  float w[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CWindManager* wind = g_globalData.m_pxWindManager;
  // Overwrites w with the scaled wind at the given place. Without a wind manager w stays zero, so
  // the additions below have no effect.
  auto sampleWind = [&](const float* at) {
    if (!wind) return;
    wind->GetWindForPosition(w, at, 0.0f);
    for (int i = 0; i < 3; ++i) w[i] *= t->windMultiplier / WIND_MULTIPLIER;
  };
  // This one sample at the node serves all points unless calculateWindPerPoint asks for a fresh
  // one at each.
  if (t->windMultiplier != 0.0f) sampleWind(pos);

  CFWorldNode* parent = attachmentInfo ? attachmentInfo->attachParent : nullptr;
  const bool heldByParent = parent && parent->nodeFlags.enabled;
  if (t->attachToSelf || heldByParent) {
    // While held, the node is not moved by this simulation, and clearing its velocity keeps old
    // motion from returning on release.
    m_vVelocityPer60th[0] = m_vVelocityPer60th[1] = m_vVelocityPer60th[2] = 0.0f;
    m_vVelocityPer60th[3] = 1.0f;
    if (heldByParent) {
      m_boAttached = 1;
      if (t->breakWhenDetached) {
        // A re-attached chain is whole again.
        m_boTransformPointActive = 1;
        for (int i = 0; i < m_nNumPoints; ++i) m_axPoints[i].m_boActive = 1;
      }
    }
  } else {
    if (m_boTransformPointActive) {
      // On the first update after release m_boAttached is still set, so this is false and a
      // landing in that update does not yet stop the node.
      const bool broken = Broken();
      m_vVelocityPer60th[0] *= k;
      // Pieces of a broken chain fall without vertical damping; their sideways motion still slows
      // down.
      if (!broken) m_vVelocityPer60th[1] *= k;
      m_vVelocityPer60th[2] *= k;
      if (t->windMultiplier != 0.0f && !m_boAttached && !t->breakWhenDetached)
        for (int i = 0; i < 3; ++i) m_vVelocityPer60th[i] += w[i];
      m_vVelocityPer60th[1] -= g;
      // The velocity is updated before the position, so this frame's gravity already counts in the
      // move.
      for (int i = 0; i < 3; ++i) pos[i] += m_vVelocityPer60th[i] * n;
      if (pos[1] < m_fGroundHeight) {
        pos[1] = m_fGroundHeight;
        m_vVelocityPer60th[1] = 0.0f;
        DoImpactEffect(pos);
        if (broken) m_boTransformPointActive = 0;
      }
    }
    if (m_boAttached) {
      // The first update after the parent went away.
      if (t->breakWhenDetached) {
        // Each point gets its own kick so that the pieces scatter. A draw of 0.75 gives +10
        // sideways or 7.5 upwards; the sideways kick adds to the present velocity, the upward one
        // replaces it.
        for (int i = 0; i < m_nNumPoints; ++i) {
          float* v = m_axPoints[i].m_vVelocityPer60th;
          v[0] += (2.0f * bmVanillaRandf() - 1.0f) * TETHER_BREAK_VEL_XZ;
          v[2] += (2.0f * bmVanillaRandf() - 1.0f) * TETHER_BREAK_VEL_XZ;
          v[1] = TETHER_BREAK_VEL_Y_MIN + (TETHER_BREAK_VEL_Y_MAX - TETHER_BREAK_VEL_Y_MIN) * bmVanillaRandf();
        }
      }
      // Must follow the kick, which is thereby given once per release. From here on Broken() can
      // be true, and the rest of this update already treats the chain as broken.
      m_boAttached = 0;
    }
    if (attachmentInfo) attachmentInfo->lastUpdatedFrame = bFlipCount;
  }

  const bool broken = Broken();
  if (D > t->maximumLength && !broken) {
    // Counts the updates in a row with the tether overstretched, up to stretchCount. One update
    // within the length, or a break, starts it again from 0.
    m_nEndOfTetherCount = m_nEndOfTetherCount + 1 < t->stretchCount ? m_nEndOfTetherCount + 1 : t->stretchCount;
  } else {
    m_nEndOfTetherCount = 0;
  }
  m_boImAtTheEndOfMyTether = m_nEndOfTetherCount >= t->stretchCount;
  // Starts from the node's own state; the loop below clears the flag again for any point still
  // moving. The effect is thus finished when neither the node nor a point is active.
  SetFlag(FEFFECTFLAG_FINISHED, !m_boTransformPointActive);

  for (int i = 0; i < m_nNumPoints; ++i) {
    CChainEffectPoint& p = m_axPoints[i];
    if (!p.m_boActive) continue;
    SetFlag(FEFFECTFLAG_FINISHED, 0);
    p.m_vVelocityPer60th[0] *= k;
    if (!broken) p.m_vVelocityPer60th[1] *= k;
    p.m_vVelocityPer60th[2] *= k;
    p.m_vVelocityPer60th[1] -= g;
    if (!broken && t->windMultiplier != 0.0f) {
      if (t->calculateWindPerPoint) sampleWind(p.m_vPosition);
      for (int c = 0; c < 3; ++c) p.m_vVelocityPer60th[c] += w[c];
    }
    for (int c = 0; c < 3; ++c) p.m_vPosition[c] += p.m_vVelocityPer60th[c] * n;
    if (p.m_vPosition[1] < m_fGroundHeight) {
      p.m_vPosition[1] = m_fGroundHeight;
      p.m_vVelocityPer60th[1] = 0.0f;
      DoImpactEffect(p.m_vPosition);
      // A landed piece is frozen and no longer drawn. An intact chain's points stay active and
      // merely rest on the ground.
      if (broken) p.m_boActive = 0;
    }
  }

  if (m_nEndOfTetherCount != 0 && t->stretchCount != 0) {
    // Pulls the points towards the straight line more strongly the longer the overstretch lasts:
    // at a count of 3 out of 10 each moves 0.3 of the way. With 4 points, point 0 aims at one
    // fifth of the line.
    const float s = (float)m_nEndOfTetherCount / (float)t->stretchCount * TETHER_STRAIGHT;
    for (int i = 0; i < m_nNumPoints; ++i) {
      const float f = (float)(i + 1) / (float)(m_nNumPoints + 1);
      for (int c = 0; c < 3; ++c) {
        const float target = pos[c] + (m_vTetherPos[c] - pos[c]) * f;
        m_axPoints[i].m_vPosition[c] += (target - m_axPoints[i].m_vPosition[c]) * s;
      }
    }
  }

  // Broken pieces are no longer linked, so nothing holds them together.
  if (!broken) {
    const int last = m_nNumPoints - 1;
    // An attached chain is first constrained outwards from the node, which stays put. The pass
    // from the tether runs second, so the tether end has the last word.
    if (m_boAttached) {
      ConstrainPoint(m_axPoints[0].m_vPosition, pos, L, m_axPoints[0].m_vVelocityPer60th, m_vVelocityPer60th, TETHER_TRANSMIT1);
      for (int i = 1; i <= last; ++i)
        ConstrainPoint(m_axPoints[i].m_vPosition, m_axPoints[i - 1].m_vPosition, L, m_axPoints[i].m_vVelocityPer60th,
                       m_axPoints[i - 1].m_vVelocityPer60th, TETHER_TRANSMIT1);
    }
    ConstrainPoint(m_axPoints[last].m_vPosition, m_vTetherPos, L, m_axPoints[last].m_vVelocityPer60th, nullptr, 0.0f);
    for (int i = last - 1; i >= 0; --i)
      ConstrainPoint(m_axPoints[i].m_vPosition, m_axPoints[i + 1].m_vPosition, L, m_axPoints[i].m_vVelocityPer60th,
                     m_axPoints[i + 1].m_vVelocityPer60th, TETHER_TRANSMIT2);
    // A free node hangs on the chain and is corrected last, towards the already settled point 0.
    if (!m_boAttached)
      ConstrainPoint(pos, m_axPoints[0].m_vPosition, L, m_vVelocityPer60th, m_axPoints[0].m_vVelocityPer60th, TETHER_TRANSMIT2);
  }

  // pos points into transform, so the current transform is already up to date; the next one has to
  // be given the new position before the base class update runs.
  if (nextTransform && nextTransform != transform) memcpy(nextTransform->position, pos, 3 * sizeof(float));
  CFWorldNodeEffect::Update();
}

void CChainEffect::Render_Midground(TFRoomViewInfo*) {
  const CECChainEffect* t = Tuning();
  if (!t || !transform || !m_axPoints || m_nNumPoints < 1) return;
  CFMode_World* world = g_globalData.m_pxCurrentLevel ? (CFMode_World*)g_globalData.m_pxCurrentLevel
                                                      : (sector ? sector->world : nullptr);
  if (!world) return;
  const bool broken = Broken();
  const bool links = t->style == EPSECHAIN_EFFECT_STYLE_CHAIN || broken;
  // Links are separate quads of 4 vertices, while strips take 2 vertices for each position
  // including both ends. With 3 points that is 16 or 10.
  const int needed = links ? 4 * m_nNumPoints + 4 : 2 * m_nNumPoints + 4;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, needed);
  if (!verts) return;
  static char label[] = "3D Verts";
  if (available < needed) {
    // The buffer is locked by now and has to be released even though nothing is drawn.
    world->UnlockAndDraw3DVertexBuffer(0, links ? BDPRIMTYPE_QUADLIST : BDPRIMTYPE_TRIANGLESTRIP, label);
    return;
  }
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, fAssetTexture(t->texture));
  const float* pos = transform->position;
  const int numPos = m_nNumPoints + 2;
  // Gives one index range over the whole chain: 0 is the node, numPos - 1 the tether and i between
  // them is point i - 1.
  auto Q = [&](int i) -> const float* {
    if (i == 0) return pos;
    if (i == numPos - 1) return m_vTetherPos;
    return m_axPoints[i - 1].m_vPosition;
  };
  int written = 0;
  float T = 0.0f;
  const float* fw = bViewInfo.invRotMatrix[2];

  if (links) {
    const float o = t->linkOverlap;
    const int numLinks = m_nNumPoints + 1;
    for (int l = 0; l < numLinks; ++l) {
      const bool lastLink = l == numLinks - 1;
      if (broken) {
        if (l == 0 && !m_boTransformPointActive) continue;
        // With 3 points, links 0 to 2 are tested by points 0 to 2. Link 3 ends at the tether,
        // which has no active state, so point 2 is tested again.
        const int checked = lastLink ? l - 1 : l;  // the point ending the link; the last link's start
        if (checked >= 0 && checked < m_nNumPoints && !m_axPoints[checked].m_boActive) continue;
      }
      const float* A = Q(l);
      const float* E = Q(l + 1);
      float d[3], s[3];
      Sub3(d, E, A);
      ScaleTo(d, 1.0f);
      // The side vector is perpendicular to both the view axis and the link, which turns the quad
      // towards the camera.
      Cross3(s, fw, d);
      ScaleTo(s, t->width * 0.5f);
      float p[3];
      for (int c = 0; c < 3; ++c) p[c] = A[c] - o * d[c] + s[c];
      Vertex(verts[written++], p, 0.0f, T);
      for (int c = 0; c < 3; ++c) p[c] = A[c] - o * d[c] - s[c];
      Vertex(verts[written++], p, 1.0f, T);
      T += t->textureVStep;
      if (lastLink && broken) T = Fraction(T);
      float far[3];
      // An intact link reaches its neighbour plus the overlap. A broken piece keeps the nominal
      // link length, since its neighbour may have flown far away.
      for (int c = 0; c < 3; ++c) far[c] = broken ? A[c] + (o + m_fMaxLinkLength) * d[c] : E[c] + o * d[c];
      for (int c = 0; c < 3; ++c) p[c] = far[c] + s[c];
      Vertex(verts[written++], p, 0.0f, T);
      for (int c = 0; c < 3; ++c) p[c] = far[c] - s[c];
      Vertex(verts[written++], p, 1.0f, T);
      // On an intact chain a texture step of 0.5 lets two links share one picture: 0 to 0.5, 0.5
      // to 1, then from 0 again.
      if (!lastLink && (!broken || l == 0) && T >= 1.0f) T = 0.0f;
    }
  } else if (t->style == EPSECHAIN_EFFECT_STYLE_ROPE) {
    float* points = (float*)bkHeapAlloc((unsigned int)(numPos * 4 * sizeof(float)), "File", 0, 0x2001);
    // If the allocation fails, written stays 0 and the buffer is still unlocked at the end.
    if (points) {
      for (int i = 0; i < numPos; ++i) {
        memcpy(points + 4 * i, Q(i), 3 * sizeof(float));
        points[4 * i + 3] = 1.0f;
      }
      const float size = t->width * 0.5f;
      const int colour[4] = {127, 127, 127, 127};
      written = UtilPlotMultiStreak3D(numPos, points, &size, colour, verts, 1, 0, 0, 0);
      bkHeapFree(points);
      // The ribbon's vertices are taken in pairs across its width: u runs across and v along the
      // rope.
      for (int i = 0; i + 1 < written; i += 2) {
        verts[i].u = 0.0f, verts[i].v = T;
        verts[i + 1].u = 1.0f, verts[i + 1].v = T;
        T = Fraction(T + t->textureVStep);
      }
    }
  } else {
    float b[3] = {0.0f, 1.0f, 0.0f};
    bmVanillaQuatRotateVector(transform->orientation, b);
    ScaleTo(b, t->width * 0.5f);
    const int N = m_nNumPoints;
    const int half = (N + 1) / 2;
    // Writes the two edges of the flag at one position. Here u runs along the flag and v across
    // it, the other way round from the rope.
    auto pair = [&](const float* at, const float* e) {
      float p[3];
      for (int c = 0; c < 3; ++c) p[c] = at[c] + e[c];
      Vertex(verts[written++], p, T, 0.0f);
      for (int c = 0; c < 3; ++c) p[c] = at[c] - e[c];
      Vertex(verts[written++], p, T, 1.0f);
      T = Fraction(T + t->textureVStep);
    };
    for (int i = 0; i <= N; ++i) {
      float e[3];
      if (i == N) {
        memcpy(e, b, sizeof e);
      } else {
        float d[3], c3[3], ee[3];
        Sub3(d, Q(i + 1), Q(i));
        ScaleTo(d, 1.0f);
        Cross3(c3, d, b);
        // The double cross product leaves the part of the up vector that is perpendicular to the
        // segment, so the cloth keeps its width when the chain slopes.
        Cross3(ee, c3, d);
        ScaleTo(ee, t->width * 0.5f);
        if (ee[0] * b[0] + ee[1] * b[1] + ee[2] * b[2] < 0.0f)
          for (float& x : ee) x = -x;
        float ti;
        // Weight of the perpendicular edge against the plain up vector. With 8 points an attached
        // flag gets 0, 0.5, 1, 1.5, 1.5, 1, 0.5, 0; a released one falls evenly from 1.
        if (m_boAttached)
          ti = half ? (i < N / 2 ? 2.0f * (float)i / (float)half : 2.0f * (float)(N - i - 1) / (float)half) : 0.0f;
        else
          ti = N ? 1.0f - (float)i / (float)N : 0.0f;
        for (int c = 0; c < 3; ++c) e[c] = b[c] + (ee[c] - b[c]) * ti;
      }
      if (i == 0) {
        // The pole edge stays upright while the flag hangs on its pole.
        if (m_boAttached) e[0] = 0.0f, e[1] = t->width * 0.5f, e[2] = 0.0f;
        pair(Q(0), e);
      }
      pair(Q(i + 1), e);
    }
  }
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  world->UnlockAndDraw3DVertexBuffer(written, links ? BDPRIMTYPE_QUADLIST : BDPRIMTYPE_TRIANGLESTRIP, label);
}
