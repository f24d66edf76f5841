// The giant's wakey-shakey state (see the header).
#include "CMainCharacterStateMiniGame_WakeyShakey.h"

#include <math.h>
#include <string.h>

#include "Effects/CFxScorch.h"
#include "Effects/FxLazer.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/SweptVolumeCollision.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/crc.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"

// --- Tuning ---
static const float WAKEY_KICK_RADIUS = 450.0f;
static const float WAKEY_HAND_RADIUS = 150.0f;
static const float WAKEY_LASER_START_AHEAD = 150.0f;
static const float WAKEY_LASER_REACH = 6000.0f;
static const float WAKEY_SCORCH_OFFSET = 50.0f;
static const float WAKEY_SCARE_RADIUS = 200.0f, WAKEY_SCARE_TIME = 0.5f;
static const float WAKEY_BIG_SCARE_RADIUS = 1500.0f, WAKEY_BIG_SCARE_TIME = 8.0f;
static const float WAKEY_ACTION_BLEND_OUT = 0.01f;

// The random pick masks its index with 3, so this table and the failure table must keep exactly
// four entries.
const int CMainCharacterStateMiniGame_WakeyShakey::m_aeActionAnims[4] = {
    EPSEOVERLAY_ANIM_ID_WAKEY_KICK, EPSEOVERLAY_ANIM_ID_WAKEY_PUNCH, EPSEOVERLAY_ANIM_ID_WAKEY_SHOVE,
    EPSEOVERLAY_ANIM_ID_WAKEY_LASER};
const int CMainCharacterStateMiniGame_WakeyShakey::m_aeActionFailAnims[4] = {
    EPSEOVERLAY_ANIM_ID_WAKEY_KICK_FAIL, EPSEOVERLAY_ANIM_ID_WAKEY_PUNCH_FAIL, EPSEOVERLAY_ANIM_ID_WAKEY_SHOVE_FAIL,
    EPSEOVERLAY_ANIM_ID_WAKEY_LASER_FAIL};

namespace {

/// The character's facing in the horizontal plane (+Z turned by its orientation), unit length.
void HorizontalFacing(const CFWorldNode* i_pxNode, float* o_vFacing) {
  const float* q = i_pxNode && i_pxNode->nextTransform ? i_pxNode->nextTransform->orientation : nullptr;
  float f[3] = {0.0f, 0.0f, 1.0f};
  if (q) {
    // The x and z parts of +Z rotated by the quaternion; height is dropped. A quarter turn about
    // y, (0, 0.707, 0, 0.707), gives x = 1 and z = 0, so the facing is +X.
    f[0] = 2.0f * (q[0] * q[2] + q[3] * q[1]);
    f[2] = 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]);
  }
  const float l = sqrtf(f[0] * f[0] + f[2] * f[2]);
  // Facing straight up or down leaves no horizontal length to divide by, and the result falls back
  // to +Z.
  o_vFacing[0] = l > 0.0f ? f[0] / l : 0.0f;
  o_vFacing[1] = 0.0f;
  o_vFacing[2] = l > 0.0f ? f[2] / l : 1.0f;
  o_vFacing[3] = 0.0f;
}

/// The owner of a body the query hit: the game object it belongs to.
CPropBase* Owner(const CSweptVolumeCollisioninfo& i_xHit) { return i_xHit.pxSimObject; }

}  // namespace

CMainCharacterStateMiniGame_WakeyShakey::CMainCharacterStateMiniGame_WakeyShakey()
    : m_pxFxLazer(nullptr),
      m_pxFxScorch(nullptr),
      m_boScorchWasOn(0),
      m_boLaserActive(0),
      m_pxCharacter(nullptr),
      m_eActionState(EGAMESTATE_WAKEYSHAKEY_NOOF),
      m_eCurrentAnim(EPSEOVERLAY_ANIM_ID_LAST_ENTRY),
      m_eRandIdleAnim(EPSEOVERLAY_ANIM_ID_LAST_ENTRY),
      m_eRandActionAnim(EPSEOVERLAY_ANIM_ID_LAST_ENTRY),
      m_eRandActionFailAnim(EPSEOVERLAY_ANIM_ID_LAST_ENTRY) {
  m_xStateFlags.unAllFlags = 0;
}

CMainCharacterStateMiniGame_WakeyShakey::~CMainCharacterStateMiniGame_WakeyShakey() {}

void CMainCharacterStateMiniGame_WakeyShakey::GainFocus() {
  CMainCharacterState::GainFocus();
  m_pxCharacter = MainCharacter();
  if (m_pxCharacter) m_pxCharacter->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
  const CECMainCharacter* info = m_pxCharacter ? m_pxCharacter->MainCharacterInfo() : nullptr;
  // The casts give null when the node is missing or of another type, so later uses of both effects
  // test the pointer first.
  m_pxFxLazer = info ? dynamic_cast<CFxLazer*>(info->giantNimbrelLazerEffect.Node()) : nullptr;
  m_pxFxScorch = info ? dynamic_cast<CFxScorch*>(info->giantNimbrelScorchEffect.Node()) : nullptr;
  if (m_pxFxLazer) m_pxFxLazer->SwitchOff();
  if (m_pxFxScorch) m_pxFxScorch->SwitchOff();
  m_boLaserActive = 0;
  m_eActionState = EGAMESTATE_WAKEYSHAKEY_IDLE;
  m_xStateFlags.boCanPerformAction = 1;
}

void CMainCharacterStateMiniGame_WakeyShakey::LoseFocus() { CMainCharacterState::LoseFocus(); }

void CMainCharacterStateMiniGame_WakeyShakey::Update() {
  CMainCharacterState::Update();
  CPropCharacterAnimSystem* anims = m_pxCharacter ? m_pxCharacter->m_pxCharacterAnimSystem : nullptr;
  if (!anims) return;
  switch (m_eActionState) {
    // An action lasts as long as its overlay is active, and its hits are tested anew on each
    // update until then. PickRandomAction sets this state and the overlay id together, which keeps
    // the index valid here.
    case EGAMESTATE_WAKEYSHAKEY_ACTION:
      if (!anims->m_boaOverlayActive[m_eRandActionAnim])
        m_eActionState = EGAMESTATE_WAKEYSHAKEY_IDLE;
      else
        UpdateActions();
      break;
    case EGAMESTATE_WAKEYSHAKEY_ACTIONFAIL:
      if (!anims->m_boaOverlayActive[m_eRandActionFailAnim]) m_eActionState = EGAMESTATE_WAKEYSHAKEY_IDLE;
      break;
    default:
      break;
  }
  // No idle overlay is ever chosen, so the giant is ready again as soon as it stands idle.
  if (m_eActionState == EGAMESTATE_WAKEYSHAKEY_IDLE) m_xStateFlags.boCanPerformAction = 1;
}

// Clears the ready flag without testing it, so checking boCanPerformAction is up to the caller;
// Update raises it again once the giant is idle. A success returns the chosen overlay id, a
// failure returns EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES whichever failure overlay plays.
int CMainCharacterStateMiniGame_WakeyShakey::PerformRandomAction(int i_SuccessAction) {
  m_xStateFlags.boCanPerformAction = 0;
  if (i_SuccessAction) return PickRandomAction();
  PickRandomActionFail();
  return EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES;
}

int CMainCharacterStateMiniGame_WakeyShakey::PickRandomAction() {
  m_eActionState = EGAMESTATE_WAKEYSHAKEY_ACTION;
  int pick;
  // Draws again until the pick differs from the previous one, so no action plays twice running;
  // the loop needs at least two different ids in the table to end. The index is bits 16 and 17 of
  // bHoldRand: a value of 0x00060000 shifts to 6, masks to 2 and picks the shove.
  do {
    bmVanillaRand();
    pick = m_aeActionAnims[(bHoldRand >> 16) & 3];
  } while (pick == m_eRandActionAnim);
  m_eRandActionAnim = pick;
  if (m_pxCharacter && m_pxCharacter->m_pxCharacterAnimSystem)
    m_pxCharacter->m_pxCharacterAnimSystem->OverlaySingleAnim(pick, 0.0f, WAKEY_ACTION_BLEND_OUT, 0);
  return pick;
}

int CMainCharacterStateMiniGame_WakeyShakey::PickRandomActionFail() {
  m_eActionState = EGAMESTATE_WAKEYSHAKEY_ACTIONFAIL;
  int pick;
  do {
    bmVanillaRand();
    pick = m_aeActionFailAnims[(bHoldRand >> 16) & 3];
  } while (pick == m_eRandActionFailAnim);
  // Failures keep their own last pick, so a failed kick does not rule out a successful kick next.
  m_eRandActionFailAnim = pick;
  if (m_pxCharacter && m_pxCharacter->m_pxCharacterAnimSystem)
    m_pxCharacter->m_pxCharacterAnimSystem->OverlaySingleAnim(pick, 0.0f, WAKEY_ACTION_BLEND_OUT, 0);
  return pick;
}

// Fills the output with the character's position, or the origin with w = 1, before asking the
// resource for the node, so the caller has a usable point even with no character or resource.
void CMainCharacterStateMiniGame_WakeyShakey::NodePosition(const char* i_szNode, float* o_vPosition) {
  const float* at = m_pxCharacter && m_pxCharacter->nextTransform ? m_pxCharacter->nextTransform->position : nullptr;
  for (int k = 0; k < 4; ++k) o_vPosition[k] = at ? at[k] : (k == 3 ? 1.0f : 0.0f);
  if (m_pxCharacter && m_pxCharacter->actorResource)
    m_pxCharacter->actorResource->GetNodeInfo(bkStringLwrCRC(i_szNode, 0), o_vPosition, nullptr, nullptr);
}

// Hits the owner of whatever overlaps a sphere around the named node. It runs on each update of a
// swing, so one object can be hit several times by the same action. m_pxCharacter is used
// unchecked: Update, through which this is reached, has already returned if it is null.
void CMainCharacterStateMiniGame_WakeyShakey::Sweep(const char* i_szNode, float i_fRadius) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return;
  USweptVolumeData sphere;
  memset(&sphere, 0, sizeof sphere);
  NodePosition(i_szNode, sphere.sphere.centre);
  sphere.sphere.radius = i_fRadius;
  CSweptVolumeCollisioninfo hit;
  memset(&hit, 0, sizeof hit);
  // No motion: the sphere is tested where it stands (the query takes a zero direction for that and
  // refuses a missing one).
  static const float kStill[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!level->TraceVolumeIntoWorld(EBBODY_SPHERE, &sphere, kStill, &hit, 1, 8, m_pxCharacter->Body(), 0, 0, 0)) return;
  if (CPropBase* owner = Owner(hit))
    owner->Hit(EPSEHIT_TYPE_PLAYER_MELEE, m_pxCharacter, nullptr, hit.xCollisionInfo.impact, 0.0f);
}

void CMainCharacterStateMiniGame_WakeyShakey::UpdateActions() {
  switch (m_eRandActionAnim) {
    case EPSEOVERLAY_ANIM_ID_WAKEY_KICK:
      Sweep("rknee", WAKEY_KICK_RADIUS);
      return;
    case EPSEOVERLAY_ANIM_ID_WAKEY_PUNCH:
      Sweep("rwrist", WAKEY_HAND_RADIUS);
      return;
    case EPSEOVERLAY_ANIM_ID_WAKEY_SHOVE:
      Sweep("rwrist", WAKEY_HAND_RADIUS);
      Sweep("lwrist", WAKEY_HAND_RADIUS);
      return;
    case EPSEOVERLAY_ANIM_ID_WAKEY_LASER:
      break;
    default:
      return;
  }
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // The laser overlay alone does not fire; the beam also waits for EnableLaser to set this flag.
  if (!m_boLaserActive || !level || !m_pxCharacter->nextTransform) return;
  float facing[4], start[4], end[4], direction[4];
  HorizontalFacing(m_pxCharacter, facing);
  NodePosition("pupil", start);
  // The beam starts 150 ahead of the pupil, but its end is measured from the character's position,
  // so it slopes down from eye height. With the position at the origin, the pupil 800 above it and
  // facing +Z, it runs from (0, 800, 150) to (0, 0, 6000), a direction of (0, -800, 5850).
  for (int k = 0; k < 3; ++k) {
    start[k] += facing[k] * WAKEY_LASER_START_AHEAD;
    end[k] = m_pxCharacter->nextTransform->position[k] + facing[k] * WAKEY_LASER_REACH;
    direction[k] = end[k] - start[k];
  }
  start[3] = end[3] = 1.0f;
  direction[3] = 0.0f;
  CSweptVolumeCollisioninfo hit;
  memset(&hit, 0, sizeof hit);
  int scorched = 0;
  CFleeingCrowdManager* crowd = dynamic_cast<CFleeingCrowdManager*>(level->m_pxFleeingCrowdManager);
  if (!level->TraceRayIntoWorld(start, direction, &hit, 1, m_pxCharacter->Body(), 0, 0, 0)) {
    if (m_pxFxLazer) m_pxFxLazer->SetTarget(start, end, m_pxCharacter->room);
    if (crowd) crowd->AddScarePoint(end, WAKEY_SCARE_RADIUS, WAKEY_SCARE_TIME);
  } else {
    float* point = hit.xCollisionInfo.impact;
    if (m_pxFxLazer) m_pxFxLazer->SetTarget(start, point, m_pxCharacter->room);
    CPropBase* owner = Owner(hit);
    // The return value of Hit chooses the reaction. A surface without an owner counts as not taken
    // and is scorched with a small scare; a taken hit leaves no scorch but scares the crowd within
    // 1500 for 8 seconds.
    const int taken = owner ? owner->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, m_pxCharacter, nullptr, point, 0.0f) : 0;
    if (!taken) {
      if (m_pxFxScorch) m_pxFxScorch->AddScorchPoint(point, hit.xCollisionInfo.normal, start, WAKEY_SCORCH_OFFSET, !m_boScorchWasOn);
      scorched = 1;
      if (crowd) crowd->AddScarePoint(point, WAKEY_SCARE_RADIUS, WAKEY_SCARE_TIME);
    } else if (crowd) {
      crowd->AddScarePoint(point, WAKEY_BIG_SCARE_RADIUS, WAKEY_BIG_SCARE_TIME);
    }
  }
  // Remembers whether this update scorched, so that AddScorchPoint is told when a point follows a
  // gap. A miss or a taken hit breaks the run.
  m_boScorchWasOn = scorched;
}

void CMainCharacterStateMiniGame_WakeyShakey::EnableLaser(int boEnable) {
  m_boLaserActive = boEnable;
  if (boEnable) {
    float eye[4];
    NodePosition("pupil", eye);
    if (m_pxCharacter) m_pxCharacter->PlayLaserSFX(1, eye);
    if (m_pxFxLazer) m_pxFxLazer->SwitchOn();
    // A beam just switched on has no earlier scorch to continue, so its first mark is passed as a
    // fresh one.
    m_boScorchWasOn = 0;
  } else {
    if (m_pxCharacter) m_pxCharacter->PlayLaserSFX(0, nullptr);
    if (m_pxFxLazer) m_pxFxLazer->SwitchOff();
  }
}
