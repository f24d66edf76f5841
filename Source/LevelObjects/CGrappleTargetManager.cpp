// The grapple targets and their manager (see the headers).
#include "CGrappleTargetManager.h"

#include <math.h>

#include "CRefPointGrappleTarget.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Props/CPropBase.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"

// Targets add themselves to the manager's list during fixup, and their two user functions write
// and read back their state through the shared save position g_ppSaveDataPos. The search walks
// that list once, running cheap distance tests before the angle tests and keeping the nearest
// target that passes them all. Both angles are measured on the horizontal plane.
static const float kQuarterPi = 0.7853982f;
static const float kThreeQuarterPi = 2.3561945f;
static const float kOverheadFraction = 0.1f;  // of the reach: nearer than this horizontally is overhead

// --- The target ------------------------------------------------------------------------------------

CRefPointGrappleTarget::CRefPointGrappleTarget() {}

CRefPointGrappleTarget::~CRefPointGrappleTarget() {}

void CRefPointGrappleTarget::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) {
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nPass);
  // Later passes would add the same target again.
  if (i_nPass != fFirstFixupPassNumber) return;
  if (CGrappleTargetManager* manager = g_globalData.m_pxGrappleTargetManager) manager->AddGrappleTarget(this);
}

// Writes the node's flags, then, with a child, the child's flags and a prop's fade status.
// UserFunction2 reads in exactly this order with no markers between, so the two must change
// together.
int CRefPointGrappleTarget::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  UtilWriteUint32(c, nodeFlags.allFlags);
  if (children) {
    UtilWriteUint32(c, children->nodeFlags.allFlags);
    if (children->type == EFWORLDNODETYPE_SIMULATIONOBJECT)
      if (CPropBase* prop = dynamic_cast<CPropBase*>(children)) prop->SaveFadeStatus(nullptr);
  }
  return 0;
}

static int ReadWord(unsigned int* word, unsigned int crc, const char* item) {
  // The fit is checked before reading, so a short record moves nothing; the 0 tells the caller to
  // stop.
  if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
    bkPrintf("CRefPointGrappleTarget::UserFunction2: the snapshot record of node %08x is cut short at its %s; it is not "
             "read further\n",
             crc, item);
    return 0;
  }
  UtilReadUint32(g_ppSaveDataPos, word);
  return 1;
}

int CRefPointGrappleTarget::UserFunction2(void*) {
  TFWorldNodeFlags flags;
  if (!ReadWord(&flags.allFlags, crc, "flags")) return 0;
  // Only the visible and enabled bits are applied, through the node's own calls; the other saved
  // bits are ignored.
  ShowNode(flags.visible);
  EnableNode(flags.enabled);
  if (!children) return 1;
  TFWorldNodeFlags childFlags;
  // The node's own flags stay applied when the child's part is cut short.
  if (!ReadWord(&childFlags.allFlags, crc, "child's flags")) return 0;
  children->ShowNode(childFlags.visible);
  children->EnableNode(childFlags.enabled);
  if (children->type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    if (CPropBase* prop = dynamic_cast<CPropBase*>(children)) return prop->LoadFadeStatus(nullptr);
  return 1;
}

// --- The manager ---------------------------------------------------------------------------------------

CGrappleTargetManager::CGrappleTargetManager() {}

CGrappleTargetManager::~CGrappleTargetManager() { m_xGrappleTargets.Clear(0); }

void CGrappleTargetManager::AddGrappleTarget(CRefPointGrappleTarget* i_pRPGT) {
  if (i_pRPGT) m_xGrappleTargets.AddEntry(i_pRPGT, 1);
}

static float ClampedAcos(float d) {
  // Rounding can push the dot product of two unit vectors just past 1, where acosf gives NaN and
  // every angle test fails.
  if (d > 1.0f) d = 1.0f;
  if (d < -1.0f) d = -1.0f;
  return acosf(d);
}

float CGrappleTargetManager::GetNearestGrappleTarget(CRefPointGrappleTarget** o_pxTarget, CFTransform* i_pxTrans,
                                                     float i_fMinRadius, int* io_gripSide) {
  if (!i_pxTrans) return -1.0f;
  const float* P = i_pxTrans->position;
  const float R = i_fMinRadius;
  float forward[4], turned[4], F[4];
  bmVanillaQuatToForwardVector(forward, i_pxTrans->orientation);
  // Half a turn about Y: the search faces opposite to the orientation's forward vector.
  bmVanillaVectorRotateY(turned, forward, 3.1415927f);
  bmVanillaVectorNorm(F, turned);
  CRefPointGrappleTarget* best = nullptr;
  float bestDistance = 0.0f;
  int bestSide = 0;
  Util_CList& list = m_xGrappleTargets;
  for (Util_CListEntry* e = list.GetFirst(); e && e != &list.m_head; e = e->m_next) {
    CRefPointGrappleTarget* target = static_cast<CRefPointGrappleTarget*>(e);
    if (!target->nodeFlags.enabled || !target->transform) continue;
    const float* Q = target->transform->position;
    // A cheap box test that spares distant targets the distance calculations.
    if (fabsf(Q[0] - P[0]) > R || fabsf(Q[2] - P[2]) > R || fabsf(Q[1] - P[1]) > R) continue;
    const float D = bmVanillaVectorDistanceApprox(Q, P);
    const float H = bmVectorXZDistanceApprox(Q, P);
    if (D > R) continue;
    // Skips targets almost overhead or underfoot: with a radius of 1000, those within 100
    // horizontally. It also keeps the flat direction normalised below from having no length.
    if (!(H > kOverheadFraction * R)) continue;
    // Only a strictly nearer target replaces the best, so on a tie the earlier one in the list
    // stays.
    if (best && !(D < bestDistance)) continue;
    const float d[4] = {Q[0] - P[0], 0.0f, Q[2] - P[2], 0.0f};
    float V[4];
    bmVanillaVectorNorm(V, d);
    if (!(ClampedAcos(F[0] * V[0] + F[2] * V[2]) < kQuarterPi)) continue;
    float G[4];
    bmVanillaQuatToForwardVector(G, target->transform->orientation);
    // The angle between the approach and the target's forward vector picks the side: 30 degrees
    // gives 0, 150 gives 1, and 90 is refused as edge-on.
    const float A = ClampedAcos(V[0] * G[0] + V[2] * G[2]);
    if (!(A < kQuarterPi || A > kThreeQuarterPi)) continue;
    best = target;
    bestDistance = D;
    bestSide = A < kQuarterPi ? 0 : 1;
  }
  if (!best) return -1.0f;
  if (o_pxTarget) *o_pxTarget = best;
  if (io_gripSide) *io_gripSide = bestSide;
  return bestDistance;
}
