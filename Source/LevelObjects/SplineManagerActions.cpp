// The spline managers' script actions: the flight speed of a spline camera, the tracking speed and the
// catch-up of the giant boss's manager, and the chain's next spline.
#include "CSplineManager.h"
#include "Cameras/CSplineCamera.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "qexp_EnableCatchup.h"
#include "qexp_SetCatchupToPlayer.h"
#include "qexp_SetNextSpline.h"
#include "qexp_SetSplineTrackingSpeed.h"
#include "qexp_SetTargetFlightSpeed.h"

/// The spline manager of the character the reference names (the giant boss), or null.
static CSplineManager* CharacterManager(const TFWorldNodeRef& ref) {
  CFWorldNode* node = ref.Node();
  CPropGiantNimbrelBoss* boss = node ? dynamic_cast<CPropGiantNimbrelBoss*>(node) : nullptr;
  return boss ? boss->m_pxSplineManager : nullptr;
}

void SetTargetFlightSpeed(CFFunctionActionParms* parms) {
  CFSetTargetFlightSpeed* b = static_cast<CFSetTargetFlightSpeed*>(parms);
  CFWorldNode* node = b->splineCamera.Node();
  CSplineCamera* camera = node ? dynamic_cast<CSplineCamera*>(node) : nullptr;
  if (camera && camera->m_pxSplineManager) camera->m_pxSplineManager->SetTargetSpeed(b->targetSpeed, b->acceleration);
}

void SetSplineTrackingSpeed(CFFunctionActionParms* parms) {
  CFSetSplineTrackingSpeed* b = static_cast<CFSetSplineTrackingSpeed*>(parms);
  if (CSplineManager* m = CharacterManager(b->character)) m->SetTargetSpeed(b->targetSpeed, b->acceleration);
}

void SetCatchupToPlayer(CFFunctionActionParms* parms) {
  CFSetCatchupToPlayer* b = static_cast<CFSetCatchupToPlayer*>(parms);
  CSplineManager* m = CharacterManager(b->character);
  if (!m) return;
  if (b->minimumDistance >= 0.0f) m->m_fMinimumDistance = b->minimumDistance;
  if (b->maximumDistance >= 0.0f) m->m_fMaximumDistance = b->maximumDistance;
  m->m_fRangeAcceleration = b->maxAcceleration;
  if (m->m_eTrackingState != ETRACKINGSTATE_RANGE) m->m_fRangeSpeed = m->m_fSpeed;
  m->m_eTrackingState = ETRACKINGSTATE_RANGE;
  m->m_boReverseCatchup = b->reverseCatchup;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (b->targetType == EPSECATCHUP_TARGET_TYPE_PLAYER)
    m->m_pxRangeTarget = player;
  else
    m->m_pxRangeTarget = player && player->m_pxSplineCamera ? dynamic_cast<CFWorldNode*>(player->m_pxSplineCamera) : nullptr;
}

void EnableCatchup(CFFunctionActionParms* parms) {
  CFEnableCatchup* b = static_cast<CFEnableCatchup*>(parms);
  if (CSplineManager* m = CharacterManager(b->character))
    m->m_eTrackingState = b->active ? ETRACKINGSTATE_RANGE : ETRACKINGSTATE_SPEED;
}

void SetNextSpline(CFFunctionActionParms* parms) {
  CFSetNextSpline* b = static_cast<CFSetNextSpline*>(parms);
  CFWorldNode* node = b->spline.Node();
  CSplineManager* spline = node ? dynamic_cast<CSplineManager*>(node) : nullptr;
  CECSplineManager* info = spline ? spline->ManagerInfo() : nullptr;
  // The scripts expect both nodes; a spline without chain settings has no next spline to set.
  if (!info) return;
  CFWorldNode* next = b->nextSpline.Node();
  info->nextSpline.nodeCrc = next ? next->crc : 0u;
  info->nextSpline.nodePtr = next;
  info->nextSpline.isSector = 0;
}
