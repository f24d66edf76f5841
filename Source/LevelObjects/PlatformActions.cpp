// The platforms' script actions and conditions. Every handler that names a platform checks the node's
// kind through its entity class first (the kind's own class id or one derived from it); a missing
// node, or one of another kind, makes an action do nothing and a condition answer 0.
#include "CPropMotionVectorPlatform.h"
#include "NodeOfKind.h"
#include "CPropSplinePlatform.h"
#include "CPropSprintBlock.h"
#include "CPropTemporaryPlatform.h"
#include "qexp_ActivatePlatform.h"
#include "qexp_ActivateTemporaryPlatform.h"
#include "qexp_ContinueVectorPlatformMovement.h"
#include "qexp_IsPlatformActive.h"
#include "qexp_IsPlatformAtEndOfSpline.h"
#include "qexp_IsPlatformComplete.h"
#include "qexp_IsSplinePlatformPastKnot.h"
#include "qexp_IsSprintBlockAtEndOfSpline.h"
#include "qexp_IsVectorPlatformAtEndOfRun.h"
#include "qexp_ResetPlatform.h"
#include "qexp_ReverseSplinePlatformDirection.h"
#include "qexp_SetSplinePlatformSplineSpeed.h"
#include "qexp_SetSplinePlatformSplineTime.h"
#include "qexp_ShowPlatform.h"
#include "qexp_TeleportSplinePlatformToKnot.h"
#include "qexp_TeleportSplinePlatformToSpline.h"

// Script handlers that carry one action or question from a parameter block to a platform node.
// Each casts the generic block to its own type, resolves the node reference through OfKind with
// the class id of the kind it needs, then calls the platform or touches its fields. The handlers
// share no state of their own, so whatever lasts between calls lives in the platform. Reversing
// the direction and setting the spline time also leave eased platforms alone.
static CPropPlatform* Platform(const TFWorldNodeRef& ref) { return OfKind<CPropPlatform>(ref, EFENTITYCLASSID_PLATFORM); }
static CPropSplinePlatform* SplinePlatform(const TFWorldNodeRef& ref) {
  return OfKind<CPropSplinePlatform>(ref, EFENTITYCLASSID_SPLINE_PLATFORM);
}

// --- Actions ---------------------------------------------------------------------------------------

void ActivatePlatform(CFFunctionActionParms* parms) {
  // The cast is unchecked, here and in the other handlers: each must be bound to the script
  // function whose block has this layout, or the fields read are garbage.
  CFActivatePlatform* b = static_cast<CFActivatePlatform*>(parms);
  if (CPropPlatform* p = Platform(b->platform)) p->SetActiveState(b->activate, b->performReset, 0, 0);
}

void ResetPlatform(CFFunctionActionParms* parms) {
  CFResetPlatform* b = static_cast<CFResetPlatform*>(parms);
  CPropPlatform* p = Platform(b->platform);
  if (!p) return;
  // Exactly one of the two resets runs: FullReset for a nonzero initialActivation, the plain Reset
  // for zero.
  if (b->initialActivation)
    p->FullReset();
  else
    p->Reset();
}

void ShowPlatform(CFFunctionActionParms* parms) {
  CFShowPlatform* b = static_cast<CFShowPlatform*>(parms);
  if (CPropPlatform* p = Platform(b->platform)) p->ShowPlatform(b->show);
}

void ContinueVectorPlatformMovement(CFFunctionActionParms* parms) {
  CFContinueVectorPlatformMovement* b = static_cast<CFContinueVectorPlatformMovement*>(parms);
  if (CPropMotionVectorPlatform* p = OfKind<CPropMotionVectorPlatform>(b->platform, EFENTITYCLASSID_MOTION_VECTOR_PLATFORM))
    p->ContinueMovement();
}

void ActivateTemporaryPlatform(CFFunctionActionParms* parms) {
  CFActivateTemporaryPlatform* b = static_cast<CFActivateTemporaryPlatform*>(parms);
  if (CPropTemporaryPlatform* p = OfKind<CPropTemporaryPlatform>(b->targetPlatform, EFENTITYCLASSID_TEMPORARY_PLATFORM))
    p->ActivateTempPlatform(b->activateTime);
}

void ReverseSplinePlatformDirection(CFFunctionActionParms* parms) {
  CFReverseSplinePlatformDirection* b = static_cast<CFReverseSplinePlatformDirection*>(parms);
  CPropSplinePlatform* p = SplinePlatform(b->platform);
  // Sets the direction instead of toggling it, so running the action twice with the same forwards
  // value changes nothing the second time.
  if (p && !p->IsEased()) p->m_xFlags.m_boForwardDirection = b->forwards ? 1 : 0;
}

void TeleportSplinePlatformToSpline(CFFunctionActionParms* parms) {
  CFTeleportSplinePlatformToSpline* b = static_cast<CFTeleportSplinePlatformToSpline*>(parms);
  CPropSplinePlatform* p = SplinePlatform(b->platform);
  if (!p) return;
  // Lives on this stack frame, so TelportToSpline may use the pointer only during the call and
  // must copy what it wants to keep.
  CSplineData data;
  CFWorldNode* spline = b->spline.Node();
  // An empty reference or a node that is not a spline gives null here, and the teleport is still
  // called with it.
  data.pxSpline = spline ? dynamic_cast<CFWorldNodeSpline*>(spline) : nullptr;
  data.unKnot = b->knot;
  data.eSplineMode = b->splineType;
  data.boBrokenLoopSpline = b->brokenLoopSpline;
  data.boUseSplineOrientation = b->useSplineOrientation;
  data.eOrientationType = b->orientationType;
  data.m_boFlipMesh = b->flipMeshDirection;
  // Time and speed are both filled in whatever this flag says; it only tells the platform which of
  // them governs the run.
  data.boTimeControlled = b->useSplineTime;
  data.fSplineTime = b->time;
  data.fSplineSpeed = b->speed;
  // The script gives the two parts as fractions already.
  data.fAccelerationPercent = b->accelerationPercent;
  data.fDecelerationPercent = b->decelerationPercent;
  // The two flags travel beside the full block, so choosing between the script's values and the
  // platform's settings is left to TelportToSpline.
  p->TelportToSpline(&data, b->useCurrentSplineSettings, b->usePlatformsOrginalSettings);
}

void TeleportSplinePlatformToKnot(CFFunctionActionParms* parms) {
  CFTeleportSplinePlatformToKnot* b = static_cast<CFTeleportSplinePlatformToKnot*>(parms);
  if (CPropSplinePlatform* p = SplinePlatform(b->platform)) p->TelportToSplineKnot(b->knot);
}

void SetSplinePlatformSplineSpeed(CFFunctionActionParms* parms) {
  CFSetSplinePlatformSplineSpeed* b = static_cast<CFSetSplinePlatformSplineSpeed*>(parms);
  // Unlike the spline time below, the speed is written to eased platforms too.
  if (CPropSplinePlatform* p = SplinePlatform(b->platform)) p->m_fSpeed = b->speed;
}

void SetSplinePlatformSplineTime(CFFunctionActionParms* parms) {
  CFSetSplinePlatformSplineTime* b = static_cast<CFSetSplinePlatformSplineTime*>(parms);
  CPropSplinePlatform* p = SplinePlatform(b->platform);
  if (!p || p->IsEased()) return;
  // The platform keeps its place in the run; a run of no length has no place to keep, so its travel
  // time stays.
  if (p->m_fSplineTime != 0.0f) p->m_fTravelTime = p->m_fTravelTime / p->m_fSplineTime * b->time;
  // Stored last because the rescale above divides by the old run time. With 2 seconds travelled of
  // 8 and a new time of 4, the travel time becomes 2 / 8 * 4 = 1, still a quarter of the run.
  p->m_fSplineTime = b->time;
}

// --- Conditions ------------------------------------------------------------------------------------

int IsPlatformActive(CFFunctionActionParms* parms) {
  CPropPlatform* p = Platform(static_cast<CFIsPlatformActive*>(parms)->platform);
  // The && binds tighter than the ?:, so a null platform answers 0 before any field is read, and
  // any nonzero flag answers 1.
  return p && p->m_xPlatformFlags.boActive ? 1 : 0;
}

int IsPlatformComplete(CFFunctionActionParms* parms) {
  CPropPlatform* p = Platform(static_cast<CFIsPlatformComplete*>(parms)->platform);
  return p && p->m_ePlatformState == EPSEPLATFORM_STATE_COMPLETED ? 1 : 0;
}

int IsVectorPlatformAtEndOfRun(CFFunctionActionParms* parms) {
  CPropMotionVectorPlatform* p = OfKind<CPropMotionVectorPlatform>(
      static_cast<CFIsVectorPlatformAtEndOfRun*>(parms)->platform, EFENTITYCLASSID_MOTION_VECTOR_PLATFORM);
  // Only the motion-vector kind is asked; a platform of another kind answers 0 even when its own
  // movement has finished.
  return p && p->m_boAtEnd ? 1 : 0;
}

int IsSplinePlatformPastKnot(CFFunctionActionParms* parms) {
  CFIsSplinePlatformPastKnot* b = static_cast<CFIsSplinePlatformPastKnot*>(parms);
  CPropSplinePlatform* p = SplinePlatform(b->platform);
  // The step through unsigned char keeps the knot in 0 .. 255. Where char is signed, a stored byte
  // of 200 reads as -56, and widening that directly would give 4294967240 instead of 200.
  return p ? p->IsPlatformPastKnot((unsigned int)(unsigned char)b->knot) : 0;
}

int IsPlatformAtEndOfSpline(CFFunctionActionParms* parms) {
  CPropSplinePlatform* p = SplinePlatform(static_cast<CFIsPlatformAtEndOfSpline*>(parms)->platform);
  return p ? p->IsPlatformAtEndOfSpline() : 0;
}

int IsSprintBlockAtEndOfSpline(CFFunctionActionParms* parms) {
  CPropSprintBlock* block =
      OfKind<CPropSprintBlock>(static_cast<CFIsSprintBlockAtEndOfSpline*>(parms)->sprintBlock, EFENTITYCLASSID_SPRINT_BLOCK);
  // Looked up by the sprint block's own class id instead of through SplinePlatform, and the answer
  // of IsAtEnd is passed on as it is.
  return block ? block->IsAtEnd() : 0;
}
