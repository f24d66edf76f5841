// The swipe trail (see the header).
#include "CSwipeEffect.h"

#include <math.h>
#include <string.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_SwipeEffect.h"

// Draws a fading ribbon behind two nodes of a prop's actor by keeping their past positions in a
// ring and turning them into a triangle strip. Update only runs the timers and leaves its decision
// in m_boAddNewNode; Render_Foreground then measures both nodes, passes the pair to the trail,
// clears the flag and draws. The first PostLoadFixup pass has to come before that, since it
// allocates the ring, finds the node handles and caches the tuning record, without which nothing
// is drawn. The render state block is shared by all instances, so the blend mode is set again
// ahead of each draw.
TBRenderStateBlock CSwipeEffect::ms_RenderStateBlock_Punch;

namespace {

float Distance(const float* a, const float* b) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return sqrtf(x * x + y * y + z * z);
}

void SetPoint(float* dst, const float* src) {
  dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = 1.0f;
}

}  // namespace

// --- The trail ---

CSwipeEffect::CTrail::CTrail()
    : m_node(nullptr), m_maxLength(0), m_length(0), m_start(0), m_colour{0, 0, 0, 0}, m_pTexture(nullptr), m_numVertsNeeded(0),
      m_prevNode(nullptr) {}

CSwipeEffect::CTrail::~CTrail() { Destroy(); }

// Starts with Destroy, so a second call replaces the ring instead of leaking it. Push fills at
// most maxLength - 1 slots: a length of 10 draws up to 9 pairs, or 18 of the 20 vertices asked
// for.
void CSwipeEffect::CTrail::Create(int maxLength, const TFColour& colour) {
  Destroy();
  m_maxLength = maxLength;
  m_colour = colour;
  if (maxLength > 0) {
    m_node = (SNode*)bkHeapAlloc((unsigned int)(maxLength * sizeof(SNode)), "File", 0, 0x2001);
    if (m_node) memset(m_node, 0, (size_t)maxLength * sizeof(SNode));
    m_numVertsNeeded = 2 * maxLength;
  }
  // A trail without a ring (no length, or no memory for it) records and draws nothing.
  if (!m_node) m_maxLength = 0, m_numVertsNeeded = 0;
}

void CSwipeEffect::CTrail::Destroy() {
  m_start = m_length = 0;
  m_pTexture = nullptr;
  m_prevNode = nullptr;
  if (m_node) bkHeapFree(m_node);
  m_node = nullptr;
}

void CSwipeEffect::CTrail::Reset() {
  // Forgetting the previous pair keeps the next Add from interpolating between the old place and
  // the new one; the ring's memory stays.
  m_prevNode = nullptr;
  m_start = 0;
  m_length = 0;
}

void CSwipeEffect::CTrail::Push(const float* p0, const float* p1) {
  // The start walks backwards, so older pairs sit at rising indices and the oldest is overwritten
  // in time. With four slots it goes 0, 3, 2, 1, 0 while the length stops at 3.
  if (--m_start < 0) m_start = m_maxLength - 1;
  if (m_length < m_maxLength - 1) ++m_length;
  SNode& n = m_node[m_start];
  SetPoint(n.point[0], p0);
  SetPoint(n.point[1], p1);
  n.intensity = 1.0f;
  m_prevNode = &n;
}

void CSwipeEffect::CTrail::Add(const float* p0, const float* p1, int addNew, int i_boInterpolate) {
  if (!m_node || m_maxLength < 1) return;
  if (!addNew) {
    // Rewrites the newest slot in place. After a Push m_prevNode points at this same slot, so a
    // later interpolation starts from the last position followed, not from where the pair was
    // first pushed.
    SNode& n = m_node[m_start];
    SetPoint(n.point[0], p0);
    SetPoint(n.point[1], p1);
    n.intensity = 1.0f;
    return;
  }
  if (m_prevNode && i_boInterpolate) {
    const float* q0 = m_prevNode->point[0];
    const float* q1 = m_prevNode->point[1];
    float inner[3], mid[3], u[3];
    for (int k = 0; k < 3; ++k) {
      inner[k] = (p0[k] + q0[k]) * 0.5f;
      mid[k] = (p1[k] + q1[k]) * 0.5f;
      u[k] = mid[k] - p0[k];
    }
    // The added outer point is pushed out from the chord to follow an arc about p0, at the mean
    // distance of both outer points. With p0 at the origin, p1 at (10, 0, 0) and q1 at (0, 10, 0),
    // the midpoint (5, 5, 0) becomes about (7.07, 7.07, 0). If the midpoint falls on p0, ul is
    // zero and the outer point is p0 itself.
    const float ul = sqrtf(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const float L = (Distance(p0, p1) + Distance(p0, q1)) * 0.5f;
    float outer[3];
    for (int k = 0; k < 3; ++k) outer[k] = p0[k] + (ul > 0.0f ? u[k] / ul : 0.0f) * L;
    Push(inner, outer);
  }
  Push(p0, p1);
}

void CSwipeEffect::CTrail::Render(int i_boInnerAlphaZero, float i_fVTile, float i_fOffsetT) {
  const int n = m_length;
  if (!m_node || n < 2) return;
  CFMode_World* world = g_globalData.m_pxCurrentLevel;
  if (!world) return;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, m_numVertsNeeded);
  static char label[] = "3D Verts";
  if (!verts) return;
  if (available < m_numVertsNeeded) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
    return;
  }
  bdSetTexture(0, m_pTexture);
  const float step = 1.0f / (float)(n - 1);
  // Alpha and V slide by the part of the interval already elapsed, so they do not jump when a new
  // pair moves the others along one place. With 5 pairs step is 0.25; at an offset of 0.5 the
  // pairs get 0.875, 0.625, 0.375, 0.125 and 0, the last by the clamp below.
  float f = 1.0f - i_fOffsetT * step;
  float V = i_fOffsetT * step * i_fVTile;
  int written = 0;
  for (int i = 0, at = m_start; i < n; ++i, at = (at + 1) % m_maxLength) {
    const SNode& p = m_node[at];
    const unsigned char a = (unsigned char)(int)((float)m_colour.a * f);
    for (int e = 0; e < 2; ++e) {
      _TBPrimVertex& v = verts[written++];
      memset(&v, 0, sizeof v);
      v.x = p.point[e][0], v.y = p.point[e][1], v.z = p.point[e][2];
      v.rgba[0] = m_colour.r, v.rgba[1] = m_colour.g, v.rgba[2] = m_colour.b;
      v.rgba[3] = e == 0 && i_boInnerAlphaZero ? 0 : a;
      if (m_pTexture) v.u = (float)e, v.v = V;
    }
    if (m_pTexture) V += step * i_fVTile;
    f -= step;
    if (f < 0.0f) f = 0.0f;
  }
  world->UnlockAndDraw3DVertexBuffer(written >= 3 ? written : 0, BDPRIMTYPE_TRIANGLESTRIP, label);
}

// --- The effect ---

CSwipeEffect::CSwipeEffect()
    : TGameNode<CFWorldNodeEffect>("CSwipeEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_nodeInfo{},
      m_fShutdownTimer(0.0f),
      m_pActorResource(nullptr),
      m_addTrailNodeTimer60ths(0.0f),
      m_boAddNewNode(0),
      m_pEntityInfo(nullptr) {
  pollFlags.update = 1;
  pollFlags.renderForeground = 1;
  pollFlags.visibleThisFrame = 1;
  pollFlags.testVisibility = 0;
  bdInitRenderStateBlock(&ms_RenderStateBlock_Punch);
  bdSetRenderStateBlockState(&ms_RenderStateBlock_Punch, BDRENDERSTATE_ZWRITE, 0, 0);
}

CSwipeEffect::~CSwipeEffect() {}

const CECSwipeEffect* CSwipeEffect::Tuning() const {
  return dynamic_cast<const CECSwipeEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

void CSwipeEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  m_pEntityInfo = const_cast<CECSwipeEffect*>(Tuning());
  const CECSwipeEffect* t = m_pEntityInfo;
  if (!t) return;
  m_trail.Create(t->trailLength, t->vertexColour);
  // Only an untextured trail is brightened, and only in the trail's own copy of the colour: 100
  // becomes 200, 200 stops at 255, and alpha stays as tuned.
  if (!t->texture.resourceCrc) {
    auto twice = [](unsigned char c) { return (unsigned char)(c * 2 > 255 ? 255 : c * 2); };
    m_trail.m_colour.r = twice(m_trail.m_colour.r);
    m_trail.m_colour.g = twice(m_trail.m_colour.g);
    m_trail.m_colour.b = twice(m_trail.m_colour.b);
  }
  if (t->fadeOffTime != 0.0f) SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  m_addTrailNodeTimer60ths = 0.0f;
  m_fShutdownTimer = 0.0f;
  CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(t->prop.nodePtr);
  if (prop && prop->actorResource) {
    m_nodeInfo[0].pNodeInstance = prop->actorResource->GetNewNodeInstancePtr(t->innerNode.attributeCRC);
    m_nodeInfo[1].pNodeInstance = prop->actorResource->GetNewNodeInstancePtr(t->outerNode.attributeCRC);
  }
  const float* offsets[2] = {t->innerNodeOffset, t->outerNodeOffset};
  for (int e = 0; e < 2; ++e) {
    SetPoint(m_nodeInfo[e].offset, offsets[e]);
    m_nodeInfo[e].applyOffset = offsets[e][0] != 0.0f || offsets[e][1] != 0.0f || offsets[e][2] != 0.0f;
  }
}

void CSwipeEffect::PreShutdown(int passNumber) {
  CFWorldNode::PreShutdown(passNumber);
  if (passNumber == fLastShutdownPassNumber) m_trail.Destroy();
}

void CSwipeEffect::Reset() {
  CFWorldNodeEffect::Reset();
  m_trail.Reset();
  m_fShutdownTimer = 0.0f;
}

void CSwipeEffect::Update() {
  const CECSwipeEffect* t = Tuning();
  if (t) {
    if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
      m_fShutdownTimer += CFSystem::deltaTSeconds;
      if (m_fShutdownTimer >= t->fadeOffTime) SetFlag(FEFFECTFLAG_FINISHED, 1);
      // While the trail winds down it starts no new pairs: it fades out where it is.
      m_boAddNewNode = 0;
    } else {
      m_fShutdownTimer = 0.0f;
      m_addTrailNodeTimer60ths -= CFSystem::deltaT60ths;
      if (m_addTrailNodeTimer60ths <= 0.0f) {
        m_boAddNewNode = 1;
        m_addTrailNodeTimer60ths = t->addPointDelay;
      } else {
        m_boAddNewNode = 0;
      }
    }
  }
  CFWorldNodeEffect::Update();
}

bool CSwipeEffect::Measure(int entry, float* point) const {
  const CECSwipeEffect* t = m_pEntityInfo;
  const SNodeInfo& info = m_nodeInfo[entry];
  _TFNodeInstancePtr* handle = info.pNodeInstance;
  CFActorResource* actor = handle ? handle->actorResource : nullptr;
  if (!handle->nodeInstance || !actor) return false;
  if (!t->useLocalSpace) return actor->GetNodeInfo(handle, point, info.offset, nullptr) != 0;
  const float(*m)[4] = handle->nodeInstance->nodeToLocalWorld;
  for (int k = 0; k < 3; ++k) point[k] = m[3][k];
  if (info.applyOffset) {
    float turned[4];
    // Only the rotation part is applied to the offset, because the translation in row 3 was
    // already copied into point.
    bmGCMatMultiply33Vector2(turned, m, info.offset);
    for (int k = 0; k < 3; ++k) point[k] += turned[k];
  }
  point[3] = 1.0f;
  return true;
}

void CSwipeEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECSwipeEffect* t = m_pEntityInfo;
  if (!t) return;
  const bool nodes = m_nodeInfo[0].pNodeInstance && m_nodeInfo[1].pNodeInstance && m_nodeInfo[0].pNodeInstance->nodeInstance &&
                     m_nodeInfo[1].pNodeInstance->nodeInstance && m_nodeInfo[0].pNodeInstance->actorResource &&
                     m_nodeInfo[0].pNodeInstance->actorResource->actorInstance && m_nodeInfo[1].pNodeInstance->actorResource &&
                     m_nodeInfo[1].pNodeInstance->actorResource->actorInstance;
  if (nodes) {
    float inner[4], outer[4];
    if (Measure(0, inner) && Measure(1, outer)) {
      // A frame nearly two intervals long gets a middle pair to keep the curve round. With a delay
      // of 2 the limit is 3.8 sixtieths: a step of 4 interpolates, one of 3 does not.
      const int interpolate = t->interpolateExtraPoints && CFSystem::deltaT60ths > t->addPointDelay * 1.9f;
      m_trail.Add(inner, outer, m_boAddNewNode, interpolate);
      // Cleared here so that a second render before the next Update moves the newest pair instead
      // of pushing another.
      m_boAddNewNode = 0;
    }
  }
  m_trail.m_pTexture = fAssetTexture(t->texture);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderStateBlockState(&ms_RenderStateBlock_Punch, BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  bdSetRenderStateBlock(&ms_RenderStateBlock_Punch);
  CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(t->prop.nodePtr);
  // Local-space points were recorded relative to the prop, so its present matrix carries the whole
  // ribbon along; world-space points need the identity.
  if (t->useLocalSpace && prop && prop->transform) {
    TBMatrix m;
    prop->transform->GetMatrix(m);
    bdSetObjectMatrix(m);
  } else {
    bdSetIdentityObjectMatrix();
  }
  // A delay of 0 would divide by zero, so 1 replaces it. With a delay of 4 and 3 left on the timer
  // the offset is 0.25.
  const float delay = t->addPointDelay != 0.0f ? t->addPointDelay : 1.0f;
  m_trail.Render(t->innerAlphaZero, t->vTile, (t->addPointDelay - m_addTrailNodeTimer60ths) / delay);
}
