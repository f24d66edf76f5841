// The main character's sneaking state (see the header).
#include "CMainCharacterStateMiniGame_SneakySneaky.h"

#include <string.h>

#include "CSneakySneakyController.h"
#include "Effects/CDecalSystemBase.h"
#include "Effects/Graphics.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_SneakySneakyManager.h"

// --- Tuning ---
static const float SNEAKY_PLAYER_LIMIT_RIGHT = 364.0f;
// Both limits are z positions that Input tests before starting or continuing a walk. They gate the
// state rather than clamp the position, so the character can coast slightly past one while
// breathing slows it down.
static const float SNEAKY_PLAYER_LIMIT_LEFT = -434.0f;
static const int SNEAKY_PLAYER_PUSH = 1000;
static const int SNEAKY_MOVE_CHANNEL = 0;
static const int SNEAKY_JUMP_CHANNEL = 4;
static const float SNEAKY_ENTRY_DISTANCE = 400.0f;
static const float SNEAKY_ENTRY_REACH_SQUARED = 2500.0f;  // 50 units, horizontally
static const float SNEAKY_DISGUISE_DROP = 30.0f;
static const float SNEAKY_DISGUISE_SETTLE = 0.4f;
static const float SNEAKY_DISGUISE_RISE = 0.6f;
// Rising covers 0.6 of the remaining gap per PlayerUpdate call, unscaled by frame time, so it
// nears its target without landing exactly on it; this tolerance decides when it has arrived. From
// 30 units below, the gap goes 12, 4.8, 1.92 and so on, passing under 0.02 on the eighth call.
static const float SNEAKY_DISGUISE_BACK_IN_PLACE = 0.02f;
static const float SNEAKY_FOOTSTEP_INTERVAL = 0.5f;
static const float SNEAKY_FOOTSTEP_RANGE = 10000.0f;
static const float SNEAKY_WALK_BLEND = 0.3f;
static const float SNEAKY_JUMP_BLEND_IN = 0.5f, SNEAKY_JUMP_BLEND_OUT = 0.2f;
static const float SNEAKY_ENTRY_BLEND_IN = 0.5f;
static const float SNEAKY_WALK_STOP_BLEND = 0.6f;

// PrepareState uses one random index from 0 to 2 for this table and the lid table, so both must
// keep the same order, and their length must match the modulus there.
const char CMainCharacterStateMiniGame_SneakySneaky::xDisguiseMeshes[3][32] = {
    "nimbrel_sneaky_hydrant", "nimbrel_sneaky_mail_box", "nimbrel_sneaky_trash_can"};
const char CMainCharacterStateMiniGame_SneakySneaky::xDisguiseLid_Meshes[3][32] = {
    "nimbrel_sneaky_hydrant_lid", "nimbrel_sneaky_mail_box_lid", "nimbrel_sneaky_trash_can_lid"};

namespace {

_TBIInputChannel* Channel(CFController* i_pxController, int i_nIndex) {
  return i_pxController && i_pxController->channels && i_nIndex < i_pxController->fNoofInputs
             ? i_pxController->channels[i_nIndex]
             : nullptr;
}

// Direct access to the velocity in the moving transform, in units per 60th of a second, or null
// when the transform is not flagged as moving.
float* Velocity(CPropMainCharacter* i_pxCharacter) {
  return i_pxCharacter && i_pxCharacter->transform && i_pxCharacter->transform->flags.moving
             ? i_pxCharacter->movingTransform->velocityPer60th
             : nullptr;
}

void SetVelocity(CPropMainCharacter* i_pxCharacter, float x, float y, float z) {
  if (float* v = Velocity(i_pxCharacter)) {
    v[0] = x, v[1] = y, v[2] = z, v[3] = 1.0f;
  }
}

void SwitchOffChildEffects(CFWorldNode* i_pxNode) {
  for (CFWorldNode* child = i_pxNode ? i_pxNode->children : nullptr; child;) {
    UtilSwitchOffEffectRecursive(child, 0, 0, 0);
    // The child list may close on itself, so the step comes before the comparison with the first
    // child; comparing first would end the loop after one child.
    child = child->next;
    if (child == i_pxNode->children) break;
  }
}

void SwitchOnChildEffects(CFWorldNode* i_pxNode) {
  for (CFWorldNode* child = i_pxNode ? i_pxNode->children : nullptr; child;) {
    UtilSwitchOnEffectRecursive(child, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
    child = child->next;
    if (child == i_pxNode->children) break;
  }
}

void GiveMesh(CPropBase* i_pxProp, const char* i_szMesh) {
  if (!i_pxProp || !i_pxProp->actorResource) return;
  i_pxProp->actorResource->SetMesh(bkStringLwrCRC(i_szMesh, 0), 0, 0);
  i_pxProp->actorResource->RefreshRenderPassFlags();
}

}  // namespace

CMainCharacterStateMiniGame_SneakySneaky::CMainCharacterStateMiniGame_SneakySneaky()
    : m_ePlayerState(EGAMESTATESNEAKY_PLAYERSTATE_BREATHE),
      m_pxNimbrel(nullptr),
      m_pxGameController(nullptr),
      m_vStartPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_boJumpButtonHeld(0),
      m_fButtonDuration(0.0f),
      m_fButtonMultiplier(0.0f),
      m_pxDisguise(nullptr),
      m_pxDisguiseLid(nullptr),
      m_vDisguiseLerpPos{0.0f, 0.0f, 0.0f, 0.0f},
      m_boBarrelBackInPlace(0),
      m_fShuffleSFXTimer(0.0f),
      m_boDisableControls(0) {}

CMainCharacterStateMiniGame_SneakySneaky::~CMainCharacterStateMiniGame_SneakySneaky() {}

// m_pxGameController has to be set before this call: the disguise and its lid are taken from it
// here and not fetched again. Without it, Input and PlayerUpdate return at once.
void CMainCharacterStateMiniGame_SneakySneaky::GainFocus() {
  CMainCharacterState::GainFocus();
  // The entry state is entered afresh, whatever the state was when focus was last lost.
  m_ePlayerState = EGAMESTATESNEAKY_PLAYERSTATE_BREATHE;
  m_pxNimbrel = MainCharacter();
  // Saved before PrepareState below teleports the character 400 units away; the entry walk ends on
  // nearing this point.
  if (m_pxNimbrel && m_pxNimbrel->nextTransform)
    memcpy(m_vStartPosition, m_pxNimbrel->nextTransform->position, sizeof m_vStartPosition);
  m_pxDisguise = m_pxGameController ? m_pxGameController->m_pxDisguise : nullptr;
  m_pxDisguiseLid = m_pxGameController ? m_pxGameController->m_pxDisguiseLid : nullptr;
  m_boDisableControls = 0;
  // Remainders 50 to 99 choose the right side and 0 to 49 the left, fifty values each.
  PrepareState(bmVanillaRand() % 100 > 49 ? EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT : EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT);
}

void CMainCharacterStateMiniGame_SneakySneaky::Input() {
  if (!m_pxNimbrel || !m_pxGameController) return;
  // With controls off, a shuffle in progress must be ended here, because PlayerUpdate would keep
  // driving it from the stick. A jump or entry walk is left alone, as PlayerUpdate finishes those
  // itself.
  if (m_boDisableControls) {
    if (m_ePlayerState == EGAMESTATESNEAKY_PLAYERSTATE_LEFT || m_ePlayerState == EGAMESTATESNEAKY_PLAYERSTATE_RIGHT)
      PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_BREATHE);
    return;
  }
  if (m_ePlayerState == EGAMESTATESNEAKY_PLAYERSTATE_JUMP) return;
  CFController* controller = m_pxGameController->m_pxController;
  const _TBIInputChannel* move = Channel(controller, SNEAKY_MOVE_CHANNEL);
  const float z = m_pxNimbrel->nextTransform ? m_pxNimbrel->nextTransform->position[2] : 0.0f;
  const int v = move ? move->value : 0;
  // Pushing outwards at a limit ends in breathing: at z = 364 with v = 5000, the first test fails
  // on position and the second on sign. Pushing back inwards still works.
  if (z < SNEAKY_PLAYER_LIMIT_RIGHT && v > SNEAKY_PLAYER_PUSH)
    PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_RIGHT);
  else if (z > SNEAKY_PLAYER_LIMIT_LEFT && v < -SNEAKY_PLAYER_PUSH)
    PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_LEFT);
  else
    PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_BREATHE);
  const _TBIInputChannel* jump = Channel(controller, SNEAKY_JUMP_CHANNEL);
  if (!jump) return;
  // A charge starts only on an edge value of 2, so a button still down after a timed-out charge
  // cannot launch a second jump without a new edge.
  if (!m_boJumpButtonHeld) {
    if (jump->edge != 2) return;
    m_boJumpButtonHeld = 1;
  }
  const float timeout = m_pxGameController->Info() ? m_pxGameController->Info()->playerJumpTimeout : 0.2f;
  // While the button is down the duration is refreshed, and passing the timeout caps it and jumps
  // without waiting for release. With a timeout of 0.2, a hold of 0.25 counts as 0.2; an earlier
  // release uses the last duration recorded.
  if (jump->value) {
    m_fButtonDuration = jump->durationSeconds;
    if (m_fButtonDuration > timeout) {
      m_fButtonDuration = timeout;
      m_boJumpButtonHeld = 0;
      PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_JUMP);
    }
  } else {
    m_boJumpButtonHeld = 0;
    PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_JUMP);
  }
}

// Fades out just the two walk overlays. The jump overlay is not stopped here, and PlayerUpdate
// reads its active flag to tell when the airborne phase is over.
void CMainCharacterStateMiniGame_SneakySneaky::StopAllOverlayAnims() {
  CPropCharacterAnimSystem* anims = m_pxNimbrel ? m_pxNimbrel->m_pxCharacterAnimSystem : nullptr;
  if (!anims) return;
  for (int id : {EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_LEFT, EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_RIGHT})
    if (anims->m_boaOverlayActive[id]) anims->StopOverlayAnim(id, SNEAKY_WALK_STOP_BLEND);
}

// A request for the current state is dropped, which lets Input call this on each pass without
// restarting an animation. A real change first clears the walk overlays and child effects, then
// sets up the new state and hands the velocity to the character.
void CMainCharacterStateMiniGame_SneakySneaky::PrepareState(EGameStateSneaky_PlayerState i_eState) {
  if (i_eState == m_ePlayerState || !m_pxNimbrel) return;
  m_ePlayerState = i_eState;
  StopAllOverlayAnims();
  SwitchOffChildEffects(m_pxNimbrel);
  CPropCharacterAnimSystem* anims = m_pxNimbrel->m_pxCharacterAnimSystem;
  const CECSneakySneakyManager* info = m_pxGameController ? m_pxGameController->Info() : nullptr;
  switch (i_eState) {
    case EGAMESTATESNEAKY_PLAYERSTATE_LEFT:
      if (anims) anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_LEFT, SNEAKY_WALK_BLEND, SNEAKY_WALK_BLEND, 0);
      break;
    case EGAMESTATESNEAKY_PLAYERSTATE_RIGHT:
      if (anims) anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_RIGHT, SNEAKY_WALK_BLEND, SNEAKY_WALK_BLEND, 0);
      break;
    case EGAMESTATESNEAKY_PLAYERSTATE_JUMP: {
      if (anims) anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_JUMP, SNEAKY_JUMP_BLEND_IN, SNEAKY_JUMP_BLEND_OUT, 0);
      SwitchOnChildEffects(m_pxNimbrel);
      static const float still[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      if (_TBBody* body = m_pxNimbrel->Body()) bcBodySetVelocity(body, still, EBBODYSPACEREF_WORLD);
      const float minV = info ? info->playerJumpMinVelocity : 8.0f, maxV = info ? info->playerJumpMaxVelocity : 16.0f;
      const float timeout = info ? info->playerJumpTimeout : 0.2f;
      // Spreads the range of launch speeds over the charge time. With the fallback values, (16 -
      // 8) / 0.2 = 40, so a charge of 0.1 launches at 0.1 * 40 + 8 = 12 and a full one at 16. A
      // timeout of zero skips the division and launches at the minimum.
      m_fButtonMultiplier = timeout > 0.0f ? (maxV - minV) / timeout : 0.0f;
      SetVelocity(m_pxNimbrel, 0.0f, m_fButtonDuration * m_fButtonMultiplier + minV, 0.0f);
      if (m_pxDisguise) {
        // Once detached, the disguise is moved through its own transform. Its rest point is stored
        // 30 below the release height: a y of 50 gives 20, and PlayerUpdate adds the 30 back for
        // the return.
        m_pxDisguise->BreakAttachment();
        if (m_pxDisguise->nextTransform) memcpy(m_vDisguiseLerpPos, m_pxDisguise->nextTransform->position, sizeof m_vDisguiseLerpPos);
        m_vDisguiseLerpPos[1] -= SNEAKY_DISGUISE_DROP;
        if (m_pxDisguise->transform && m_pxDisguise->transform->flags.moving)
          memset(m_pxDisguise->movingTransform->velocityPer60th, 0, sizeof(TBVector));
      }
      m_boBarrelBackInPlace = 0;
      break;
    }
    case EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT:
    case EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT: {
      const int fromLeft = i_eState == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT;
      float at[4];
      memcpy(at, m_vStartPosition, sizeof at);
      // The state names the side the character comes from, not its heading: from the left it
      // starts at z minus 400 and walks towards positive z, hence the walk-right overlay below.
      at[2] += fromLeft ? -SNEAKY_ENTRY_DISTANCE : SNEAKY_ENTRY_DISTANCE;
      m_pxNimbrel->TeleportToPoint(at, nullptr, nullptr);
      for (CFWorldNode* n : {(CFWorldNode*)m_pxNimbrel, (CFWorldNode*)m_pxDisguise, (CFWorldNode*)m_pxDisguiseLid})
        if (n) n->nodeFlags.visible = 1;
      m_boDisableControls = 1;
      const int mesh = bmVanillaRand() % 3;
      GiveMesh(m_pxDisguise, xDisguiseMeshes[mesh]);
      GiveMesh(m_pxDisguiseLid, xDisguiseLid_Meshes[mesh]);
      if (anims)
        anims->OverlaySingleAnim(fromLeft ? EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_RIGHT : EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_LEFT,
                                 SNEAKY_ENTRY_BLEND_IN, 0.0f, 0);
      break;
    }
    default:
      if (m_pxNimbrel->GetMoveState() != EPROPCHARACTERMOVESTATE_STANDING)
        m_pxNimbrel->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
      break;
  }
  // The transform stores motion per 60th of a second and this call is given units per second, so a
  // launch speed of 12 is passed on as 720.
  if (const float* v = Velocity(m_pxNimbrel)) {
    const float perSecond[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
    m_pxNimbrel->Character_SetVelocity(perSecond, 1, 0);
  }
}

void CMainCharacterStateMiniGame_SneakySneaky::Update() {
  CMainCharacterState::Update();
  PlayerUpdate();
}

// The state is copied into s up front, so a PrepareState call inside the switch affects footsteps
// and movement from the next call on. Entry walks and jumps are ended here, not by Input.
void CMainCharacterStateMiniGame_SneakySneaky::PlayerUpdate() {
  CPropMainCharacter* c = m_pxNimbrel;
  if (!c || !m_pxGameController) return;
  const CECSneakySneakyManager* info = m_pxGameController->Info();
  CFController* controller = m_pxGameController->m_pxController;
  const float stick = controller ? controller->leftStick.value : 0.0f;
  const EGameStateSneaky_PlayerState s = m_ePlayerState;
  const int walking = s == EGAMESTATESNEAKY_PLAYERSTATE_LEFT || s == EGAMESTATESNEAKY_PLAYERSTATE_RIGHT;
  const int entering = s == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT || s == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CSFXManager* sounds = level ? level->m_pxSFXManager : nullptr;
  if (walking || entering) {
    if (sounds) {
      const unsigned int footstep = bkStringCRC("s_mini_fs.wav", 0);
      // Other states zero this timer, so a new walk sounds its first step at once and repeats it
      // every half second.
      m_fShuffleSFXTimer -= CFSystem::deltaTSeconds;
      if (m_fShuffleSFXTimer <= 0.0f) {
        m_fShuffleSFXTimer = SNEAKY_FOOTSTEP_INTERVAL;
        sounds->PlayPositionalRangeSound(footstep, 255, 0, SNEAKY_FOOTSTEP_RANGE, SNEAKY_FOOTSTEP_RANGE, c->transform, nullptr, 0,
                                         0, 0, 0, 0.0f);
      }
      sounds->SetSoundVolumeByCRC(footstep, walking ? stick : 1.0f);
    }
  } else {
    m_fShuffleSFXTimer = 0.0f;
  }
  const float speed = info ? info->playerMoveVelocity : 8.0f;
  float* v = Velocity(c);
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  switch (s) {
    case EGAMESTATESNEAKY_PLAYERSTATE_RIGHT:
    case EGAMESTATESNEAKY_PLAYERSTATE_LEFT:
      SetVelocity(c, 0.0f, 0.0f, (s == EGAMESTATESNEAKY_PLAYERSTATE_RIGHT ? speed : -speed) * stick);
      break;
    case EGAMESTATESNEAKY_PLAYERSTATE_JUMP: {
      CFTransform* disguise = m_pxDisguise ? m_pxDisguise->nextTransform : nullptr;
      // The overlay splits the jump into two phases. While it is active, the character moves only
      // vertically and the disguise settles unrotated onto its lowered rest point; afterwards the
      // disguise rises again.
      if (anims && anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_JUMP]) {
        if (v) v[0] = v[2] = 0.0f;
        if (disguise) {
          static const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
          bmVanillaVectorLerp(disguise->position, disguise->position, m_vDisguiseLerpPos, SNEAKY_DISGUISE_SETTLE);
          bmVanillaQuatLerpApprox(disguise->orientation, disguise->orientation, identity, SNEAKY_DISGUISE_SETTLE);
          disguise->flags.dirtyTransform = 1;
        }
        if (v && v[1] <= 0.0f) SwitchOffChildEffects(c);
        break;
      }
      if (!m_boBarrelBackInPlace) {
        const float target[4] = {m_vDisguiseLerpPos[0], m_vDisguiseLerpPos[1] + SNEAKY_DISGUISE_DROP, m_vDisguiseLerpPos[2], 1.0f};
        if (disguise) {
          bmVanillaVectorLerp(disguise->position, disguise->position, target, SNEAKY_DISGUISE_RISE);
          disguise->flags.dirtyTransform = 1;
        }
        // Only height is compared. A missing disguise counts as returned, since the jump state
        // would otherwise not end.
        if (!disguise || target[1] - disguise->position[1] <= SNEAKY_DISGUISE_BACK_IN_PLACE) m_boBarrelBackInPlace = 1;
      }
      if (m_boBarrelBackInPlace) {
        PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_BREATHE);
        m_boJumpButtonHeld = 0;
        m_fButtonDuration = 0.0f;
        // Restores the attachment broken at take-off, with the offset kept by the controller.
        if (m_pxDisguise)
          m_pxDisguise->MakeAttachment(c, bkStringLwrCRC("attatchment", 0),
                                       FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION | FATTACHFLAG_SCALE,
                                       &m_pxGameController->m_xDisguiseOffset);
      }
      break;
    }
    case EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT:
    case EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT: {
      SetVelocity(c, 0.0f, 0.0f, s == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT ? speed : -speed);
      if (c->m_pxShadowDecal)
        if (CDecalSystemBase* system = c->ShadowDecalSystem()) system->SetDecalAlpha(c->m_pxShadowDecal, 127);
      const float* at = c->nextTransform ? c->nextTransform->position : m_vStartPosition;
      const float dx = at[0] - m_vStartPosition[0], dz = at[2] - m_vStartPosition[2];
      // Compares squared horizontal distance and ignores height. At the fallback speed of 8 per
      // 60th, the 400 units shrink to 48 after 44 sixtieths, which ends the entry and returns the
      // controls.
      if (dx * dx + dz * dz < SNEAKY_ENTRY_REACH_SQUARED) {
        PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_BREATHE);
        m_boDisableControls = 0;
      }
      break;
    }
    default:
      if (v) {
        // Removes a share of the horizontal speed and leaves the vertical part alone: at 0.14 and
        // one 60th per frame, 8 drops to 6.88 and then to about 5.92.
        const float t = (info ? info->playerDeceleration : 0.14f) * CFSystem::deltaT60ths;
        v[0] += (0.0f - v[0]) * t;
        v[2] += (0.0f - v[2]) * t;
      }
      break;
  }
  if ((v = Velocity(c))) {
    const float perSecond[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
    c->Character_SetInputVelocity(perSecond, 0);
  }
}
