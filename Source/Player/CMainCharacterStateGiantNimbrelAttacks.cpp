// The giant robot's attacks: the eye laser, the punch combo, the growl and the stomp with its
// shockwave, each advanced by the state's Update while it runs.
#include <math.h>
#include <string.h>

#include "CMainCharacterStateGiantNimbrel.h"
#include "CPropMainCharacter.h"
#include "Effects/CFxScorch.h"
#include "Effects/FxLazer.h"
#include "Effects/CFxShockwave.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "Game/SweptVolumeCollision.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_PropBase.h"
#include "qexp_TwisterEffect.h"

// The rumble constants come in three groups, one each for punch, stomp and growl. They go to
// AddRumble in the order power, duration, attack, sustain, delay, and the style is cast to
// EBRumbleStyle last.
static const int GIANT_NIMBREL_PUNCH_RUMBLE_STYLE = 0;
static const float GIANT_NIMBREL_PUNCH_RUMBLE_POWER = 1.0f;
static const float GIANT_NIMBREL_PUNCH_RUMBLE_DURATION = 0.25f;
static const float GIANT_NIMBREL_PUNCH_RUMBLE_ATTACK = 0.0f;
static const float GIANT_NIMBREL_PUNCH_RUMBLE_SUSTAIN = 100.0f;
static const float GIANT_NIMBREL_PUNCH_RUMBLE_DELAY = 0.0f;
static const int GIANT_NIMBREL_STOMP_RUMBLE_STYLE = 0;
static const float GIANT_NIMBREL_STOMP_RUMBLE_POWER = 1.0f;
static const float GIANT_NIMBREL_STOMP_RUMBLE_DURATION = 1.0f;
static const float GIANT_NIMBREL_STOMP_RUMBLE_ATTACK = 0.0f;
static const float GIANT_NIMBREL_STOMP_RUMBLE_SUSTAIN = 0.0f;
static const float GIANT_NIMBREL_STOMP_RUMBLE_DELAY = 0.0f;
static const int GIANT_NIMBREL_GROWL_RUMBLE_STYLE = 0;
static const float GIANT_NIMBREL_GROWL_RUMBLE_POWER = 1.0f;
static const float GIANT_NIMBREL_GROWL_RUMBLE_DURATION = 2.0f;
static const float GIANT_NIMBREL_GROWL_RUMBLE_ATTACK = -1.0f;
static const float GIANT_NIMBREL_GROWL_RUMBLE_SUSTAIN = 50.0f;
static const float GIANT_NIMBREL_GROWL_RUMBLE_DELAY = 0.0f;
static const float GIANT_NIMBREL_STOMP_SHOCKWAVE_Y_OFFSET = 20.0f;
static const float GIANTNIMBREL_SHOCKWAVE_EFFECT_LIFETIME = 0.75f;
static const float GIANTNIMBREL_SHOCKWAVE_EFFECT_FINAL_RADIUS = 2500.0f;
// Multiplied by the shockwave effect's current m_fScale to get the radius of the stomp's damage
// cylinder, so the damage spreads with the effect: a scale of 100 gives a radius of 1000.
static const float SHOCKWAVE_EFFECT_BASE_RADIUS = 10.0f;
static const float NIMBREL_PUNCH_IMPACT_OFFSET = 10.0f;
static const bool t_backwards = false;

// The punches' sphere, the growl's and stomp's cylinders and what the sweeps keep.
static const float kPunchRadius = 200.0f;
// With one collision kept per sweep, a punch sweep damages at most one prop a frame.
static const unsigned int kPunchMaxCollisions = 1, kPunchMaxPerBody = 8;
// The first value also sizes the hits array in SweepCylinder, so one growl or stomp sweep reaches
// at most 32 entries.
static const unsigned int kCylinderMaxCollisions = 32, kCylinderMaxPerBody = 1;
static const float kGrowlBaseRadius = 500.0f, kGrowlRadiusGrowth = 2500.0f;
static const float kShockwaveHeight = 20.0f;
// Damage here and for the laser is per sixtieth of a second, because it is multiplied by
// deltaT60ths at each hit. At 30 frames a second deltaT60ths is 2, so a prop takes 0.5 a frame and
// 15 a second at any frame rate.
static const float kAreaDamage = 0.25f;
static const float kLaserDamage = 3.0f;
// The laser's scorch strip height and the crowd's scare points.
static const float kScorchOffset = 50.0f;
static const float kSmallScareRadius = 200.0f, kSmallScareTime = 0.5f;
static const float kBigScareRadius = 1500.0f, kBigScareTime = 8.0f;
// Starts m_fLazerTimer, while the recharge fraction divides by m_fLazerRechargeTime. The two have
// to agree for that fraction to run from 0 to 1.
static const float kLaserRechargeSeconds = 10.0f;
static const float kBlend = 0.2f, kPunchBlendIn = 0.01f, kPunchBlendOut = 0.2f, kPunchStopBlend = 0.01f;
// The growl's camera wobble and sound.
static const float kGrowlWobbleAmplitude = 50.0f, kGrowlWobbleDuration = 3.0f, kGrowlWobblesPerSecond = 8.0f;
static const int kGrowlWobbleStyle = 3;
static const float kGrowlSoundMin = 300.0f, kGrowlSoundMax = 3000.0f;
// The stomp's screen wibble.
static const float kWibbleDuration = 20.0f, kWibbleIn = 0.0f, kWibbleOut = 20.0f;
static const unsigned int kWibbleFlags = 0x10000000u;
// The laser's HUD overlay pulse.
static const float kOverlayPulseTime = 1.0f;

// Takes the address of the entry in the global CRC table, not its value, so the static combo table
// below reads each CRC when a punch is swept and not when the table is built.
#define BONE(id) (&g_globalData.m_xStringCRCs.m_aunCRCs[ESTRINGCRC_BONE_##id])

// Indexed by m_unComboStage, so its three rows must match the "> 2" tests in UpdateCombo. Damage
// rises from 1 to 3 per sixtieth of a second, and only the third move has a second pair of bones
// to sweep.
const CHitComboData CMainCharacterStateGiantNimbrel::m_axHitComboInfo[3] = {
    {EPSEOVERLAY_ANIM_ID_HITCOMBO_ATTACKA, EPSEOVERLAY_ANIM_ID_HITCOMBO_RUNATTACKA, BONE(RELBOW), BONE(RFINGER1), nullptr,
     nullptr, 1.0f, {0, 0, 0}},
    {EPSEOVERLAY_ANIM_ID_HITCOMBO_ATTACKB, EPSEOVERLAY_ANIM_ID_HITCOMBO_RUNATTACKB, BONE(LELBOW), BONE(LFINGER1), nullptr,
     nullptr, 2.0f, {0, 0, 0}},
    {EPSEOVERLAY_ANIM_ID_HITCOMBO_ATTACKC, EPSEOVERLAY_ANIM_ID_HITCOMBO_RUNATTACKC, BONE(RELBOW), BONE(RFINGER1), BONE(RELBOW),
     BONE(LFINGER1), 3.0f, {0, 0, 0}},
};

// Returns 0 when the character has no animation system. UpdateCombo takes a 0 as a punch that
// could not start and ends the combo; the other attacks ignore the result.
static int StartOverlay(CPropMainCharacter* c, int id, float in, float out) {
  CPropCharacterAnimSystem* anims = CMainCharacterStateGiantNimbrel::Anims(c);
  return anims ? anims->OverlaySingleAnim(id, in, out, 0) : 0;
}



// True for the class itself and for classes that descend from it; a null node or a node without a
// class is false.
static bool OfClass(const CFWorldNode* node, EFEntityClassId id) {
  const CFEntityClass* ec = node ? node->entityClass : nullptr;
  return ec && (ec->classEnum == id || ec->HasParentClass(id));
}

// Fills the output with the character's own position first, so callers still get a usable point
// when there is no actor resource to ask. Without a character or transform that point is the world
// origin.
void CMainCharacterStateGiantNimbrel::BonePosition(unsigned int i_unBoneCRC, float* o_vPosition) {
  CPropMainCharacter* c = m_pxCharacter;
  const float* at = c && c->transform ? c->transform->position : nullptr;
  for (int k = 0; k < 4; ++k) o_vPosition[k] = at ? at[k] : (k == 3 ? 1.0f : 0.0f);
  if (c && c->actorResource) c->actorResource->GetNodeInfo(i_unBoneCRC, o_vPosition, nullptr, nullptr);
  o_vPosition[3] = 1.0f;
}

// --- Laser -----------------------------------------------------------------------------------------

void CMainCharacterStateGiantNimbrel::EnableLaser(int boEnable) {
  // This flag alone decides whether UpdateLazer fires the beam. It is separate from boUseLazer, so
  // the laser animation can play for a while before the beam starts or after it stops.
  m_unAttackFlags.boLaserActive = boEnable ? 1 : 0;
  CPropMainCharacter* c = m_pxCharacter;
  if (boEnable) {
    float eye[4];
    BonePosition(g_globalData.m_xStringCRCs[ESTRINGCRC_BONE_PUPIL], eye);
    if (c) c->PlayLaserSFX(1, eye);
    if (m_pxFxLazer) m_pxFxLazer->SwitchOn();
    // Makes the first scorch point of a new burst pass 1 as the last argument of AddScorchPoint,
    // as FireLaser passes the inverse of this field.
    m_boScorchWasOn = 0;
  } else {
    if (c) c->PlayLaserSFX(0, nullptr);
    if (m_pxFxLazer) m_pxFxLazer->SwitchOff();
  }
}

// Handles one phase per call, each ending in a return: start the overlay, notice that it has
// ended, recharge, or fire. The order matters, since the end of the overlay has to set the timer
// before the recharge phase can count it down.
void CMainCharacterStateGiantNimbrel::UpdateLazer(unsigned int i_unLazerAnim) {
  CPropMainCharacter* c = m_pxCharacter;
  UNimbrelAttackFlags& f = m_unAttackFlags;
  // With no laser effect the attack is dropped at once and allowed again, so nothing waits for a
  // recharge. FireLaser uses m_pxFxLazer without a check and relies on this return.
  if (!m_pxFxLazer) {
    f.boUseLazer = 0;
    f.boCanUseLazerEye = 1;
    return;
  }
  // Returns before the overlay test below, so the new animation is first checked on the next call.
  if (f.boInitLazerMode) {
    f.boInitLazerMode = 0;
    m_unLazerAnim = i_unLazerAnim;
    StartOverlay(c, (int)i_unLazerAnim, kBlend, kBlend);
    return;
  }
  // Tests both laser overlays and not just m_unLazerAnim, so a change between the idle and moving
  // versions does not end the attack. It ends only when neither is playing.
  if (f.boUseLazer && !CMainCharacterStateGiantNimbrel::OverlayActive(c, EPSEOVERLAY_ANIM_ID_IDLELAZER) && !CMainCharacterStateGiantNimbrel::OverlayActive(c, EPSEOVERLAY_ANIM_ID_MOVELAZER)) {
    f.boUseLazer = f.boLaserActive = 0;
    m_fLazerTimer = kLaserRechargeSeconds;
    m_pxFxLazer->SwitchOff();
    return;
  }
  if (m_fLazerTimer > 0.0f) {
    // The clamp makes the timer land on exactly 0, which the equality test below needs. With 0.01
    // left and a step of 0.03 the result is 0 and not -0.02. The next call then skips this block,
    // so the eye is re-enabled and the overlay pulsed once per recharge.
    m_fLazerTimer = fmaxf(m_fLazerTimer - CFSystem::deltaTSeconds, 0.0f);
    if (m_fLazerTimer == 0.0f) {
      f.boCanUseLazerEye = 1;
      if (m_pxLaserAdditiveOverlay) m_pxLaserAdditiveOverlay->AlterAlpha(0, 127, kOverlayPulseTime, 0.0f, 2, 2);
    }
    // Rises as the timer falls: with a recharge time of 10, a timer of 10 gives 0 and a timer of
    // 2.5 gives 0.75.
    m_fLazerRecharge = 1.0f - m_fLazerTimer / m_fLazerRechargeTime;
    return;
  }
  CPropCharacterAnimSystem* anims = CMainCharacterStateGiantNimbrel::Anims(c);
  // While the laser is in use the same value runs the other way, falling as the animation
  // advances. Without an animation system it stays at 1.
  m_fLazerRecharge = 1.0f - (anims ? anims->GetOverlayAnimFrame((int)m_unLazerAnim, 1) : 0.0f);
  if (f.boLaserActive) FireLaser();
}

// Traces and draws one frame of the beam, applies its damage, and feeds the scorch strip and the
// crowd's scare points. It runs every frame the beam is on, so the damage is scaled by frame time.
void CMainCharacterStateGiantNimbrel::FireLaser() {
  CPropMainCharacter* c = m_pxCharacter;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!c || !c->actorResource || !c->transform || !level) return;
  const unsigned int pupil = g_globalData.m_xStringCRCs[ESTRINGCRC_BONE_PUPIL];
  float start[4], orientation[4];
  // Unlike BonePosition this gives up when the node is not found, because the beam needs the eye's
  // orientation as well as its position.
  if (!c->actorResource->GetNodeInfo(pupil, start, nullptr, orientation)) return;
  float direction[4];
  Forward(orientation, direction);
  direction[3] = 0.0f;
  // A unit vector is needed so that the offset and length below are true distances.
  bmVanillaVectorNorm(direction, direction);
  float* s = m_vaBeamPositions[0];
  float* e = m_vaBeamPositions[1];
  // The beam starts in front of the eye, but its far end is measured from the character's
  // position.
  for (int k = 0; k < 3; ++k) {
    s[k] = start[k] + direction[k] * m_fLazerDistanceOffset;
    e[k] = c->transform->position[k] + direction[k] * m_fLazerLength;
  }
  // Dropping the vertical part shortens the reach when the eye looks up or down. With a length of
  // 1000 and a direction that is 0.6 horizontal and 0.8 down, the end lies 600 from the character
  // horizontally, at the height of the start.
  e[1] = s[1];  // the beam is level
  s[3] = e[3] = 1.0f;
  // The trace takes a start and a displacement, not two end points. The same vector later gives
  // the hit its force.
  float along[4] = {e[0] - s[0], e[1] - s[1], e[2] - s[2], 0.0f};
  CSweptVolumeCollisioninfo hit;
  memset(&hit, 0, sizeof hit);
  CFleeingCrowdManager* crowd = dynamic_cast<CFleeingCrowdManager*>(level->m_pxFleeingCrowdManager);
  int scorched = 0;
  const unsigned int groups = (unsigned int)c->collisionGroups;
  if (level->TraceRayIntoWorld(s, along, &hit, 1, c->Body(), 0, 0, groups)) {
    float* impact = hit.xCollisionInfo.impact;
    m_pxFxLazer->SetTarget(s, impact, c->room);
    m_pxFxLazer->m_boDrawContactSprite = 1;
    CPropBase* prop = hit.pxSimObject;
    if (const CECPropBase* info = prop ? prop->PropInfo() : nullptr)
      if (info->useBigLaserImpact) m_pxFxLazer->UseBigImpact(1);
    float force[4] = {along[0], along[1], along[2], 1.0f};
    // The result tells whether the prop took the hit. That chooses between a scorch mark with a
    // small scare and no mark with a large scare.
    const int taken = prop ? prop->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, c, force, impact, kLaserDamage * CFSystem::deltaT60ths) : 0;
    // Geometry without a prop burns like a prop that does not take the hit.
    if (!taken) {
      if (m_pxFxScorch) m_pxFxScorch->AddScorchPoint(impact, hit.xCollisionInfo.normal, s, kScorchOffset, !m_boScorchWasOn);
      scorched = 1;
      if (crowd) crowd->AddScarePoint(impact, kSmallScareRadius, kSmallScareTime);
    } else if (crowd) {
      // A hit that was taken frightens the crowd within 1500 for 8, against 200 for 0.5 from a
      // beam that only burns or misses.
      crowd->AddScarePoint(impact, kBigScareRadius, kBigScareTime);
    }
  } else {
    // Nothing was hit, so the beam is drawn to its full length without a contact sprite. scorched
    // stays 0, so the next burn starts as a new strip.
    m_pxFxLazer->SetTarget(s, e, c->room);
    m_pxFxLazer->m_boDrawContactSprite = 0;
    m_pxFxLazer->UseBigImpact(0);
    if (crowd) crowd->AddScarePoint(e, kSmallScareRadius, kSmallScareTime);
  }
  m_boScorchWasOn = scorched;
}

// --- Combo -----------------------------------------------------------------------------------------

void CMainCharacterStateGiantNimbrel::HitComboCheck(int i_boCheck) {
  UNimbrelAttackFlags& f = m_unAttackFlags;
  // Calls that arrive when no combo is running are ignored, so a late one cannot move the state
  // machine.
  if (f.boCanStartCombo) return;
  // A non-zero call opens the window for chaining and clears any earlier request; a zero call
  // closes it and makes the next UpdateCombo decide. boGoToNextMove therefore has to be set
  // between the two calls for the next punch to follow.
  f.boCheckForNextMove = i_boCheck ? 1 : 0;
  if (i_boCheck)
    f.boGoToNextMove = 0;
  else
    m_eComboMoveState = ENIMBRELCOMBOMOVESTATES_CHECKMOVECHANGE;
}

void CMainCharacterStateGiantNimbrel::StartComboDamage(int i_boStart) {
  // Opens or closes the part of a punch in which UpdateCombo sweeps for damage.
  if (!m_unAttackFlags.boCanStartCombo) m_unAttackFlags.boCanComboDamage = i_boStart ? 1 : 0;
}

void CMainCharacterStateGiantNimbrel::SetEarlyOutCombo() {
  // Takes effect in the UPDATEMOVE step, which then goes to FINISHING. SETUPMOVE clears the flag,
  // so a request never carries over into the next punch.
  if (!m_unAttackFlags.boCanStartCombo) m_unAttackFlags.boEarlyOutCombo = 1;
}

// Sweeps a sphere from one bone to the other and damages the prop it meets. Returns 1 only when a
// prop was hit; plain geometry and a miss both return 0 and leave o_vImpact unwritten.
int CMainCharacterStateGiantNimbrel::ComboSweep(unsigned int i_unStartBoneCRC, unsigned int i_unEndBoneCRC, float i_fDamage,
                                                float* o_vImpact) {
  CPropMainCharacter* c = m_pxCharacter;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return 0;
  float a[4], b[4];
  BonePosition(i_unStartBoneCRC, a);
  BonePosition(i_unEndBoneCRC, b);
  USweptVolumeData sphere;
  memset(&sphere, 0, sizeof sphere);
  for (int k = 0; k < 4; ++k) sphere.sphere.centre[k] = a[k];
  sphere.sphere.radius = kPunchRadius;
  // Serves as the sweep's displacement and then as the force of the hit, so props are struck along
  // the arm.
  float along[4] = {b[0] - a[0], b[1] - a[1], b[2] - a[2], 1.0f};
  CSweptVolumeCollisioninfo hit;
  memset(&hit, 0, sizeof hit);
  if (!g_pxPlayerVolumeQuery(EBBODY_SPHERE, &sphere, along, &hit, kPunchMaxCollisions, kPunchMaxPerBody, c->Body(), 0, 0,
                             (unsigned int)c->collisionGroups))
    return 0;
  CPropBase* prop = hit.pxSimObject;
  if (!prop) return 0;
  // The result is not used, so a prop that refuses the damage still counts as a contact for the
  // rumble and the impact effect.
  prop->Hit(EPSEHIT_TYPE_PLAYER_MELEE, c, along, hit.xCollisionInfo.impact, i_fDamage * CFSystem::deltaT60ths);
  if (o_vImpact)
    for (int k = 0; k < 4; ++k) o_vImpact[k] = hit.xCollisionInfo.impact[k];
  return 1;
}

// Takes one step of the state machine, then sweeps for damage. A punch goes from SETUPMOVE to
// UPDATEMOVE and stays there until it ends, is cut short, or HitComboCheck moves it to
// CHECKMOVECHANGE. That leads back to SETUPMOVE for the next punch or on to FINISHING, which
// reports the end through boCanStartCombo.
void CMainCharacterStateGiantNimbrel::UpdateCombo() {
  CPropMainCharacter* c = m_pxCharacter;
  UNimbrelAttackFlags& f = m_unAttackFlags;
  // Resets whatever an earlier combo left behind and falls through to the switch, so the first
  // punch starts in this same call.
  if (f.boInitComboMode) {
    f.boInitComboMode = 0;
    m_eComboMoveState = ENIMBRELCOMBOMOVESTATES_SETUPMOVE;
    m_unComboStage = 0;
  }
  switch (m_eComboMoveState) {
    case ENIMBRELCOMBOMOVESTATES_SETUPMOVE: {
      // Chaining on from the third punch makes the stage 3, which has no row in the table.
      if (m_unComboStage > 2) {
        m_eComboMoveState = ENIMBRELCOMBOMOVESTATES_FINISHING;
        break;
      }
      f.boEarlyOutCombo = f.boEarlyOut = f.boProcessEarlyOut = 0;
      if (m_unComboStage > 0) CMainCharacterStateGiantNimbrel::StopOverlay(c, m_eCurrentHitComboMove, kPunchStopBlend);
      const CHitComboData& move = m_axHitComboInfo[m_unComboStage];
      int overlay;
      // Stands still when breathing with no attempt to move, or when the last punch was a running
      // one and the stick is now released. For example, if the stick is let go during a running
      // first punch, the second uses the standing animation and clears boComboMoving.
      if ((m_eNimbrelState == ENIMBRELSTATES_BREATHE && !f.boComboTryingToMove) ||
          (f.boComboMoving && c->m_xControlData.nMagnitude == 0.0f)) {
        overlay = move.eStandingAnimSegmentID;
        f.boComboMoving = 0;
      } else {
        overlay = move.eRunningAnimSegmentID;
        f.boComboMoving = 1;
      }
      // Stored before the overlay starts, because the later steps use it to test and stop this
      // move.
      m_eCurrentHitComboMove = overlay;
      // Allows one rumble and one impact effect per punch, although the sweep may connect on many
      // frames.
      m_boDoneRumble = 0;
      // If the overlay cannot start, the combo is released at once; otherwise the next steps would
      // wait on an animation that never played.
      if (!StartOverlay(c, overlay, kPunchBlendIn, kPunchBlendOut)) {
        f.boCanStartCombo = 1;
        return;
      }
      m_eComboMoveState = ENIMBRELCOMBOMOVESTATES_UPDATEMOVE;
      break;
    }
    case ENIMBRELCOMBOMOVESTATES_UPDATEMOVE:
      // A punch that runs out without its chaining window being closed also ends the combo here.
      if (f.boEarlyOutCombo || !CMainCharacterStateGiantNimbrel::OverlayActive(c, m_eCurrentHitComboMove)) m_eComboMoveState = ENIMBRELCOMBOMOVESTATES_FINISHING;
      break;
    case ENIMBRELCOMBOMOVESTATES_CHECKMOVECHANGE:
      if (f.boGoToNextMove) {
        ++m_unComboStage;
        m_eComboMoveState = ENIMBRELCOMBOMOVESTATES_SETUPMOVE;
      } else {
        m_eComboMoveState = ENIMBRELCOMBOMOVESTATES_FINISHING;
      }
      break;
    case ENIMBRELCOMBOMOVESTATES_FINISHING:
      // An early out stops the overlay once, and boProcessEarlyOut keeps it from being stopped
      // again. Later calls take the other branch and wait for the overlay to go inactive, so a new
      // combo cannot start on the frame of the stop.
      if (f.boEarlyOut && !f.boProcessEarlyOut) {
        f.boProcessEarlyOut = 1;
        CMainCharacterStateGiantNimbrel::StopOverlay(c, m_eCurrentHitComboMove, kBlend);
      } else {
        f.boCanStartCombo = !CMainCharacterStateGiantNimbrel::OverlayActive(c, m_eCurrentHitComboMove);
      }
      break;
    default:
      break;
  }
  // The stage can be 3 while finishing, so this test also keeps the table index below in range.
  if (!f.boCanComboDamage || m_unComboStage > 2) return;
  const CHitComboData& move = m_axHitComboInfo[m_unComboStage];
  if (move.unCollisionBoneCRC && *move.unCollisionBoneCRC) {
    float impact[4];
    // The sweep comes first in the condition, so damage is still dealt on every frame after the
    // rumble has been done. Swapping the two would limit each punch to the frames up to its first
    // contact.
    if (ComboSweep(*move.unStartCollisionBoneCRC, *move.unCollisionBoneCRC, move.fDamage, impact) && !m_boDoneRumble) {
      c->AddRumble(GIANT_NIMBREL_PUNCH_RUMBLE_POWER, GIANT_NIMBREL_PUNCH_RUMBLE_DURATION, GIANT_NIMBREL_PUNCH_RUMBLE_ATTACK,
                   GIANT_NIMBREL_PUNCH_RUMBLE_SUSTAIN, GIANT_NIMBREL_PUNCH_RUMBLE_DELAY,
                   (EBRumbleStyle)GIANT_NIMBREL_PUNCH_RUMBLE_STYLE);
      m_boDoneRumble = 1;
      const CECMainCharacter* info = c->MainCharacterInfo();
      CFWorldNode* fx = info ? info->punchImpactEffect.Node() : nullptr;
      // An effect that is still playing is left alone and not restarted.
      if (fx && !fx->nodeFlags.enabled && c->transform) {
        // Pushes the effect away from the character on the horizontal plane. An impact 400 away in
        // x and 300 in z gives the direction (0.8, 0.6), so the effect moves by 8 and 6 while its
        // height stays the same.
        float u[4] = {impact[0] - c->transform->position[0], 0.0f, impact[2] - c->transform->position[2], 0.0f};
        bmVanillaVectorNorm(u, u);
        float at[4] = {impact[0] + u[0] * NIMBREL_PUNCH_IMPACT_OFFSET, impact[1], impact[2] + u[2] * NIMBREL_PUNCH_IMPACT_OFFSET,
                       1.0f};
        float q[4];
        for (int k = 0; k < 4; ++k) q[k] = c->transform->orientation[k];
        if (t_backwards) {
          const float turn[4] = {0.0f, 1.0f, 0.0f, 0.0f};  // pi about +Y
          bmVanillaQuatMultiply(q, c->transform->orientation, turn);
        }
        UtilSwitchOnEffectRecursive(fx, at, q, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
      }
    }
  }
  // The second pair of bones deals damage only. Passing null for the impact point leaves the
  // rumble and effect to the first pair.
  if (move.unCollisionBoneOptionalCRC && *move.unCollisionBoneOptionalCRC)
    ComboSweep(*move.unStartCollisionBoneOptionalCRC, *move.unCollisionBoneOptionalCRC, move.fDamage, nullptr);
}

// --- Growl and stomp -------------------------------------------------------------------------------

void CMainCharacterStateGiantNimbrel::SweepCylinder(const float* i_vBase, const float* i_vAxis, float i_fRadius,
                                                    float i_fHeight, int i_boGrowl) {
  // Damages the props found in an upright area by querying a cylinder that does not move. Both
  // area attacks call this on every frame they last, so a prop that stays inside keeps taking
  // damage.
  CPropMainCharacter* c = m_pxCharacter;
  USweptVolumeData volume;
  memset(&volume, 0, sizeof volume);
  for (int k = 0; k < 4; ++k) volume.cylinder.base[k] = i_vBase[k], volume.cylinder.orientation[k] = i_vAxis[k];
  volume.cylinder.radius = i_fRadius;
  volume.cylinder.height = i_fHeight;
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CSweptVolumeCollisioninfo hits[kCylinderMaxCollisions];
  memset(hits, 0, sizeof hits);
  const unsigned int n = g_pxPlayerVolumeQuery(EBBODY_CYLINDER, &volume, still, hits, kCylinderMaxCollisions,
                                               kCylinderMaxPerBody, c->Body(), 0, 0, (unsigned int)c->collisionGroups);
  // Bounded by the array size as well as by the returned count, so a larger count cannot read past
  // the array.
  for (unsigned int i = 0; i < n && i < kCylinderMaxCollisions; ++i) {
    CPropBase* prop = hits[i].pxSimObject;
    if (!prop) continue;
    float* impact = hits[i].xCollisionInfo.impact;
    // Points from the centre of the attack to the contact, so props are pushed outwards. It is not
    // normalised and grows with distance.
    float force[4] = {impact[0] - i_vBase[0], impact[1] - i_vBase[1], impact[2] - i_vBase[2], 1.0f};
    EPSEHitType type = EPSEHIT_TYPE_PLAYER_STOMP;
    // A growl reaches the charger class as its own hit type and other props as a projectile hit; a
    // stomp uses one type for all.
    if (i_boGrowl) type = OfClass(prop, EFENTITYCLASSID_HIT_CHARGER) ? EPSEHIT_TYPE_PLAYER_GROWL : EPSEHIT_TYPE_PLAYER_PROJECTILE;
    prop->Hit(type, c, force, impact, kAreaDamage * CFSystem::deltaT60ths);
  }
}

void CMainCharacterStateGiantNimbrel::UpdateGrowl(unsigned int i_unGrowlAnim) {
  CPropMainCharacter* c = m_pxCharacter;
  // Levels give the giant both effects; without the shockwave a growl never finishes.
  if (!m_pxFxShockwave || !c->transform) return;
  UNimbrelAttackFlags& f = m_unAttackFlags;
  CFWorldNode* twister = m_pxFxTwister;
  // The first call starts the animation, the camera wobble and the twister. The rumble and the
  // roar depend on there being a twister.
  if (f.boInitGrowlMode) {
    m_eCurrentGrowlAnim = (int)i_unGrowlAnim;
    StartOverlay(c, m_eCurrentGrowlAnim, kBlend, kBlend);
    f.boInitGrowlMode = 0;
    m_fGrowlRadius = kGrowlBaseRadius;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && level->cameraContext)
      level->cameraContext->Wobble(kGrowlWobbleAmplitude, kGrowlWobbleDuration, kGrowlWobbleStyle, kGrowlWobblesPerSecond);
    if (twister) {
      UtilSwitchOnEffectRecursive(twister, c->transform->position, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
      c->AddRumble(GIANT_NIMBREL_GROWL_RUMBLE_POWER, GIANT_NIMBREL_GROWL_RUMBLE_DURATION, GIANT_NIMBREL_GROWL_RUMBLE_ATTACK,
                   GIANT_NIMBREL_GROWL_RUMBLE_SUSTAIN, GIANT_NIMBREL_GROWL_RUMBLE_DELAY,
                   (EBRumbleStyle)GIANT_NIMBREL_GROWL_RUMBLE_STYLE);
      if (level && level->m_pxSFXManager)
        level->m_pxSFXManager->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_GIANTNIMBREL_ROAR], 255, nullptr, 0,
                                         kGrowlSoundMin, kGrowlSoundMax);
    }
  } else {
    // The growl is over only when both the animation and the twister have ended, whichever takes
    // longer.
    f.boCanGrowl = !CMainCharacterStateGiantNimbrel::OverlayActive(c, m_eCurrentGrowlAnim) && !(twister && twister->nodeFlags.enabled);
  }
  // Without a twister no damage sweep runs: its enabled flag is what keeps the sweep going.
  if (f.boCanGrowl || !twister || !twister->nodeFlags.enabled) return;
  const CECTwisterEffect* info = dynamic_cast<const CECTwisterEffect*>(twister->entityClass);
  const float* scale = twister->transform ? twister->transform->scale : nullptr;
  // The damage area follows the twister's own scale. A vertical scale of 2 with an actualHeight of
  // 300 gives a height of 600; if the class is not a twister effect the height is 0.
  const float radius = scale ? scale[0] : m_fGrowlRadius;
  const float height = (scale ? scale[1] : 1.0f) * (info ? info->actualHeight : 0.0f);
  CPropCharacterAnimSystem* anims = CMainCharacterStateGiantNimbrel::Anims(c);
  // Set after radius was read, so this fallback is used one call later and the first sweep has the
  // base radius of 500. Halfway through the animation it is 500 + 2500 * 0.5 = 1750.
  m_fGrowlRadius = kGrowlBaseRadius + kGrowlRadiusGrowth * (anims ? anims->GetOverlayAnimFrame(m_eCurrentGrowlAnim, 1) : 0.0f);
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  SweepCylinder(c->transform->position, identity, radius, height, 1);
}

// Runs the stomp's animation and its shockwave side by side. The shockwave begins when
// EnableShockwave raises boStompShockWave, not when the animation starts.
void CMainCharacterStateGiantNimbrel::UpdateStomp() {
  CPropMainCharacter* c = m_pxCharacter;
  UNimbrelAttackFlags& f = m_unAttackFlags;
  if (f.boInitStompMode) {
    StartOverlay(c, EPSEOVERLAY_ANIM_ID_STOMP, kBlend, kBlend);
    f.boInitStompMode = 0;
  } else {
    // Waits for the shockwave as well as the animation. The flag is cleared at the end of this
    // method, so the stomp is released on the call after the wave finishes at the earliest.
    f.boCanStomp = !CMainCharacterStateGiantNimbrel::OverlayActive(c, EPSEOVERLAY_ANIM_ID_STOMP) && !f.boStompShockWave;
  }
  if (!f.boStompShockWave || !m_pxFxShockwave) return;
  float foot[4];
  // Read again on each call, so the damage is centred on where the foot is now, while the visible
  // wave stays where it was started.
  BonePosition(bkStringCRC("rfoot", 0), foot);
  const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  SweepCylinder(foot, up, m_pxFxShockwave->m_fScale * SHOCKWAVE_EFFECT_BASE_RADIUS, kShockwaveHeight, 0);
  // The effect's own end stops the damage sweeps.
  f.boStompShockWave = !m_pxFxShockwave->Flag(FEFFECTFLAG_FINISHED);
}

void CMainCharacterStateGiantNimbrel::EnableShockwave() {
  CPropMainCharacter* c = m_pxCharacter;
  if (!c) return;
  float at[4];
  BonePosition(g_globalData.m_xStringCRCs[ESTRINGCRC_BONE_RKNEE], at);
  // The wave takes its horizontal place from the knee but its height from the character, so a
  // raised knee does not lift it off the ground.
  if (c->transform) at[1] = c->transform->position[1] + GIANT_NIMBREL_STOMP_SHOCKWAVE_Y_OFFSET;
  m_unAttackFlags.boStompShockWave = 1;
  if (m_pxFxShockwave) {
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    m_pxFxShockwave->Start(at, up, GIANTNIMBREL_SHOCKWAVE_EFFECT_LIFETIME, GIANTNIMBREL_SHOCKWAVE_EFFECT_FINAL_RADIUS);
    c->AddRumble(GIANT_NIMBREL_STOMP_RUMBLE_POWER, GIANT_NIMBREL_STOMP_RUMBLE_DURATION, GIANT_NIMBREL_STOMP_RUMBLE_ATTACK,
                 GIANT_NIMBREL_STOMP_RUMBLE_SUSTAIN, GIANT_NIMBREL_STOMP_RUMBLE_DELAY,
                 (EBRumbleStyle)GIANT_NIMBREL_STOMP_RUMBLE_STYLE);
  }
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  // The screen wibble does not depend on the shockwave effect, unlike the rumble above.
  if (resident && resident->m_pxWibbleEffect)
    resident->m_pxWibbleEffect->StartWibble(kWibbleDuration, kWibbleIn, kWibbleOut, &m_xWibbleData, kWibbleFlags);
}
