// The giant robot's state: life, input, gaits, boost, collisions, hazard hits and the long fall. The
// attacks are in CMainCharacterStateGiantNimbrelAttacks.cpp.
#include "CMainCharacterStateGiantNimbrel.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "Effects/CFxScorch.h"
#include "Effects/FxLazer.h"
#include "Effects/CFxShockwave.h"
#include "Effects/Graphics.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CPropReactiveObject.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_ReactiveObject.h"

// The controller channels of the attacks.
static const int kPunchChannel = 4, kStompChannel = 5, kLaserChannel = 6, kGrowlChannel = 7;
// Seconds and drive of a speed boost.
static const float kBoostTime = 5.0f;
// Velocity scales of the gaits, in units per sixtieth at full scale.
static const float kWalkSpeed = 14.895833f, kJogSpeed = 46.666668f, kRunSpeed = 54.5f;
// The jog's animation and speed scale from its threshold up to full drive.
static const float kJogBaseScale = 0.75f, kJogScaleRange = 0.25f;
// Above this facing-to-stick dot the drive builds.
static const float kDriveBuildDot = 0.5f;
static const float kDegreesToRadians = 0.0174533f;
// Turning slows with the drive by this share.
static const float kTurnSlowdown = 0.8f;
// A growl cuts the drive to at most this.
static const float kGrowlDrive = 0.25f;
// The collision tests: beyond 60 degrees of the facing nothing happens; a side-on touch slows.
static const float kCollisionAngle = 1.0472f, kGlancingDot = -0.5f, kStunShare = 0.5f;
// These are damages to whatever the giant runs into, not to the giant. HandleCollision picks one
// and NimbrelCollisionCallback passes it to the other prop's Hit.
static const float kNoDamage = 0.0f, kGlancingDamage = 0.25f, kPropDamage = 1.0f, kStunDamage = 25.0f;
static const float kStunWobbleAmplitude = 20.0f, kStunWobbleDuration = 1.5f, kStunWobblesPerSecond = 4.0f;
static const int kStunWobbleStyle = 3;
static const float kStunBlend = 0.01f;
// The electric shock's sound.
static const unsigned char kShockVolume = 255;
static const float kShockMinRange = 20000.0f, kShockMaxRange = 50000.0f;
static const float kLongFallSeconds = 6.0f;
// The bonus-item selection that gives the giant its other laser and scorch.
static const int kGiantBonusItem = 5;
// The laser's HUD overlay pulse.
static const unsigned char kOverlayAlphaLow = 0, kOverlayAlphaHigh = 127;
static const float kOverlayPulseTime = 1.0f, kOverlayFadeTime = 1.0f;
static const char kOverlayPulseStyle = 2, kOverlayPulseLoop = 2;
static const float kStopBlend = 0.2f;

// The cast is unchecked, so the state system passed in must really be a CMainCharacterStateSystem.
// LongFallDropout needs it to reach m_nPassingData.
static CMainCharacterStateSystem* System(Util_CStateSystem* s) { return static_cast<CMainCharacterStateSystem*>(s); }

/// The prop owning the body, or null.
static CPropBase* PropOf(_TBBody* body) {
  if (!body || !body->feSimulationObjectNode) return nullptr;
  // The checked cast gives null for a body whose node is not a prop, so callers can treat plain
  // scenery and a body without a node alike.
  return dynamic_cast<CPropBase*>(static_cast<CFWorldNode*>(body->feSimulationObjectNode));
}

// Rotates the character's own forward axis, 0, 0, -1, by the orientation. A null orientation gives
// that axis unrotated. The w is set again at the end so that it is 1 whatever the rotation leaves
// there.
void CMainCharacterStateGiantNimbrel::Forward(const float* q, float* o_v) {
  o_v[0] = 0.0f, o_v[1] = 0.0f, o_v[2] = -1.0f, o_v[3] = 1.0f;
  if (q) bmVanillaQuatRotateVector(q, o_v);
  o_v[3] = 1.0f;
}

// True for the class itself and for classes derived from it. A null prop, or one without an entity
// class, matches nothing.
static bool OfClass(const CPropBase* prop, EFEntityClassId id) {
  const CFEntityClass* ec = prop ? prop->entityClass : nullptr;
  return ec && (ec->classEnum == id || ec->HasParentClass(id));
}

static int Pressed(CPropMainCharacter* c, int channel) {
  const _TBIInputChannel* ch = c->InputChannel(channel);
  return ch && ch->edge == 2;
}

CPropCharacterAnimSystem* CMainCharacterStateGiantNimbrel::Anims(CPropMainCharacter* c) {
  return c ? c->m_pxCharacterAnimSystem : nullptr;
}

void CMainCharacterStateGiantNimbrel::StopOverlay(CPropMainCharacter* c, int id, float blend) {
  if (CPropCharacterAnimSystem* anims = Anims(c)) anims->StopOverlayAnim(id, blend);
}

bool CMainCharacterStateGiantNimbrel::OverlayActive(CPropMainCharacter* c, int id) {
  CPropCharacterAnimSystem* anims = Anims(c);
  // The range test must stay ahead of the array read: an id outside the table then counts as not
  // playing.
  return anims && id >= 0 && id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY && anims->m_boaOverlayActive[id];
}

// The drive tunings are held in thousandths and divided by 1000 where they are used: walking
// starts above a drive of 0.06, jogging above 0.65, and the stick alone sets up to 0.25. The turn
// speed is in degrees and the laser's recharge time in seconds.
CMainCharacterStateGiantNimbrel::CMainCharacterStateGiantNimbrel()
    : m_pxCharacter(nullptr),
      m_pxFxLazer(nullptr),
      m_pxFxScorch(nullptr),
      m_pxFxShockwave(nullptr),
      m_pxFxTwister(nullptr),
      m_fMovementAmount(0.0f),
      m_fSpeedBoostTimer(0.0f),
      m_fStunTimer(0.0f),
      m_eNimbrelState(ENIMBRELSTATES_NOOF),
      m_eCurrentGrowlAnim(EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES),
      m_eCurrentHitComboMove(EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES),
      m_boDoneRumble(0),
      m_eComboMoveState(ENIMBRELCOMBOMOVESTATES_NOOF),
      m_unLazerAnim(EPSEOVERLAY_ANIM_ID_IDLELAZER),
      m_unInfoTextCRC(0),
      m_boRechargeBoost(0),
      m_boShowBoostText(0),
      m_boSpeedBoost(0),
      m_boResetData(0),
      m_boDontResetLazer(0),
      m_boStateActive(0),
      m_fLazerTimer(0.0f),
      m_fLazerRecharge(0.0f),
      m_pxLaserAdditiveOverlay(nullptr),
      m_fGrowlCounter(0.0f),
      m_fTurnSpeed(5.0f),
      m_fAccelerationSpeed(25.0f),
      m_fSpeedDecrement(800.0f),
      m_fMinAccelerationSpeed(60.0f),
      m_fRunThreshold(650.0f),
      m_fControllerThreshold(250.0f),
      m_fStunTimerSeconds(2.0f),
      m_fGrowlRadius(500.0f),
      m_fLazerDistanceOffset(150.0f),
      m_fLazerLength(6000.0f),
      m_fLazerRechargeTime(10.0f),
      m_boScorchWasOn(0),
      m_unComboStage(0),
      m_fFallingTime(0.0f) {
  // With every "can" flag clear, Input returns before it reads the stick or the attacks. GainFocus
  // sets the flags that make the state usable.
  m_unAttackFlags.unAllFlags = 0;
  for (float* v : {m_vAcceleration, m_vaBeamPositions[0], m_vaBeamPositions[1]}) v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
}

void CMainCharacterStateGiantNimbrel::InitColCallback() {
  if (m_stateSystem && MainCharacter()) MainCharacter()->SetCollisionCallback(NimbrelCollisionCallback);
}

// Puts the state into a known standing pose: caches the character the other methods work on, picks
// the effects, clears motion and boost, and either carries the laser's recharge over from an
// interruption or makes the laser ready.
void CMainCharacterStateGiantNimbrel::GainFocus() {
  CMainCharacterState::GainFocus();
  m_pxCharacter = MainCharacter();
  CPropMainCharacter* c = m_pxCharacter;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // The overlay is looked up once and kept. While it has not been found, each later focus tries
  // again, and the pulse is started only on the focus that finds it.
  if (!m_pxLaserAdditiveOverlay && level && level->currentSector) {
    m_pxLaserAdditiveOverlay = dynamic_cast<CFWorldNodeTextureOverlay*>(level->currentSector->FindNode("Nimbrel Laser Additive"));
    if (m_pxLaserAdditiveOverlay)
      m_pxLaserAdditiveOverlay->AlterAlpha(kOverlayAlphaLow, kOverlayAlphaHigh, kOverlayPulseTime, 0.0f, kOverlayPulseStyle,
                                           kOverlayPulseLoop);
  }
  if (c) {
    InitColCallback();
    const CECMainCharacter* info = c->MainCharacterInfo();
    const CGameProgress* progress = g_globalData.m_pxGameProgress;
    // The bonus selection swaps the laser and the scorch together. The scorch that was not picked
    // is also fetched, so that it can be switched off below if an earlier selection left it on.
    const bool other = progress && progress->m_axBonusItemSelections[kGiantBonusItem].boEffectSelected;
    CFxScorch* otherScorch = nullptr;
    if (info) {
      m_pxFxLazer = dynamic_cast<CFxLazer*>((other ? info->giantNimbrelLazerEffectUn : info->giantNimbrelLazerEffect).Node());
      m_pxFxScorch = dynamic_cast<CFxScorch*>((other ? info->giantNimbrelScorchEffectUn : info->giantNimbrelScorchEffect).Node());
      otherScorch = dynamic_cast<CFxScorch*>((other ? info->giantNimbrelScorchEffect : info->giantNimbrelScorchEffectUn).Node());
      m_pxFxShockwave = dynamic_cast<CFxShockwave*>(info->giantNimbrelShockwaveEffect.Node());
      m_pxFxTwister = info->giantNimbrelTwisterEffect.Node();
    }
    if (m_pxFxLazer) m_pxFxLazer->SwitchOff();
    if (m_pxFxScorch) m_pxFxScorch->SwitchOn();
    // Both references may lead to the same node. Without the comparison the scorch just switched
    // on would be switched off again.
    if (otherScorch && otherScorch != m_pxFxScorch) otherScorch->SwitchOff();
    c->m_uCommonControlFlags |= COMMONCONTROL_boEnableMovement;
    m_vAcceleration[0] = m_vAcceleration[1] = m_vAcceleration[2] = 0.0f, m_vAcceleration[3] = 1.0f;
    if (c->movingTransform) {
      float* v = c->movingTransform->velocityPer60th;
      v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
    }
    c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
  }
  m_eNimbrelState = ENIMBRELSTATES_BREATHE;
  m_boRechargeBoost = m_boSpeedBoost = m_boResetData = 0;
  m_fMovementAmount = 0.0f;
  // The flags are copied before they are overwritten, because the laser's two bits may have to be
  // put back from the copy a few lines down.
  const UNimbrelAttackFlags old = m_unAttackFlags;
  m_unAttackFlags.unAllFlags = NIMBREL_ATTACKS_IDLE_NO_LASER;
  ResetBoost();
  // The laser carries over only when Hit asked for it and the timer still holds something.
  // Otherwise it starts ready, with a full meter, even if it was recharging when focus was lost.
  if (m_boDontResetLazer && m_fLazerTimer != 0.0f) {
    m_unAttackFlags.boCanUseLazerEye = old.boCanUseLazerEye;
    m_unAttackFlags.boUseLazer = old.boUseLazer;
  } else {
    m_unAttackFlags.boCanUseLazerEye = 1;
    m_fLazerTimer = 0.0f;
    m_fLazerRecharge = 1.0f;
  }
  m_boDontResetLazer = 0;
  CWibbleCoordData& across = m_xWibbleData.m_axCoordData[0];
  across.m_fFrequency = 0.0f, across.m_fUpdateSpeed = 1.2f, across.m_fAmplitude = 16.0f;
  CWibbleCoordData& down = m_xWibbleData.m_axCoordData[1];
  down.m_fFrequency = 2.0f, down.m_fUpdateSpeed = 2.0f, down.m_fAmplitude = 8.0f;
  m_xWibbleData.m_xColour.m_a = 64.0f;
  m_xWibbleData.m_fEdgeBlend = 0.0f;
  if (c) c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
  m_boStateActive = 1;
}

void CMainCharacterStateGiantNimbrel::LoseFocus() {
  CMainCharacterState::LoseFocus();
  // The giant's callback applies its collisions to this state's object without checking that the
  // state is active, so the common callback has to be back in place before another state runs the
  // character.
  if (m_pxCharacter) m_pxCharacter->SetCollisionCallback(CPropMainCharacter::CommonCollisionCallback);
  // This also turns a beam in progress into a recharge, so what a following GainFocus can carry
  // over is the timer and the cleared boCanUseLazerEye bit.
  ResetState();
  m_boStateActive = 0;
}

void CMainCharacterStateGiantNimbrel::PrepareForHoldState(unsigned int i_nIsHeld) {
  if (i_nIsHeld & 0x20000000u) ResetState();
}

// Only disabling acts here. Enabling needs no work, since ResetState has already left the attacks
// idle and Input takes the stick up again once the movement flag is set.
void CMainCharacterStateGiantNimbrel::EnableMovement(int i_boEnable) {
  if (!i_boEnable) ResetState();
}

// Uses the flags to find which overlay to stop, so they may be rewritten only at the end. It may
// be called with no character cached: the overlay calls and the effects are all guarded against
// null.
void CMainCharacterStateGiantNimbrel::ResetState() {
  CPropMainCharacter* c = m_pxCharacter;
  m_eNimbrelState = ENIMBRELSTATES_BREATHE;
  m_fMovementAmount = 0.0f;
  if (c) c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
  ResetBoost();
  for (int id : {EPSEOVERLAY_ANIM_ID_SPRINT_RUN, EPSEOVERLAY_ANIM_ID_JOG, EPSEOVERLAY_ANIM_ID_STUN_RUN}) StopOverlay(c, id, kStopBlend);
  StopOverlay(c, EPSEOVERLAY_ANIM_ID_CHARGE, 0.0f);
  UNimbrelAttackFlags& f = m_unAttackFlags;
  // A beam cut short becomes a recharge in proportion to what was used. With the ten-second
  // recharge, a meter at 0.25 gives a timer of 10 - 2.5 = 7.5. A full meter gives 0, which
  // GainFocus takes as nothing to carry over.
  if (!f.boCanUseLazerEye) {
    StopOverlay(c, (int)m_unLazerAnim, kStopBlend);
    if (c) c->PlayLaserSFX(0, nullptr);
    if (m_pxFxLazer) m_pxFxLazer->SwitchOff();
    if (m_pxFxScorch) m_pxFxScorch->SwitchOff();
    // The recharge restarts from where the draining meter stood.
    if (f.boUseLazer) m_fLazerTimer = m_fLazerRechargeTime - m_fLazerRechargeTime * m_fLazerRecharge;
  } else if (!f.boCanGrowl) {
    StopOverlay(c, m_eCurrentGrowlAnim, kStopBlend);
  } else if (!f.boCanStartCombo) {
    StopOverlay(c, m_eCurrentHitComboMove, kStopBlend);
  } else if (!f.boCanStomp) {
    StopOverlay(c, EPSEOVERLAY_ANIM_ID_STOMP, kStopBlend);
  }
  m_unInfoTextCRC = 0;
  // The idle constant has the laser's bit clear, so the bit is saved and restored around it. A
  // ready laser would otherwise be lost on each reset, while a spent one must stay spent so that
  // Update keeps calling UpdateLazer for it.
  const unsigned int laser = f.boCanUseLazerEye;
  f.unAllFlags = NIMBREL_ATTACKS_IDLE_NO_LASER;
  f.boCanUseLazerEye = laser;
}

void CMainCharacterStateGiantNimbrel::ApplyBoost() {
  // All four bits have to be set, hence the comparison with the whole mask and not with zero. A
  // laser that is merely recharging also refuses the boost, and the caller is not told.
  if ((m_unAttackFlags.unAllFlags & NIMBREL_ATTACKS_IDLE_MASK) != NIMBREL_ATTACKS_IDLE_MASK) return;
  m_fSpeedBoostTimer = kBoostTime;
  // Full drive skips the normal build-up, but UpdateGait still moves one gait per update: a
  // standing giant goes through walk and jog before it runs.
  m_fMovementAmount = 1.0f;
  m_boSpeedBoost = 1;
}

void CMainCharacterStateGiantNimbrel::UpdateBoost() {
  m_fSpeedBoostTimer -= CFSystem::deltaTSeconds;
  // Clamping first makes the exact comparison with zero work: 0.01 seconds left less a frame of
  // 0.016 becomes 0, and the boost ends on this update.
  if (m_fSpeedBoostTimer < 0.0f) m_fSpeedBoostTimer = 0.0f;
  if (m_fSpeedBoostTimer == 0.0f) ResetBoost();
}

void CMainCharacterStateGiantNimbrel::ResetBoost() {
  m_boSpeedBoost = 0;
  m_fSpeedBoostTimer = 0.0f;
}

// An amount of zero or less spends growls, never going below zero and costing nothing in god mode.
// A positive amount either replaces the stock or adds to it, capped at three: two in stock plus
// two gives three and still counts as accepted.
int CMainCharacterStateGiantNimbrel::AddGrowl(int i_nAmount, int i_boSetAmount) {
  static const float kMaxGrowls = 3.0f;
  if (i_nAmount <= 0) {
    if (m_fGrowlCounter > 0.0f && m_pxCharacter && !m_pxCharacter->m_bGodMode)
      m_fGrowlCounter = fmaxf(m_fGrowlCounter + (float)i_nAmount, 0.0f);
    return 1;
  }
  if (i_boSetAmount) {
    m_fGrowlCounter = fminf((float)i_nAmount, kMaxGrowls);
    return 1;
  }
  // The exact comparison holds because fminf stores the cap itself when the stock is full.
  if (m_fGrowlCounter == kMaxGrowls) return 0;
  m_fGrowlCounter = fminf(m_fGrowlCounter + (float)i_nAmount, kMaxGrowls);
  return 1;
}

void CMainCharacterStateGiantNimbrel::SetAllMoveAnimationsSpeed(float i_fSpeed) {
  if (CPropCharacterAnimSystem* anims = CMainCharacterStateGiantNimbrel::Anims(m_pxCharacter))
    for (int id : {EPSEOVERLAY_ANIM_ID_BREATHE, EPSEOVERLAY_ANIM_ID_WALK, EPSEOVERLAY_ANIM_ID_RUN, EPSEOVERLAY_ANIM_ID_JOG})
      anims->SetAnimationSpeed(id, i_fSpeed);
}

void CMainCharacterStateGiantNimbrel::UpdateVelocity(float& o_fVelocity, float i_fIncrement, float i_fBoundaryVal,
                                                     int i_boLockToBoundary, int i_boIncrease) {
  // The increment is per sixtieth of a second. The boundary is a ceiling when increasing and a
  // floor when decreasing: at one sixtieth per frame, a drive of 0.9 with a decrement of 0.8 goes
  // to 0.1, then to -0.7, which is pulled up to the floor of 0.
  const float step = i_fIncrement * CFSystem::deltaT60ths;
  o_fVelocity += i_boIncrease ? step : -step;
  if (!i_boLockToBoundary) return;
  if (i_boIncrease ? o_fVelocity > i_fBoundaryVal : o_fVelocity < i_fBoundaryVal) o_fVelocity = i_fBoundaryVal;
}

void CMainCharacterStateGiantNimbrel::UpdateLerpVelocity(float& o_fVelocity, float i_fIncrement, float i_fBoundaryVal,
                                                         float i_fSpeed, int i_boLockToBoundary, int i_boIncrease) {
  // Here i_fIncrement is the value blended towards, not a step, and i_fSpeed is the share of the
  // way covered per sixtieth. The boundary works as in UpdateVelocity.
  const float t = i_fSpeed * CFSystem::deltaT60ths;
  o_fVelocity = o_fVelocity * (1.0f - t) + i_fIncrement * t;
  if (!i_boLockToBoundary) return;
  if (i_boIncrease ? o_fVelocity > i_fBoundaryVal : o_fVelocity < i_fBoundaryVal) o_fVelocity = i_fBoundaryVal;
}

// Turns the stick into the drive, m_fMovementAmount, and presses into attack flags. Nothing is
// played or moved here: Update reads both and carries them out.
void CMainCharacterStateGiantNimbrel::Input() {
  CPropMainCharacter* c = m_pxCharacter;
  if (!c || !c->m_pxController) return;
  CMainCharacterState::Input();
  UNimbrelAttackFlags& f = m_unAttackFlags;
  if (!(c->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement)) {
    // The flag makes the reset happen once per locked stretch. It is cleared as soon as movement
    // is allowed, so the next lock resets again.
    if (!m_boResetData) {
      m_boResetData = 1;
      m_fMovementAmount = 0.0f;
      c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
      m_eNimbrelState = ENIMBRELSTATES_BREATHE;
      ResetBoost();
    }
    return;
  }
  m_boResetData = 0;
  // During a stomp or the stun stagger neither the stick nor the buttons count, so the drive stays
  // at the zero that the stomp or the collision gave it.
  if (!f.boCanStomp || OverlayActive(c, EPSEOVERLAY_ANIM_ID_STUN_RUN)) return;
  // The drive.
  float& drive = m_fMovementAmount;
  const float magnitude = c->m_xControlData.nMagnitude;
  const float threshold = m_fControllerThreshold / 1000.0f;
  const float decrement = m_fSpeedDecrement / 1000.0f;
  if (magnitude > 0.0f && m_fStunTimer == 0.0f) {
    const float* q = c->transform ? c->transform->orientation : nullptr;
    const float* s = c->m_xControlData.qOrientation;
    // The dot product of two unit quaternions is the cosine of half the angle between them, so the
    // limit of 0.5 stands for a turn of 120 degrees, not 60.
    const float d = q ? q[0] * s[0] + q[1] * s[1] + q[2] * s[2] + q[3] * s[3] : 0.0f;
    // Building needs at least half the stick threshold, 0.125. Below that the drive follows the
    // stick directly, so a full push gives 0.25 at once and a push of 0.4 gives 0.1, a walk that
    // does not build. Each sixtieth then adds a quarter of 0.025, so 0.25 reaches 1.0 in 120
    // sixtieths, about two seconds.
    if (drive >= 0.5f * threshold && d > kDriveBuildDot) {
      UpdateLerpVelocity(drive, drive + m_fAccelerationSpeed / 1000.0f, 1.0f, 0.25f, 1, 1);
    } else if (!m_boSpeedBoost) {
      if (drive >= threshold)
        UpdateVelocity(drive, decrement, 0.0f, 1, 0);
      else
        drive = threshold * magnitude;
    }
  } else if (!m_boSpeedBoost) {
    m_fStunTimer = fmaxf(m_fStunTimer - CFSystem::deltaTSeconds, 0.0f);
    UpdateVelocity(drive, decrement, 0.0f, 1, 0);
  }
  // The attacks are tried in the order laser, combo, growl, stomp, and each tests the flags the
  // earlier ones have just changed. Buttons pressed in the same frame therefore start only one of
  // them.
  const bool idle = (f.unAllFlags & NIMBREL_ATTACKS_IDLE_MASK) == NIMBREL_ATTACKS_IDLE_MASK;
  // The laser.
  if (idle && Pressed(c, kLaserChannel)) {
    // This bit stays clear through both beam and recharge, while boUseLazer marks the use of the
    // beam. The other attacks test only boUseLazer, so they can start during a recharge, but a
    // boost cannot.
    f.boCanUseLazerEye = 0;
    f.boInitLazerMode = f.boUseLazer = 1;
    if (m_pxLaserAdditiveOverlay) m_pxLaserAdditiveOverlay->AlterToAlpha(0, kOverlayFadeTime, 0);
  }
  // The combo.
  const bool comboRuns = !f.boCanStartCombo;
  if (!comboRuns && !f.boUseLazer && !m_boSpeedBoost && f.boCanGrowl && f.boCanStomp && Pressed(c, kPunchChannel)) {
    f.boCanStartCombo = 0;
    f.boInitComboMode = 1;
    f.boComboTryingToMove = f.boComboMoving = 0;
  } else if (f.boCheckForNextMove && comboRuns && !f.boGoToNextMove && Pressed(c, kPunchChannel)) {
    // A press during the combo counts only inside the window that boCheckForNextMove marks. It is
    // latched here, and more presses change nothing while the latch is set.
    f.boGoToNextMove = 1;
  } else if (f.boEarlyOutCombo && comboRuns && drive > 0.0f) {
    f.boEarlyOut = 1;
  }
  // Cleared on each pass of a running combo and raised again by Update while the stick is pushed
  // and the combo is not moving, so it follows the present stick and not an earlier push.
  if (!f.boCanStartCombo) f.boComboTryingToMove = 0;
  // The growl.
  if ((m_fGrowlCounter > 0.0f || c->m_bGodMode) && f.boCanGrowl && !m_boSpeedBoost && !f.boUseLazer && f.boCanStartCombo &&
      f.boCanStomp && Pressed(c, kGrowlChannel)) {
    // In god mode the stock is left alone, and the condition above lets the growl start even with
    // none.
    AddGrowl(-1, 0);
    f.boCanGrowl = 0;
    f.boInitGrowlMode = 1;
    if (drive > kGrowlDrive) drive = kGrowlDrive;
  }
  // The stomp.
  if (f.boCanStomp && !m_boSpeedBoost && !f.boUseLazer && f.boCanStartCombo && f.boCanGrowl && Pressed(c, kStompChannel)) {
    f.boCanStomp = 0;
    f.boInitStompMode = 1;
    drive = 0.0f;
  }
}

// Takes m_vAcceleration as a unit facing and scales it to units per sixtieth. The gait held on
// entry decides the overlays, animation speed and scale, so a change of gait takes effect on the
// next update, and at most one step is taken per call.
void CMainCharacterStateGiantNimbrel::UpdateGait(unsigned int* o_unLazerAnim, unsigned int* o_unGrowlAnim) {
  CPropMainCharacter* c = m_pxCharacter;
  const float drive = m_fMovementAmount;
  const float run = m_fRunThreshold / 1000.0f, walk = m_fMinAccelerationSpeed / 1000.0f;
  const bool standing = m_eNimbrelState == ENIMBRELSTATES_BREATHE;
  *o_unLazerAnim = standing ? EPSEOVERLAY_ANIM_ID_IDLELAZER : EPSEOVERLAY_ANIM_ID_MOVELAZER;
  *o_unGrowlAnim = standing ? EPSEOVERLAY_ANIM_ID_HITCOMBO_ATTACKC : EPSEOVERLAY_ANIM_ID_RUN_GROWL;
  float* a = m_vAcceleration;
  auto scale = [a](float s) { a[0] *= s, a[1] *= s, a[2] *= s, a[3] = 1.0f; };
  switch (m_eNimbrelState) {
    case ENIMBRELSTATES_BREATHE:
      SetAllMoveAnimationsSpeed(1.0f);
      if (drive > walk) {
        m_eNimbrelState = ENIMBRELSTATES_WALK;
        c->m_eMoveState = EPROPCHARACTERMOVESTATE_WALKING;
        m_boShowBoostText = 1;
      } else {
        a[0] = a[1] = a[2] = 0.0f, a[3] = 1.0f;
        m_boShowBoostText = 0;
      }
      break;
    case ENIMBRELSTATES_WALK:
      if (drive < walk) {
        m_eNimbrelState = ENIMBRELSTATES_BREATHE;
        c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
        m_fMovementAmount = 0.0f;
      } else if (drive > run) {
        m_eNimbrelState = ENIMBRELSTATES_JOG;
        c->m_eMoveState = EPROPCHARACTERMOVESTATE_RUNNING;
        m_boShowBoostText = 0;
      }
      SetAllMoveAnimationsSpeed(1.0f);
      scale(kWalkSpeed);
      break;
    case ENIMBRELSTATES_JOG: {
      if (drive < run) {
        m_eNimbrelState = ENIMBRELSTATES_WALK;
        c->m_eMoveState = EPROPCHARACTERMOVESTATE_WALKING;
      } else if (m_boSpeedBoost) {
        m_eNimbrelState = ENIMBRELSTATES_RUN;
        c->m_eMoveState = EPROPCHARACTERMOVESTATE_SPRINTING;
      }
      // Runs from 0.75 at the jog threshold to 1.0 at full drive: a drive of 0.825 gives 0.75 +
      // 0.25 * 0.175 / 0.35 = 0.875. The same factor drives animation and movement so that the
      // feet keep pace. On the update that drops back to the walk it falls below 0.75.
      const float s = kJogBaseScale + kJogScaleRange * (drive - run) / (1.0f - run);
      SetAllMoveAnimationsSpeed(s);
      scale(s * kJogSpeed);
      break;
    }
    case ENIMBRELSTATES_RUN:
      if (!m_boSpeedBoost) {
        m_eNimbrelState = ENIMBRELSTATES_JOG;
        c->m_eMoveState = EPROPCHARACTERMOVESTATE_RUNNING;
      }
      SetAllMoveAnimationsSpeed(1.0f);
      // The running speed ignores the drive. Only the end of the boost leaves this gait, and the
      // jog then judges the drive on the following update.
      scale(kRunSpeed);
      break;
    default:
      break;
  }
}

// The order matters: facing fills m_vAcceleration, the boost and the combo settle the drive,
// UpdateGait scales the vector by gait, and the attacks run before the result goes out as the
// character's velocity.
void CMainCharacterStateGiantNimbrel::Update() {
  CPropMainCharacter* c = m_pxCharacter;
  if (!c) return;
  CMainCharacterState::Update();
  UNimbrelAttackFlags& f = m_unAttackFlags;
  // Facing.
  if (m_eNimbrelState != ENIMBRELSTATES_BREATHE) {
    if (c->m_xControlData.nMagnitude > 0.0f && c->nextTransform && c->transform) {
      // The blend starts from the current orientation and is written to the next transform. At
      // zero drive the factor is 5 * 0.01745 = 0.087 per sixtieth, at full drive a fifth of that,
      // so a fast giant turns in wide curves.
      const float t = m_fTurnSpeed * kDegreesToRadians * (1.0f - kTurnSlowdown * m_fMovementAmount) * CFSystem::deltaT60ths;
      bmVanillaQuatSlerp(c->nextTransform->orientation, c->transform->orientation, c->m_xControlData.qOrientation, t);
      c->nextTransform->flags.dirtyTransform = 1;
    }
    Forward(c->transform ? c->transform->orientation : nullptr, m_vAcceleration);
  } else if ((f.unAllFlags & 0x00024000u) != 0x00024000u) {
    // The two bits tested are boCanGrowl and boCanStomp. A giant that growls or stomps while
    // standing loses boost and drive, which keeps UpdateGait from walking it off.
    ResetBoost();
    m_fMovementAmount = 0.0f;
  }
  if (m_boSpeedBoost) UpdateBoost();
  if (!f.boCanStartCombo) {
    // This has to precede UpdateGait, which reads the drive. A moving punch runs at full drive.
    // Otherwise a pushed stick is only noted as a wish to move, and the giant is held in place.
    if (f.boComboMoving) {
      m_fMovementAmount = 1.0f;
    } else if (c->m_xControlData.nMagnitude > 0.0f) {
      f.boComboTryingToMove = 1;
      m_fMovementAmount = 0.0f;
      m_vAcceleration[0] = m_vAcceleration[1] = m_vAcceleration[2] = 0.0f, m_vAcceleration[3] = 1.0f;
    }
  }
  unsigned int laserAnim, growlAnim;
  UpdateGait(&laserAnim, &growlAnim);
  if (!f.boCanUseLazerEye) UpdateLazer(laserAnim);
  if (!f.boCanStartCombo) UpdateCombo();
  if (!f.boCanGrowl) UpdateGrowl(growlAnim);
  if (!f.boCanStomp) UpdateStomp();
  // The gait speeds are per sixtieth and the character takes them per second: a walk of 14.895833
  // becomes 893.75, a run of 54.5 becomes 3270.
  const float velocity[4] = {m_vAcceleration[0] * 60.0f, m_vAcceleration[1] * 60.0f, m_vAcceleration[2] * 60.0f, 1.0f};
  if (c->character) c->Character_SetInputVelocity(velocity, 0);
  UpdateInfoText();
  LongFallDropout();
}

void CMainCharacterStateGiantNimbrel::UpdateInfoText() {
  // UpdateGait raises the flag when the giant sets off from standing and clears it on standing
  // still or jogging, so slowing from a jog to a walk does not bring the prompt back.
  m_unInfoTextCRC = m_boShowBoostText ? bkStringCRC("GIANT_BASH_TO_BOOST", 0) : 0;
}

// Relies on Update having checked the character for null. A single update on the ground clears the
// count, so only one unbroken fall can reach the limit.
void CMainCharacterStateGiantNimbrel::LongFallDropout() {
  CPropMainCharacter* c = m_pxCharacter;
  if (c->OnGround(nullptr, nullptr)) {
    m_fFallingTime = 0.0f;
    return;
  }
  m_fFallingTime += CFSystem::deltaTSeconds;
  if (m_fFallingTime <= kLongFallSeconds) return;
  // The reason is stored before the change of state so that it is already there when the death
  // state takes over.
  System(m_stateSystem)->m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
  m_stateSystem->ChangeToState(&c->m_xStates.xDeath);
  // GainFocus does not clear this timer, so it is cleared here. Otherwise a later return to this
  // state would start with the six seconds already used up.
  m_fFallingTime = 0.0f;
}

// Being static, it finds the state through the character that CollisionSides picks out of the two
// bodies. Only the first contact record is used, however many there are.
int CMainCharacterStateGiantNimbrel::NimbrelCollisionCallback(_TBSimulation*, _TBBody* i_pxBody, _TBBody* i_pxBody2,
                                                              _TBSimulationCollision* i_pxCollisionInfoArray,
                                                              int i_nCollisions) {
  if (!i_pxCollisionInfoArray || i_nCollisions <= 0) return 1;
  CPropMainCharacter* c;
  CPropBase* other;
  CPropMainCharacter::CollisionSides(i_pxBody, i_pxBody2, &c, &other);
  if (!c) return 1;
  _TBSimulationCollision& first = i_pxCollisionInfoArray[0];
  // Called before the other side is checked, so the giant is slowed or stunned by things that are
  // not props too.
  const float damage = c->m_xStates.xGiantNimbrel.HandleCollision(&first);
  if (other && c->transform) {
    const float* impact = first.collision.impact;
    // The force runs from the giant's position to the point of contact and is not normalised, so
    // its length is the distance between them.
    float force[4] = {impact[0] - c->transform->position[0], impact[1] - c->transform->position[1],
                      impact[2] - c->transform->position[2], 1.0f};
    other->Hit(EPSEHIT_TYPE_PLAYER_GENERAL, c, force, first.collision.impact, damage);
  }
  return 1;
}

float CMainCharacterStateGiantNimbrel::HandleCollision(_TBSimulationCollision* i_pxCollisionInfo) {
  CPropMainCharacter* c = m_pxCharacter;
  if (!c || !i_pxCollisionInfo) return kNoDamage;
  const bool characterFirst = i_pxCollisionInfo->body1 == c->Body();
  _TBBody* otherBody = characterFirst ? i_pxCollisionInfo->body2 : i_pxCollisionInfo->body1;
  const float* normal = i_pxCollisionInfo->collision.normal;
  float n[3];
  // The recorded normal points at the first body. Flipping it when the giant is second makes n
  // point at the giant in both cases, and a head-on run gives a dot of -1 with the facing.
  for (int k = 0; k < 3; ++k) n[k] = characterFirst ? normal[k] : -normal[k];
  // The orientation's forward vector (its third row: the character's back, as it faces its own -z)
  // against the normal as recorded, which points at the first body: a giant running head-on into
  // something as the first body meets a normal along that vector.
  float ahead[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (c->nextTransform) bmVanillaQuatToForwardVector(ahead, c->nextTransform->orientation);
  const float along = ahead[0] * normal[0] + ahead[1] * normal[1] + ahead[2] * normal[2];
  // Rounding can push the dot product slightly past 1, where acosf returns NaN and the comparison
  // would fail, hence the clamp.
  if (acosf(fminf(fmaxf(along, -1.0f), 1.0f)) > kCollisionAngle) return kNoDamage;
  if (CPropBase* prop = PropOf(otherBody)) {
    // Reactive objects destroyed at once by the player, and hazards, return early: the boost ends,
    // but the drive is kept and there is no stun. Other reactive objects are treated like a wall
    // below.
    if (OfClass(prop, EFENTITYCLASSID_REACTIVE_OBJECT)) {
      const CECReactiveObject* info = dynamic_cast<const CECReactiveObject*>(prop->entityClass);
      const CPropReactiveObject* reactive = dynamic_cast<const CPropReactiveObject*>(prop);
      if (info && reactive && info->hitType.bPlayerGeneral && reactive->m_boInstantDestroy) {
        ResetBoost();
        return kPropDamage;
      }
    } else if (OfClass(prop, EFENTITYCLASSID_HAZARD)) {
      ResetBoost();
      return kPropDamage;
    }
  }
  float facing[4];
  Forward(c->transform ? c->transform->orientation : nullptr, facing);
  const float d = facing[0] * n[0] + facing[1] * n[1] + facing[2] * n[2];
  if (d >= kGlancingDot) return kGlancingDamage;
  // Head-on, a dot of -1 gives 0; -0.75 gives 0.5; -0.5 gives 1. A jogging or running giant is
  // stunned below 0.5, that is within about 41 degrees of head-on. Otherwise the drive is
  // multiplied by the share, so a dot of -0.6 leaves 80 percent of it.
  const float share = 2.0f * (1.0f - fabsf(d));
  const bool fast = m_eNimbrelState == ENIMBRELSTATES_JOG || m_eNimbrelState == ENIMBRELSTATES_RUN;
  if (fast && share < kStunShare && !m_unAttackFlags.boUseLazer && m_unAttackFlags.boCanStartCombo) {
    if (CPropCharacterAnimSystem* anims = Anims(c))
      anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_STUN_RUN, kStunBlend, kStunBlend, 0);
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && level->cameraContext)
      level->cameraContext->Wobble(kStunWobbleAmplitude, kStunWobbleDuration, kStunWobbleStyle, kStunWobblesPerSecond);
    // Input ignores the stick while the stun overlay plays, so the drive stays at zero until the
    // stagger is over.
    m_fMovementAmount = 0.0f;
    ResetBoost();
    return kStunDamage;
  }
  m_fMovementAmount *= share;
  ResetBoost();
  return kGlancingDamage;
}

int CMainCharacterStateGiantNimbrel::Hit(EPSEHitType hitType, CPropBase*, float* force, float* impactPoint, float) {
  CPropMainCharacter* c = m_pxCharacter;
  if (!m_boStateActive || !c) return 1;
  CMainCharacterStateGiantHit& giantHit = c->m_xStates.xGiantHit;
  switch (hitType) {
    case EPSEHIT_TYPE_HAZARD_ELECTRICITY: {
      // Set before the change of state, so that the next GainFocus lets the laser go on recharging
      // instead of handing back a full one.
      m_boDontResetLazer = 1;
      // For this hit the force argument carries the position of the shock's source. A null pointer
      // leaves the values of an earlier hit in place. All of it is written before ChangeToState so
      // that GiantHit finds it on gaining focus.
      for (int k = 0; k < 4; ++k) {
        if (force) giantHit.m_vHitSourcePosition[k] = force[k];
        if (impactPoint) giantHit.m_vHitImpactPosition[k] = impactPoint[k];
      }
      giantHit.m_eHitType = EPSEHIT_TYPE_HAZARD_ELECTRICITY;
      m_stateSystem->ChangeToState(&giantHit);
      const CECMainCharacter* info = c->MainCharacterInfo();
      if (CFWorldNode* conductor = info ? info->electricityConductorGroup.Node() : nullptr)
        UtilSwitchOnEffectRecursive(conductor, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      if (level && level->soundContext && c->transform)
        level->soundContext->PlaySoundPositional(bkStringCRC("s_nimbrel_shock.wav", 0), kShockVolume, c->transform->position,
                                                 kShockMinRange, kShockMaxRange, 0);
      break;
    }
    case EPSEHIT_TYPE_HAZARD_TRIP:
      m_boDontResetLazer = 1;
      m_stateSystem->ChangeToState(&c->m_xStates.xTrip);
      break;
    case EPSEHIT_TYPE_HAZARD_NET:
      m_boDontResetLazer = 1;
      // GiantHit tells a net from a shock by this type alone; the stored positions keep their
      // earlier values.
      giantHit.m_eHitType = EPSEHIT_TYPE_HAZARD_NET;
      m_stateSystem->ChangeToState(&giantHit);
      break;
    default:
      break;
  }
  return 1;
}
