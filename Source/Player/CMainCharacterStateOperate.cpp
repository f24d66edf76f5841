// The Operate state (see the header): approach (turn, then walk; the player has no control), operating
// (m_boActive), letting go (m_boComplete, the let-go overlay), then Move.
#include "CMainCharacterStateOperate.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "Game/GameScriptSupport.h"
#include "Game/PowLookUpTables.h"
#include "Game/ScriptTargets.h"
#include "Props/CPropObjectMover.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

// The lerp gained in a sixtieth, before it is divided by the turn or distance offset. An offset of
// 0.25 makes the step 0.1, so that part of the approach takes 10 sixtieths.
const float OPERATE_APPROACH_RATE = 0.025f;
// From this distance on, the walk takes its full 40 sixtieths: a character farther away moves
// faster, not longer. The circle length below works the same way.
const float OPERATE_POINT_WALK_LENGTH = 100.0f;
const float OPERATE_CIRCLE_WALK_LENGTH = 200.0f;
const float OPERATE_RESTORE_DISTANCE = 30.0f;
// Applied for each sixtieth. Once the stick rests, a reading of 0.1 goes to 0.07, then 0.049, and
// is under the threshold below after seven sixtieths.
const float OPERATE_TURN_DECAY = 0.7f;
const float OPERATE_TURN_THRESHOLD = 0.01f;
const float OPERATE_SWING_TIME = 20.0f;
const float OPERATE_BASH_AIM_DECAY = 0.1f;
const float OPERATE_BASH_SPEED = 0.01f;
const float OPERATE_BASH_MAX = 2.0f;
const int OPERATE_ROTATION_HINT_PRIORITY = 10;
const float OPERATE_ROTATION_HINT_TIME = 0.5f;

static const float kPi = 3.14159265f;
static const float kTwoPi = 6.28318531f;
static const float kOneOverTwoPi = 0.159155f;
static const float kBlendOut = 0.5f, kOverlayBlend = 0.2f;
// Forty steps of 0.025 add up to just under 1 in single precision: a lerp this near 1 has arrived, so
// that a half turn takes its 40 sixtieths.
static const float kLerpArrived = 1.0f - 1e-5f;

/// The lerp one step on, at most 1.
static float LerpOn(float lerp, float step) {
  lerp += step;
  // The end has to be exactly 1, because Approach compares against 1 to finish the turn and the
  // walk.
  return lerp >= kLerpArrived ? 1.0f : lerp;
}

/// The angle brought into [0, 2pi).
static float Wrap2Pi(float a) {
  while (a < 0.0f) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  return a;
}

/// The way an orientation faces (its forward axis turned by pi), made horizontal.
static void Facing(const float* q, float* o_v) {
  // Negating x and z is the turn by pi: an identity orientation faces (0, 0, -1). A tilted
  // orientation gives a vector shorter than 1, since the height is dropped.
  float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bmVanillaQuatRotateVector(q, forward);
  o_v[0] = -forward[0], o_v[1] = 0.0f, o_v[2] = -forward[2], o_v[3] = 1.0f;
}

/// The heading of a horizontal direction, in [0, 2pi).
static float Heading(const float* v) { return Wrap2Pi(atan2f(v[0], v[2])); }

/// x, y, z scaled to unit length; the length.
static float Normalise(float* v) {
  const float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is left as it is and gives length 0, so two points in the same place cause no
  // division by zero.
  if (l > 0.0f)
    for (int k = 0; k < 3; ++k) v[k] /= l;
  return l;
}

static void Copy4(float* d, const float* s) {
  for (int k = 0; k < 4; ++k) d[k] = s[k];
}

/// The transform the character moves: its next one when it has one.
static CFTransform* Placed(CFWorldNode* node) { return node->nextTransform ? node->nextTransform : node->transform; }

static void MarkDirty(CFTransform* t) { t->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM); }

CMainCharacterStateOperate::CMainCharacterStateOperate()
    : m_pxObjectMover(nullptr),
      m_pxActivationPoint(nullptr),
      m_fAnimOffset(0.0f),
      m_fMovementLerp(0.0f),
      m_fRotationLerp(0.0f),
      m_fRestoreLerp(0.0f),
      m_fLerpDistanceOffset(0.0f),
      m_fLerpRotationOffset(0.0f),
      m_fButtonBashTimer(0.0f),
      m_boActive(0),
      m_boComplete(0),
      m_boStateActive(0),
      m_fAdjustTimer(0.0f),
      m_fAngleChange(0.0f),
      m_fInitialAngle(0.0f),
      m_fOperationAmount(0.0f) {
  // A last component of 1 makes the orientations identity quaternions and the positions points at
  // the origin.
  for (float* v : {m_qOperationOrientation, m_vOperationPosition, m_vRestorePosition, m_qInitialOrientation,
                   m_vInitialPosition})
    v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
  m_xButtonBashSpeed.Init(0.0f, 0.0f, 0.0f);
  m_uActionFlags.unAllFlags = 0;
}

CMainCharacterStateOperate::~CMainCharacterStateOperate() {}

// Has to be called before the state is entered, because GainFocus works out the approach from both
// objects. They are borrowed: the destructor frees nothing. With no mover the state goes back to
// Move from its next Input or Update.
void CMainCharacterStateOperate::SetupOperatorData(CPropObjectMover* i_pxObjectMover,
                                                   CFWorldNodeRefPoint* i_pxActivationPoint) {
  m_pxObjectMover = i_pxObjectMover;
  m_pxActivationPoint = i_pxActivationPoint;
}

// With no mover or no settings this gives the entry count, which matches no case, so the switches
// on it fall through to their defaults.
int CMainCharacterStateOperate::OperatorAction() const {
  const _TFEObjectMoverPSD* s = m_pxObjectMover ? m_pxObjectMover->Settings() : nullptr;
  return s ? PropEnumValue(s->operatorAction) : EPSEOPERATOR_ACTION_NOOF_ENTRIES;
}

// GainFocus and LoseFocus both ask this, so the generator's display is hidden under the same
// condition that showed it. Classes derived from the power generator count too.
bool CMainCharacterStateOperate::ButtonBashGenerator() const {
  const CFEntityClass* c = m_pxObjectMover ? m_pxObjectMover->entityClass : nullptr;
  return c && OperatorAction() == EPSEOPERATOR_ACTION_BUTTON_BASH &&
         (c->classEnum == EFENTITYCLASSID_POWER_GENERATOR || c->HasParentClass(EFENTITYCLASSID_POWER_GENERATOR));
}

// Input switches the effect off each frame and a fresh press switches it on again, so it shows
// only while the player keeps bashing. A character without the effect is left alone.
void CMainCharacterStateOperate::Sweat(int on) {
  const CECMainCharacter* info = MainCharacter()->MainCharacterInfo();
  CFWorldNode* node = info ? info->sweatEffect.Node() : nullptr;
  CFWorldNodeEffect* sweat = node ? dynamic_cast<CFWorldNodeEffect*>(node) : nullptr;
  if (!sweat) return;
  if (on)
    sweat->SwitchOn();
  else
    sweat->SwitchOff();
}

// --- Set-up -------------------------------------------------------------------------------------------------

void CMainCharacterStateOperate::GetDirectionToCharacter(float* i_vDirectionToCharacter) {
  // The argument is the output, in spite of its prefix. The height is dropped so that standing
  // above or below the mover does not tilt the direction, and the length is left for the caller to
  // normalise. The mover and its transform must exist.
  const CPropMainCharacter* c = MainCharacter();
  const float* at = c->transform->position;
  const float* mover = m_pxObjectMover->transform->position;
  i_vDirectionToCharacter[0] = at[0] - mover[0];
  i_vDirectionToCharacter[1] = 0.0f;
  i_vDirectionToCharacter[2] = at[2] - mover[2];
  i_vDirectionToCharacter[3] = 1.0f;
}

// Puts the operating spot on the line from the mover through the character, at the mover's set
// distance, and the restore spot 30 farther out, both at the mover's height. With the mover at x
// 0, the character at x 300 and a distance of 80, the character operates at x 80 and ends at x
// 110.
void CMainCharacterStateOperate::StoreOperatorTransform() {
  float d[4];
  GetDirectionToCharacter(d);
  Normalise(d);
  const float towardMover[4] = {-d[0], 0.0f, -d[2], 1.0f};
  // A character exactly above or below the mover has no direction to face, so the stored
  // orientation is kept.
  if (towardMover[0] != 0.0f || towardMover[2] != 0.0f) bmVanillaDirectionToQuat(m_qOperationOrientation, towardMover, 0.0f);
  const float distance = m_pxObjectMover->Settings()->distance;
  const float* mover = m_pxObjectMover->transform->position;
  for (int k = 0; k < 3; ++k) {
    m_vOperationPosition[k] = mover[k] + d[k] * distance;
    m_vRestorePosition[k] = m_vOperationPosition[k] + d[k] * OPERATE_RESTORE_DISTANCE;
  }
  m_vOperationPosition[3] = m_vRestorePosition[3] = 1.0f;
}

// Records the starting pose and expresses the turn and the walk as fractions of a half turn and of
// a full walk length, from which Approach takes its timing. The target is either a spot on the
// circle around the mover or the fixed activation point.
void CMainCharacterStateOperate::SetupCharacterAnimPosition() {
  CPropMainCharacter* c = MainCharacter();
  Copy4(m_qInitialOrientation, c->transform->orientation);
  Copy4(m_vInitialPosition, c->transform->position);
  m_fAnimOffset = 0.0f;
  const _TFEObjectMoverPSD* s = m_pxObjectMover ? m_pxObjectMover->Settings() : nullptr;
  if (!s || !m_pxObjectMover->transform) return;
  // A pull tab used from a fixed point needs this as well: its operating position is replaced by
  // the activation point further down, but the restore position stays and is used for the step
  // back after letting go.
  if (s->operateAtAllPositions || m_pxObjectMover->GetOperationCharacterAnim() == EPSEOVERLAY_ANIM_ID_PULL_TAB)
    StoreOperatorTransform();
  float facing[4];
  Facing(m_qInitialOrientation, facing);
  const float heading = Heading(facing);
  if (s->operateAtAllPositions) {
    // The character operates from wherever it stands around the mover; the animation starts at the
    // phase that matches its place.
    float d[4], m[4];
    GetDirectionToCharacter(d);
    const float length = Normalise(d);
    Facing(m_pxObjectMover->transform->orientation, m);
    Normalise(m);
    const float a = Heading(m), b = Heading(d);
    // The phase is measured from the side opposite the mover's facing, as a fraction of a full
    // turn. A signed result of -pi/2 becomes 3pi/2, which is a phase of 0.75.
    float offset = bmVanillaFindShortestAngleSigned(Wrap2Pi(a + kPi), b);
    if (offset < 0.0f) offset += kTwoPi;
    m_fAnimOffset = offset / kTwoPi;
    // Adding pi to the heading from the mover to the character gives the heading back to the
    // mover. Dividing by pi makes a half turn 1 and no turn 0.
    m_fLerpRotationOffset = bmVanillaFindShortestAngle(heading, Wrap2Pi(b + kPi)) / kPi;
    // Measured to the mover itself, not to the operating spot: 50 away gives 0.25.
    m_fLerpDistanceOffset = length > OPERATE_CIRCLE_WALK_LENGTH ? 1.0f : length / OPERATE_CIRCLE_WALK_LENGTH;
    return;
  }
  if (!m_pxActivationPoint || !m_pxActivationPoint->transform) return;
  const float* point = m_pxActivationPoint->transform->position;
  // Height counts here, unlike in GetDirectionToCharacter, so a point above or below the character
  // lengthens the walk.
  float d[4] = {c->transform->position[0] - point[0], c->transform->position[1] - point[1],
                c->transform->position[2] - point[2], 1.0f};
  const float length = Normalise(d);
  // The vector runs from the point to the character; adding pi turns it into the heading towards
  // the point.
  const float toPoint = Wrap2Pi(atan2f(d[0], d[2]) + kPi);
  m_fLerpRotationOffset = bmVanillaFindShortestAngle(heading, toPoint) / kPi;
  m_fLerpDistanceOffset = length > OPERATE_POINT_WALK_LENGTH ? 1.0f : length / OPERATE_POINT_WALK_LENGTH;
  Copy4(m_vOperationPosition, point);
  Copy4(m_qOperationOrientation, m_pxActivationPoint->transform->orientation);
}

void CMainCharacterStateOperate::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  if (m_pxObjectMover) {
    // LoseFocus makes this call and the next one again with 0; the mover stays out of the
    // simulation until then.
    m_pxObjectMover->ExcludeFromSimulation(1);
    m_pxObjectMover->PerformActivationActions(1);
    if (ButtonBashGenerator()) {
      if (CPropPowerGenerator* generator = dynamic_cast<CPropPowerGenerator*>(m_pxObjectMover))
        generator->InitialisePowerGenerated();
      if (g_globalData.m_pxCurrentLevel) g_globalData.ShowHUD(EPSEGAME_VARIABLE_POWER_GENERATOR);
    }
  }
  c->StopSimulationMovement();
  // Comes after the stop, and before the lerps start, because Approach interpolates from the pose
  // recorded here.
  SetupCharacterAnimPosition();
  // Set by hand for the approach; Update changes it to standing when the character arrives.
  c->m_eMoveState = EPROPCHARACTERMOVESTATE_WALKING;
  m_fMovementLerp = m_fRotationLerp = 0.0f;
  c->ClearMessages();
  m_fInitialAngle = m_fAngleChange = 0.0f;
  // m_boActive is not touched here. The constructor and LoseFocus leave it at 0, and that is what
  // makes the first Update approach instead of operate.
  m_boComplete = 0;
  m_uActionFlags.unAllFlags = 0;
  m_xButtonBashSpeed.Init(0.0f, 0.0f, OPERATE_BASH_SPEED);
  m_boStateActive = 1;
}

void CMainCharacterStateOperate::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  Sweat(0);
  if (ButtonBashGenerator() && g_globalData.m_pxCurrentLevel) g_globalData.HideHUD(EPSEGAME_VARIABLE_POWER_GENERATOR, 0);
  if (m_pxObjectMover) {
    m_pxObjectMover->ExcludeFromSimulation(0);
    m_pxObjectMover->PerformActivationActions(0);
    m_pxObjectMover->ApplyLetGoModifier();
  }
  if (c->m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM && c->character) {
    // Operate turns the platform adjustment off on each update, so it is given back here. Jumping
    // stays set, and the controller leaves the state still airborne.
    c->character->characterFlags.jumping = 1;
    c->character->characterFlags.adjustForMovingPlatforms = 1;
  }
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->StopOverlayAnim(m_pxObjectMover ? m_pxObjectMover->GetOperationCharacterAnim() : -1, kBlendOut);
  // Input has already cleared the flag after a normal let-go; this covers the exits through
  // LeaveToMove, which do not.
  if (_TBBody* body = c->Body()) bcBodySetFlags(body, OPERATE_BODY_FLAG, 0);
  m_boStateActive = 0;
  m_boActive = 0;
}

// --- Update -------------------------------------------------------------------------------------------------

void CMainCharacterStateOperate::LeaveToMove() {
  // The way out when the mover or the controller is missing: straight to Move, without the let-go
  // overlay.
  CPropMainCharacter* c = MainCharacter();
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->StopOverlayAnim(m_pxObjectMover ? m_pxObjectMover->GetOperationCharacterAnim() : -1, kBlendOut);
  m_stateSystem->ChangeToState(&c->m_xStates.xMove);
}

// Moves the character through its controller's velocity instead of writing its position. The
// velocity closes the whole gap within this frame: 5 units with a step of 2 sixtieths give 5 / 2 *
// 60 = 150 a second. A step of zero returns early, as it would divide by zero.
void CMainCharacterStateOperate::StepTowards(const float* i_vPoint) {
  CPropMainCharacter* c = MainCharacter();
  const float dt = CFSystem::deltaT60ths;
  if (!c->character || dt <= 0.0f) return;
  const float* at = Placed(c)->position;
  const float v[4] = {(i_vPoint[0] - at[0]) / dt * 60.0f, (i_vPoint[1] - at[1]) / dt * 60.0f,
                      (i_vPoint[2] - at[2]) / dt * 60.0f, 1.0f};
  c->Character_SetInputVelocity(v, 0);
}

// Called on each update until it returns true. The finished turn stays at 1, so later calls go
// straight to the walk.
bool CMainCharacterStateOperate::Approach() {
  CPropMainCharacter* c = MainCharacter();
  const float dt = CFSystem::deltaT60ths;
  // Turn first: a half turn takes 40 sixtieths, a smaller one proportionally less.
  if (m_fRotationLerp < 1.0f) {
    // An offset of 0 means there is nothing to turn, and dividing by it below would fail. A
    // quarter turn has offset 0.5, a step of 0.05 and so takes 20 sixtieths.
    if (m_fLerpRotationOffset == 0.0f) {
      m_fRotationLerp = 1.0f;
    } else {
      m_fRotationLerp = LerpOn(m_fRotationLerp, OPERATE_APPROACH_RATE * dt / m_fLerpRotationOffset);
      CFTransform* t = Placed(c);
      bmVanillaQuatSlerp(t->orientation, m_qInitialOrientation, m_qOperationOrientation, m_fRotationLerp);
      MarkDirty(t);
    }
  }
  if (m_fRotationLerp < 1.0f) return false;
  // Then walk, in the same frame.
  if (m_fLerpDistanceOffset == 0.0f) {
    m_boActive = 1;
  } else {
    m_fMovementLerp = LerpOn(m_fMovementLerp, OPERATE_APPROACH_RATE * dt / m_fLerpDistanceOffset);
    if (m_fMovementLerp >= 1.0f) m_boActive = 1;
    float p[4];
    // The point lies on the line from start to target, not one step on from the present place.
    // StepTowards measures from where the character really is, so a frame in which it was held up
    // is made good in the next.
    for (int k = 0; k < 3; ++k) p[k] = m_vInitialPosition[k] + (m_vOperationPosition[k] - m_vInitialPosition[k]) * m_fMovementLerp;
    p[3] = 1.0f;
    StepTowards(p);
  }
  return m_boActive != 0;
}

void CMainCharacterStateOperate::Operate() {
  CPropMainCharacter* c = MainCharacter();
  CPropObjectMover* mover = m_pxObjectMover;
  const _TFEObjectMoverPSD* s = mover->Settings();
  const float dt = CFSystem::deltaT60ths;
  switch (OperatorAction()) {
    case EPSEOPERATOR_ACTION_STICK_ROTATION:
      if (m_fAngleChange != 0.0f) mover->Operate(m_fAngleChange, 1.0f);
      break;
    case EPSEOPERATOR_ACTION_STICK_LEFT_RIGHT:
      if (m_fAdjustTimer > 0.0f) {
        // Ends on exactly 0, which ReadStick waits for before it takes another swing. A swing to a
        // side the settings do not enable still uses up the time without moving the mover.
        m_fAdjustTimer = fmaxf(m_fAdjustTimer - dt, 0.0f);
        if (m_uActionFlags.boStickLeft ? s->operateOnLeft : s->operateOnRight) mover->Operate(1.0f, 1.0f);
      }
      break;
    case EPSEOPERATOR_ACTION_STICK_UP_DOWN:
      if (m_fAdjustTimer > 0.0f) {
        m_fAdjustTimer = fmaxf(m_fAdjustTimer - dt, 0.0f);
        if (m_uActionFlags.boStickDown ? s->operateOnDown : s->operateOnUp) mover->Operate(1.0f, 1.0f);
      }
      break;
    case EPSEOPERATOR_ACTION_BUTTON_BASH:
      if (m_fOperationAmount != 0.0f) mover->OperateEx(m_fOperationAmount);
      break;
    default:
      break;
  }
  // Held at the point.
  if (TFCharacterProperties* controller = c->character) {
    static const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // All three velocities are cleared, so that no motion left in the controller pulls the
    // character off the point.
    Copy4(controller->inputVelocity, still);
    Copy4(controller->originalInputVelocity, still);
    Copy4(controller->baseVelocity, still);
  }
  CFTransform* t = Placed(c);
  // Written on each update, so the character is carried along when the activation point moves.
  Copy4(t->position, m_vOperationPosition);
  MarkDirty(t);
  // The mover's progress is shifted by the phase the character started at: 0.7 + 0.5 = 1.2 wraps
  // to 0.2. One subtraction is enough only while the sum stays below 2.
  float frame = mover->m_fOperationSpeed + m_fAnimOffset;
  if (frame > 1.0f) frame -= 1.0f;
  // In a 2.5D level the controller is kept airborne and the track follows the held character.
  if (c->m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM) {
    if (c->character) {
      c->character->characterFlags.jumping = 1;
      c->character->characterFlags.adjustForMovingPlatforms = 0;
    }
    c->Update2_5D(0);
  }
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->SetAnimationFrame(mover->GetOperationCharacterAnim(), frame, 0);
}

void CMainCharacterStateOperate::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (OperatorAction() == EPSEOPERATOR_ACTION_STICK_ROTATION)
    ShowGameInfo(bkStringCRC("TUTORIAL_GENERIC_84", 0), OPERATE_ROTATION_HINT_PRIORITY, OPERATE_ROTATION_HINT_TIME);
  const _TFEObjectMoverPSD* s = m_pxObjectMover ? m_pxObjectMover->Settings() : nullptr;
  const bool allPositions = s && s->operateAtAllPositions;
  if (m_boComplete) {
    // Input starts this overlay only for the walk and pull tab animations. After others there is
    // normally nothing to wait for, and the state ends on the first update after letting go.
    if (!anims || !anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_WINCH_END]) {
      if (allPositions) {
        CFTransform* t = Placed(c);
        // Puts the character exactly on the restore spot, wherever the steps along the overlay
        // have brought it.
        Copy4(t->position, m_vRestorePosition);
        MarkDirty(t);
      }
      m_stateSystem->ChangeToState(&c->m_xStates.xMove);
    } else if (allPositions || m_pxObjectMover->GetOperationCharacterAnim() == EPSEOVERLAY_ANIM_ID_PULL_TAB) {
      // Stepped back along the let-go animation.
      const float t = anims->GetOverlayAnimFrame(EPSEOVERLAY_ANIM_ID_WINCH_END, 1);
      float p[4];
      for (int k = 0; k < 3; ++k) p[k] = m_vOperationPosition[k] + (m_vRestorePosition[k] - m_vOperationPosition[k]) * t;
      p[3] = 1.0f;
      StepTowards(p);
    }
    return;
  }
  if (!m_pxObjectMover) {
    LeaveToMove();
    return;
  }
  // Read again on each update, so the approach and the hold both follow a point that moves. A spot
  // on the circle keeps the place computed on entry.
  if (!allPositions && m_pxActivationPoint && m_pxActivationPoint->transform)
    Copy4(m_vOperationPosition, m_pxActivationPoint->transform->position);
  if (!m_boActive) {
    if (!Approach()) return;
    const int anim = m_pxObjectMover->GetOperationCharacterAnim();
    if (anims) {
      anims->OverlaySingleAnim(anim, kOverlayBlend, kOverlayBlend, 0);
      anims->SetAnimationFrame(anim, m_pxObjectMover->m_fOperationSpeed, 0);
      // The overlay does not run by itself: Operate sets its frame from the mover's progress, so
      // character and mover stay in step.
      anims->SetAnimationSpeed(anim, 0.0f);
    }
    if (_TBBody* body = c->Body()) bcBodySetFlags(body, OPERATE_BODY_FLAG, OPERATE_BODY_FLAG);
    // Arrival ends this update; operating starts with the next one.
    c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
    return;
  }
  Operate();
}

// --- Input --------------------------------------------------------------------------------------------------

/// The channel's value; a missing channel reads as 0.
static int ChannelValue(const CFController* controller, int i) {
  return controller && controller->channels && i < controller->fNoofActiveInputs && controller->channels[i]
             ? controller->channels[i]->value
             : 0;
}

void CMainCharacterStateOperate::ReadStick(unsigned int) {
  const CFController* controller = MainCharacter()->Controller();
  const _TFEObjectMoverPSD* s = m_pxObjectMover->Settings();
  switch (OperatorAction()) {
    case EPSEOPERATOR_ACTION_STICK_ROTATION: {
      // The last reading keeps operating once the stick rests, shrinking until it stops.
      m_fAngleChange *= HomerPow(OPERATE_TURN_DECAY, CFSystem::deltaT60ths);
      if (m_fAngleChange < OPERATE_TURN_THRESHOLD) m_fAngleChange = 0.0f;
      // Both axes at 0 mean a resting stick. A null controller reads the same way and returns
      // here, so the stick angle below is read only from a real one.
      if (ChannelValue(controller, 0) == 0 && ChannelValue(controller, 1) == 0) {
        // Marks that there is no earlier angle. The next movement then only records where the
        // stick is, instead of counting the jump from its old angle as a turn.
        m_fInitialAngle = OPERATE_STICK_AT_REST;
        return;
      }
      const float a = controller->leftStick.angle;
      if (m_fInitialAngle < OPERATE_STICK_AT_REST) {
        m_fAngleChange = bmVanillaFindShortestAngleSigned(a, m_fInitialAngle);
        if (!s->rotateAllDirections) {
          // A mover that works one way takes the size of the turn only, so circling the stick
          // either way drives it forward.
          if (m_fAngleChange < -0.0001f) m_fAngleChange = -m_fAngleChange;
        } else {
          m_fAngleChange = -m_fAngleChange;
        }
        // Radians become turns: a quarter circle between two readings, pi/2, gives 0.25.
        m_fAngleChange *= kOneOverTwoPi;
      }
      m_fInitialAngle = a;
      return;
    }
    case EPSEOPERATOR_ACTION_STICK_LEFT_RIGHT: {
      // A swing still being worked off blocks the next one, so faster waggling gains nothing.
      if (m_fAdjustTimer != 0.0f) return;
      const float x = (float)ChannelValue(controller, 0) * MAIN_CHARACTER_STICK_SCALE;
      const unsigned int before = m_uActionFlags.boStickLeft;
      // Only crossing to the other side counts as a swing. A centred stick leaves the flag alone,
      // and since GainFocus clears it, the first swing after entry is one to the left.
      if (before && x > 0.0f) m_uActionFlags.boStickLeft = 0;
      if (!before && x < 0.0f) m_uActionFlags.boStickLeft = 1;
      if (m_uActionFlags.boStickLeft != before) m_fAdjustTimer = OPERATE_SWING_TIME;
      return;
    }
    case EPSEOPERATOR_ACTION_STICK_UP_DOWN: {
      if (m_fAdjustTimer != 0.0f) return;
      const float y = (float)ChannelValue(controller, 1) * MAIN_CHARACTER_STICK_SCALE;
      const unsigned int before = m_uActionFlags.boStickDown;
      // The same rule as for left and right, with positive y as down.
      if (before && y < 0.0f) m_uActionFlags.boStickDown = 0;
      if (!before && y > 0.0f) m_uActionFlags.boStickDown = 1;
      if (m_uActionFlags.boStickDown != before) m_fAdjustTimer = OPERATE_SWING_TIME;
      return;
    }
    default:
      return;
  }
}

void CMainCharacterStateOperate::ReadButtonBash(unsigned int flags) {
  const float dt = CFSystem::deltaT60ths;
  m_uActionFlags.boButtonPressed = (flags & CONTROL_boAttack2Hit) ? 1 : 0;
  if (m_uActionFlags.boButtonPressed) {
    m_pxObjectMover->PlaySoundFromExternalSource();
    // Each press adds 1 to the aim, and the decay below takes off 0.1 a sixtieth, so a press is
    // used up in ten sixtieths. About six presses a second hold the aim level, and more build it
    // up.
    m_xButtonBashSpeed.m_valueAim += 1.0f;
    Sweat(1);
  }
  m_xButtonBashSpeed.m_valueAim = fmaxf(m_xButtonBashSpeed.m_valueAim - OPERATE_BASH_AIM_DECAY * dt, 0.0f);
  m_xButtonBashSpeed.Update(dt);
  // The speed counts up to 2, so the mover advances by at most twice its set operation speed,
  // however fast the presses come.
  m_fOperationAmount = fminf(m_xButtonBashSpeed.m_value, OPERATE_BASH_MAX) * m_pxObjectMover->Settings()->operationSpeed;
}

void CMainCharacterStateOperate::Input() {
  CMainCharacterState::Input();
  if (m_boComplete) return;
  CPropMainCharacter* c = MainCharacter();
  Sweat(0);
  if (!c->Controller() || !m_pxObjectMover) {
    LeaveToMove();
    if (m_pxObjectMover) m_pxObjectMover->ApplyLetGoModifier();
    return;
  }
  CPropObjectMover* mover = m_pxObjectMover;
  const _TFEObjectMoverPSD* s = mover->Settings();
  const unsigned int flags = c->m_xControlData.m_uFlags;
  // A mover that turns both ways is not finished at its end, because it can still be turned back.
  const bool oneWayAtEnd = mover->m_boAtEnd && !(s && s->rotateAllDirections);
  if (oneWayAtEnd || mover->m_boLock || (flags & CONTROL_boJump)) {
    const int anim = mover->GetOperationCharacterAnim();
    if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
      anims->StopOverlayAnim(anim, kBlendOut);
      if (anim == EPSEOVERLAY_ANIM_ID_WALK_OPERATE || anim == EPSEOVERLAY_ANIM_ID_PULL_TAB)
        anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_WINCH_END, kOverlayBlend, kOverlayBlend, 0);
    }
    if (_TBBody* body = c->Body()) bcBodySetFlags(body, OPERATE_BODY_FLAG, 0);
    // From now on Input returns at once, and Update plays out the let-go and changes the state.
    m_boComplete = 1;
    mover->PlayCompletedSoundFromExternalSource();
    mover->ApplyLetGoModifier();
  }
  // Letting go with the jump button works during the approach too, but the stick and the bashing
  // count only once the character is in place.
  if (!m_boActive || !s) return;
  if (OperatorAction() == EPSEOPERATOR_ACTION_BUTTON_BASH)
    ReadButtonBash(flags);
  else
    ReadStick(flags);
}
