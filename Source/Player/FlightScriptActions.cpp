// The flight's script actions: messages, direction, borders, the headlight, shooting, the player
// laser and a teleport onto another spline. All act on player one; none does anything without it.
#include "Cameras/CSplineCamera.h"
#include "CPropMainCharacter.h"
#include "FlightMessages.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CSplineManager.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "qexp_ClearAllFlightMessages.h"
#include "qexp_EnableShooting.h"
#include "qexp_SetFlightBorders.h"
#include "qexp_SetFlightDirection.h"
#include "qexp_ShowFlightMessage.h"
#include "qexp_StartPlayerLaser.h"
#include "qexp_SwitchHeadlight.h"
#include "qexp_TeleportPlayerToSpline.h"

// The result is null while the first slot is empty, so each caller tests it.
static CPropMainCharacter* PlayerOne() { return g_globalData.m_axMainCharacters[0]; }

void ShowFlightMessage(CFFunctionActionParms* parms) {
  CFShowFlightMessage* b = static_cast<CFShowFlightMessage*>(parms);
  CPropMainCharacter* one = PlayerOne();
  // Scripts raise only the first seven messages; the flight drives the others.
  const unsigned int type = (unsigned int)b->messageType;
  // The unsigned type lets one comparison reject both ends: a type of -1 becomes 4294967295 and
  // fails it like a type that is too high.
  if (one && type <= (unsigned int)EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_CHECKPOINT) one->m_afMessageTimeLeft[type] = b->duration;
}

// Clears the time left of the whole array, so the messages that scripts cannot raise go too.
void ClearAllFlightMessages(CFFunctionActionParms*) {
  if (CPropMainCharacter* one = PlayerOne())
    for (float& t : one->m_afMessageTimeLeft) t = 0.0f;
}

void SetFlightDirection(CFFunctionActionParms* parms) {
  if (CPropMainCharacter* one = PlayerOne()) one->m_fFlyBackwards = static_cast<CFSetFlightDirection*>(parms)->direction;
}

void SetFlightBorders(CFFunctionActionParms* parms) {
  CFSetFlightBorders* b = static_cast<CFSetFlightBorders*>(parms);
  if (CPropMainCharacter* one = PlayerOne()) {
    one->m_fWidthPercentage = b->widthPercentage;
    one->m_fHeightPercentage = b->heightPercentage;
  }
}

void SwitchHeadlight(CFFunctionActionParms* parms) {
  CFSwitchHeadlight* b = static_cast<CFSwitchHeadlight*>(parms);
  if (CPropMainCharacter* one = PlayerOne()) one->SwitchHeadlight(b->state, b->headlightType);
}

void StartPlayerLaser(CFFunctionActionParms* parms) {
  CPropMainCharacter::StartPlayerLaser(static_cast<CFStartPlayerLaser*>(parms));
}

void EnableShooting(CFFunctionActionParms* parms) { CPropMainCharacter::EnableShooting(static_cast<CFEnableShooting*>(parms)); }

// Moves the flight onto another spline. The spline manager is switched first, then the character
// is placed, then the level's room and the camera follow. Every refusal comes before the first
// change, so a refused teleport leaves the flight as it was.
void TeleportPlayerToSpline(CFFunctionActionParms* parms) {
  CFTeleportPlayerToSpline* b = static_cast<CFTeleportPlayerToSpline*>(parms);
  CPropMainCharacter* one = PlayerOne();
  if (!one || one->m_eCurrentGameType != EPSEGAMETYPE_FLYING || !one->m_pxSplineCamera) return;
  CSplineCamera* camera = one->m_pxSplineCamera;
  CSplineManager* manager = camera->m_pxSplineManager;
  // The reference may name no node, or a node that is not a spline; both give null and end the
  // action below.
  CFWorldNode* splineNode = b->targetSpline.Node();
  CFWorldNodeSpline* spline = splineNode ? dynamic_cast<CFWorldNodeSpline*>(splineNode) : nullptr;
  if (!manager || !spline) return;
  // A missing room does not stop the teleport: the character and the level are handed null, and
  // just the camera's reattachment is skipped.
  CFWorldNode* roomNode = b->room.Node();
  CFWorldNodeRoom* room = roomNode ? dynamic_cast<CFWorldNodeRoom*>(roomNode) : nullptr;
  // The manager is off while its spline and time change, and is switched on afterwards whatever
  // its state was before.
  manager->m_bEnabled = 0;
  if (manager->sourceSplineTrans) manager->sourceSplineTrans->spline = spline;
  manager->ResetSplineTime(-1.0f);
  manager->m_bEnabled = 1;
  float position[4], orientation[4];
  // Asked for after the switch, so anything it reads from the manager already belongs to the new
  // spline.
  one->GetFlyingPosition(position, orientation, 0.0f, 0);
  one->TeleportToPoint(position, orientation, room);
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel) level->SetCurrentRoom(room);
  if (room) camera->ReattachNode(room, nullptr);
}
