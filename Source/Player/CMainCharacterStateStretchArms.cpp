/*
 * Sends out both arms for one of three uses: swinging from a grapple point, fetching a pickup or
 * punching. GainFocus picks the use in that order and starts the arms. Update runs the grapple or
 * the fetch, tests the fists for hits and leaves for Move once both arms are off, while
 * ArmFinishUpdate steps the arms themselves. The grapple is a steered jump followed by a pendulum,
 * and ends in Fling, which hands over to Jump. The fetch, the punch and LoseFocus share
 * m_pxPickupTarget: while it is set, leaving the state collects the pickup.
 */
#include "CMainCharacterStateStretchArms.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "CMainCharacterStateDeath.h"
#include "CPropMainCharacter.h"
#include "Cameras/CChaseCamera.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "Game/PowLookUpTables.h"
#include "Game/SweptVolumeCollision.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CGrappleTargetManager.h"
#include "LevelObjects/CPickupManager.h"
#include "LevelObjects/CRefPointGrappleTarget.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

const float STRETCH_ARMS_TARGET_RANGE = 525.0f;

static const float kPi = 3.14159265f;
// The grip points stand this far either side of the grapple point.
static const float kGripOffset = 25.0f;
// The grapple's turn homer: its top speed, and how firmly it follows from either side.
static const float kTurnMaxSpeed = 0.01f, kTurnFactorGripSide = 1.0f, kTurnFactorOtherSide = 0.6f;
// The jump towards the grip: the share of the way to the goal taken as velocity each sixtieth, and
// the share of the velocity's distance to that goal left after one sixtieth.
static const float kGoalPull = 0.25f, kJumpVelocityKeep = 0.75f;
// The swing: the rope's homing speed, the pull of gravity on the pendulum and its top speed (radians
// per sixtieth), and the angle past the bottom at which the fling comes.
static const float kSwingLengthSpeed = 6.0f, kSwingGravity = 0.002f, kSwingMaxSpeed = 0.05f;
// Measured from straight up, as m_fSwingAngle is, so the bottom of the swing is pi and this lies
// 45 degrees away from it (3.1416 - 2.3562 = 0.7854).
static const float kFlingAngle = 2.35619f;
static const float kSwingVelocityFromJump = 0.01f;
// A fetch or a punch turns the character slowly.
static const float kSluggishScale = 4.0f;
// The punch: the sphere round the fists, the height difference that stops an undefined prop, the
// push and the damage of each frame of contact.
static const float kPunchRadius = 30.0f, kPunchStopHeight = 15.0f, kPunchPush = 400.0f, kPunchDamage = 1.0f;
static const unsigned int kPunchMaxResults = 16, kPunchMaxPerBody = 8;
static const unsigned int kPunchExcludeMask = 0x80000u, kPunchExcludeGroups = 0x80000u;
// The body flag of the swing.
static const unsigned int kSwingBodyFlag = 0x100u;
static const float kCameraHintDegrees = 10.0f;
static const float kDegreesToRadians = 0.0174533f;

static CMainCharacterStateSystem* System(Util_CStateSystem* s) { return static_cast<CMainCharacterStateSystem*>(s); }

static CPropBase* PropOf(const TFWorldNodeRef& ref) { return dynamic_cast<CPropBase*>(ref.Node()); }

// Gives a pointer into the node's own transform, not a copy, so the values change as the node
// moves; copy them to keep them. A missing node or transform reads as the origin.
static const float* NextPosition(CFWorldNode* node) {
  static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  return node && node->nextTransform ? node->nextTransform->position : origin;
}

CMainCharacterStateStretchArms::CMainCharacterStateStretchArms()
    : m_eArmsUseState(ESTRETCHARMSSTATE_OFF),
      m_bGripSide(0),
      m_vPulledPickupOriginalPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxGrappleTarget(nullptr),
      m_vSwingPoint{0.0f, 0.0f, 0.0f, 1.0f},
      m_vSwingAxis{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxPickupTarget(nullptr),
      m_xSwingLength{0.0f, 0.0f, 0.0f},
      m_xTurnAngle{0.0f, 0.0f, 0.0f, 0.0f},
      m_fSwingAngle(0.0f),
      m_fSwingAngleVel(0.0f) {}

void CMainCharacterStateStretchArms::PlaySound(int i_eStringCRC) {
  CPropMainCharacter* c = MainCharacter();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager)
    level->m_pxSFXManager->PlayAdvancedSound(g_globalData.m_xStringCRCs[i_eStringCRC], 255, 0, c->transform, nullptr, 1, 0,
                                             0, (unsigned int)-1, 0.0f);
}

// --- Set-up ---------------------------------------------------------------------------------------

void CMainCharacterStateStretchArms::GlobalInit() {
  CPropMainCharacter* c = MainCharacter();
  m_eArmsUseState = ESTRETCHARMSSTATE_OFF;
  // Cleared first, so a character without an actor resource ends up with null anchors instead of
  // stale ones. Index 0 is the right side and 1 the left, the same order as m_axArms below.
  for (int i = 0; i < 2; ++i) c->m_pxArmAnchorNodes[i] = nullptr;
  if (c->actorResource) {
    c->m_pxArmAnchorNodes[0] = c->actorResource->GetNewNodeInstancePtr(g_globalData.m_xStringCRCs[ESTRINGCRC_BONE_RSHOULDER]);
    c->m_pxArmAnchorNodes[1] = c->actorResource->GetNewNodeInstancePtr(g_globalData.m_xStringCRCs[ESTRINGCRC_BONE_LSHOULDER]);
  }
  m_xSwingLength.Init(0.0f, 0.0f, 0.0f);
  m_xTurnAngle.Init(0.0f, 0.0f, 0.0f, 0.0f);
  m_fSwingAngle = m_fSwingAngleVel = 0.0f;
  const CECMainCharacter* info = c->MainCharacterInfo();
  CFResource* texture = info ? dynamic_cast<CFResource*>(info->stretchArmTexture.resourcePtr) : nullptr;
  c->m_axArms[0].GlobalInit(c, info ? PropOf(info->rightHand) : nullptr, info ? PropOf(info->rightSleeve) : nullptr,
                            texture, 0);
  c->m_axArms[1].GlobalInit(c, info ? PropOf(info->leftHand) : nullptr, info ? PropOf(info->leftSleeve) : nullptr,
                            texture, 1);
}

void CMainCharacterStateStretchArms::GlobalShutdown() {
  CPropMainCharacter* c = MainCharacter();
  c->m_axArms[0].GlobalShutdown();
  c->m_axArms[1].GlobalShutdown();
}

// --- Targets --------------------------------------------------------------------------------------

CRefPointGrappleTarget* CMainCharacterStateStretchArms::GetGrappleTarget(int* io_gripSide) {
  CPropMainCharacter* c = MainCharacter();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CRefPointGrappleTarget* target = nullptr;
  // A negative result means that no target was found, so the pointer is cleared whatever the
  // search wrote to it.
  if (level && level->m_pxGrappleTargetManager &&
      level->m_pxGrappleTargetManager->GetNearestGrappleTarget(&target, c->nextTransform, STRETCH_ARMS_TARGET_RANGE,
                                                               io_gripSide) < 0.0f)
    target = nullptr;
  return target;
}

CPickup* CMainCharacterStateStretchArms::GetPickupTarget() {
  CPropMainCharacter* c = MainCharacter();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CPickup* pickup = nullptr;
  if (level && level->m_pxPickupManager)
    level->m_pxPickupManager->GetNearestPickupTarget(&pickup, c->nextTransform, STRETCH_ARMS_TARGET_RANGE);
  // The place is saved as the pickup is chosen, before the hands can move it. LoseFocus and
  // UpdateCollection put the node back from this copy.
  if (pickup) memcpy(m_vPulledPickupOriginalPosition, NextPosition(pickup->m_pxNode), sizeof(TBVector));
  return pickup;
}

// The grapple passes two points and no pickup; the fetch and the punch pass null points, and the
// punch a null pickup too. The reach comes from the control profile each time.
void CMainCharacterStateStretchArms::StartArmStretch(float* i_targetPoint0, float* i_targetPoint1,
                                                     CPickup* i_pTargetPickup) {
  CPropMainCharacter* c = MainCharacter();
  const float length = c->m_xControlProfile.m_fArmLength;
  c->m_axArms[0].StartArm(i_targetPoint0, length, i_pTargetPickup);
  c->m_axArms[1].StartArm(i_targetPoint1, length, i_pTargetPickup);
  PlaySound(ESTRINGCRC_SOUND_PLATFORM_QF_GRAPPLE_OUT);
}

void CMainCharacterStateStretchArms::CancelArms() {
  CPropMainCharacter* c = MainCharacter();
  c->m_axArms[0].CancelArm();
  c->m_axArms[1].CancelArm();
}

// --- Focus ----------------------------------------------------------------------------------------

void CMainCharacterStateStretchArms::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  // The grip side comes out of this search and then stays fixed for the whole state. It decides
  // the signs of the turn, the swing and the fling test, so it must not change in mid-swing.
  m_pxGrappleTarget = GetGrappleTarget(&m_bGripSide);
  CRefPointGrappleTarget* target = m_pxGrappleTarget;
  // If the target, the move flag or the target's transform is missing, control falls through to
  // the pickup search, and from there to the punch.
  if (target && (c->m_nMoveFlags & MOVE_bGrapple) && target->nextTransform) {
    c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableMovement;
    const float* at = target->nextTransform->position;
    float o[4] = {kGripOffset, 0.0f, 0.0f, 1.0f};
    bmVanillaQuatRotateVector(target->nextTransform->orientation, o);
    // The offset, already turned into the target's frame, is added for one arm and taken away for
    // the other. For an unturned target at x = 100, arm 0 reaches for 125 and arm 1 for 75 on grip
    // side 0, and the other way round on side 1.
    const float sign = m_bGripSide ? -1.0f : 1.0f;
    float P0[4] = {at[0] + sign * o[0], at[1] + sign * o[1], at[2] + sign * o[2], 1.0f};
    float P1[4] = {at[0] - sign * o[0], at[1] - sign * o[1], at[2] - sign * o[2], 1.0f};
    if (c->OnGround(nullptr, nullptr)) {
      if (anims) anims->StopAllOverlayAnims(0.2f, EPSEOVERLAY_ANIM_ID_NONE);
      // The run-up is wiped, so only the jump and the steering in UpdateSwing move the character
      // towards the swing.
      c->m_vMovementVelocity60ths[0] = c->m_vMovementVelocity60ths[1] = c->m_vMovementVelocity60ths[2] = 0.0f;
      c->m_vMovementVelocity60ths[3] = 1.0f;
      c->ApplyJump(c->m_xControlProfile.m_fJumpStrength * 60.0f);
      if (anims) {
        anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_NOARMS, 0.0f, 0.2f, 0);
        anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_JUMP_START, 0.2f, 0.2f, 0);
      }
    } else if (anims) {
      // In the air there is no jump and the present speed is kept. If that is already downward,
      // the first UpdateSwing can go straight to the pendulum.
      anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_NOARMS, 0.0f, 0.2f, 0);
    }
    StartArmStretch(P0, P1, nullptr);
    m_eArmsUseState = ESTRETCHARMSSTATE_GRAPPLING_START;
    const float* from = NextPosition(c);
    const float d[3] = {at[0] - from[0], at[1] - from[1], at[2] - from[2]};
    float f[4];
    bmVanillaQuatToForwardVector(f, target->nextTransform->orientation);
    // Side 0 starts from the heading towards the grapple point, side 1 from the opposite one. A
    // point straight along z gives 0 on side 0 and half a turn on side 1; UpdateSwing adds pi on
    // side 0 only, so both begin by facing the same way. The homer then runs to the target's own
    // heading.
    const float value = m_bGripSide ? atan2f(-d[0], -d[2]) : atan2f(d[0], d[2]);
    m_xTurnAngle.Init(value, atan2f(f[0], f[2]), m_bGripSide ? kTurnFactorGripSide : kTurnFactorOtherSide, kTurnMaxSpeed);
    return;
  }
  m_pxPickupTarget = GetPickupTarget();
  StartArmStretch(nullptr, nullptr, m_pxPickupTarget);
  // Unlike the grapple, both of these uses leave movement enabled while the arms are out.
  m_eArmsUseState = m_pxPickupTarget ? ESTRETCHARMSSTATE_COLLECTING : ESTRETCHARMSSTATE_ATTACKING;
  c->m_uCommonControlFlags |= COMMONCONTROL_boSluggish;
  c->m_fSluggishScaleDown = kSluggishScale;
  if (anims) anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_NOARMS, 0.0f, 0.2f, 0);
}

void CMainCharacterStateStretchArms::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  // Puts back what the grapple may have changed without asking how far it got, so the state can be
  // left from any phase: movement, slowing, the swing's body flag and the vertical input.
  c->m_uCommonControlFlags |= COMMONCONTROL_boEnableMovement | COMMONCONTROL_boEnableSlowing;
  if (_TBBody* body = c->Body()) bcBodySetFlags(body, kSwingBodyFlag, 0);
  if (c->character) c->character->characterFlags.ignoreVerticalInput = 1;
  // A target that is still set is collected, even when the state is cut short. The node then
  // returns to its saved place, because the hands may have carried it off. UpdateCollection and
  // CheckCollisions clear the pointer when there is nothing to collect.
  if (CPickup* pickup = m_pxPickupTarget) {
    pickup->CollectPickup();
    if (pickup->m_pxNode && pickup->m_pxNode->nextTransform)
      memcpy(pickup->m_pxNode->nextTransform->position, m_vPulledPickupOriginalPosition, sizeof(TBVector));
    m_pxPickupTarget = nullptr;
  }
  CancelArms();
}

void CMainCharacterStateStretchArms::Input() {
  CMainCharacterState::Input();
  MainCharacter()->CommonMovement();
}

// --- The frame ------------------------------------------------------------------------------------

void CMainCharacterStateStretchArms::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  if (m_eArmsUseState == ESTRETCHARMSSTATE_GRAPPLING_START || m_eArmsUseState == ESTRETCHARMSSTATE_GRAPPLING) {
    if (g_globalData.m_pxMusicHandler) g_globalData.m_pxMusicHandler->AddExcitement(EMUSICEXCITEMENT_TYPE_GRAPPLING);
    UpdateSwing();
  } else if (m_eArmsUseState == ESTRETCHARMSSTATE_COLLECTING) {
    UpdateCollection();
  }
  // Runs for every use, so the outgoing fists of a grapple can strike things too.
  CheckCollisions();
  // ArmFinishUpdate brings the arms to this point. FallTest comes after the change to Move, so
  // that a state it asks for is not overwritten by Move.
  if (c->m_axArms[0].m_eArmState == ESTRETCHARMSTATE_OFF && c->m_axArms[1].m_eArmState == ESTRETCHARMSTATE_OFF) {
    m_stateSystem->ChangeToState(&c->m_xStates.xMove);
    c->FallTest(0);
  }
}

void CMainCharacterStateStretchArms::ArmFinishUpdate() {
  CPropMainCharacter* c = MainCharacter();
  CStretchArm* arms = c->m_axArms;
  if (arms[0].m_eArmState == ESTRETCHARMSTATE_OFF && arms[1].m_eArmState == ESTRETCHARMSTATE_OFF) return;
  if (m_eArmsUseState == ESTRETCHARMSSTATE_COLLECTING) UpdateCollection();
  // Both results are stored before the test. With the two calls inside the condition, a busy right
  // arm would keep the left one from being updated.
  const int right = arms[0].Update();
  const int left = arms[1].Update();
  if (right || left) return;
  // Reached when neither arm has anything left to do; the early return above keeps this from being
  // repeated once both are off.
  if (c->m_pxCharacterAnimSystem) c->m_pxCharacterAnimSystem->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_NOARMS, 0.05f);
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boSluggish;
}

// --- The grapple ----------------------------------------------------------------------------------

void CMainCharacterStateStretchArms::UpdateSwing() {
  CPropMainCharacter* c = MainCharacter();
  CRefPointGrappleTarget* target = m_pxGrappleTarget;
  if (!target || !c->nextTransform || !c->transform) return;
  const float dt = CFSystem::deltaT60ths;
  m_xTurnAngle.Update(dt);
  const float turn = m_xTurnAngle.m_value;
  float facing[4];
  bmVanillaQuatYRotation(facing, -turn + (m_bGripSide ? 0.0f : kPi));
  QuatSlerpSafe(c->nextTransform->orientation, c->nextTransform->orientation, facing, 0.5f);
  c->nextTransform->flags.dirtyTransform = 1;
  const float* at = NextPosition(target);
  const float* position = c->transform->position;
  if (m_eArmsUseState == ESTRETCHARMSSTATE_GRAPPLING_START) {
    const float* from = NextPosition(c);
    float d[4] = {from[0] - at[0], from[1] - at[1], from[2] - at[2], 1.0f};
    const float a = m_bGripSide ? atan2f(d[0], d[2]) : atan2f(-d[0], -d[2]);
    // d is the character's offset from the grapple point. Turning it about the vertical to the
    // homer's angle puts G on the same circle, at the same height and distance, so the jump also
    // draws the character round into line with the swing.
    bmVanillaVectorRotateY(d, bmVanillaFindShortestAngleSigned(a, turn));
    const float G[3] = {at[0] + d[0], at[1] + d[1], at[2] + d[2]};
    const float vertical = c->movingTransform ? c->movingTransform->velocityPer60th[1] : 0.0f;
    // The horizontal goal is a quarter of the gap to G; the vertical one is the body's present
    // speed, which leaves the rise and fall of the jump alone. A gap of 40 asks for 10, and from
    // rest, with one sixtieth gone, the velocity takes a quarter of that: 2.5.
    const float goal[4] = {(G[0] - position[0]) * kGoalPull, vertical, (G[2] - position[2]) * kGoalPull, 1.0f};
    bmVanillaVectorLerp(c->m_vMovementVelocity60ths, c->m_vMovementVelocity60ths, goal, 1.0f - HomerPow(kJumpVelocityKeep, dt));
    if (c->m_vMovementVelocity60ths[1] <= 0.0f) {
      // The jump has peaked: the swing begins.
      m_eArmsUseState = ESTRETCHARMSSTATE_GRAPPLING;
      if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
        anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_JUMP_START, 0.0f);
        anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_GRAPPLE_SWING, 0.2f, 0.2f, 0);
      }
      if (_TBBody* body = c->Body()) bcBodySetFlags(body, kSwingBodyFlag, kSwingBodyFlag);
      c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableSlowing;
      const CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
      const float rope = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // The rope starts at the true distance and homes to the arm length, so the character is not
      // snapped onto the final circle.
      m_xSwingLength.Init(rope, lead ? lead->m_xControlProfile.m_fArmLength : c->m_xControlProfile.m_fArmLength,
                          kSwingLengthSpeed);
      // The angle runs from straight up to the character: level with the grapple point is pi/2 and
      // directly below it pi. Side 1 uses the negative half, so the two sides come to the bottom
      // with opposite signs.
      m_fSwingAngle = atan2f(sqrtf(d[0] * d[0] + d[2] * d[2]), d[1]);
      if (m_bGripSide) m_fSwingAngle = -m_fSwingAngle;
      // The vertical speed is zero or less here, so both sides start towards the bottom: a speed
      // of -2 gives 0.02 on side 0 and -0.02 on side 1.
      m_fSwingAngleVel = c->m_vMovementVelocity60ths[1] * kSwingVelocityFromJump;
      if (!m_bGripSide) m_fSwingAngleVel = -m_fSwingAngleVel;
      PlaySound(ESTRINGCRC_SOUND_PLATFORM_QF_GRAPPLE_SWOOP);
    }
  } else if (m_eArmsUseState == ESTRETCHARMSSTATE_GRAPPLING) {
    m_xSwingLength.Update(dt);
    // The pull has one sign per side and does not depend on the angle, so the swing passes through
    // the bottom and does not come back. From rest it reaches the cap of 0.05 after 25 sixtieths.
    m_fSwingAngleVel += (m_bGripSide ? -kSwingGravity : kSwingGravity) * dt;
    m_fSwingAngleVel = std::min(std::max(m_fSwingAngleVel, -kSwingMaxSpeed), kSwingMaxSpeed);
    // The angle has to wrap at pi, since the fling test relies on the sign changing at the bottom.
    // Side 0 climbs from, say, 2.6 past 3.14, comes out near -3.14 and climbs on until it passes
    // -2.356, where the fling comes; side 1 mirrors this.
    m_fSwingAngle = bmVanillaAngularLimit(m_fSwingAngle + m_fSwingAngleVel * dt);
    float v[4] = {0.0f, -m_xSwingLength.m_value, 0.0f, 1.0f};
    bmVanillaVectorRotateX(v, kPi - m_fSwingAngle);
    bmVanillaVectorRotateY(v, turn);
    // The gap to the rope's end becomes a speed: a quarter of it per sixtieth, times 60 for a
    // second, so a gap of 8 asks for 120. The position itself is not written.
    const float input[4] = {(at[0] + v[0] - position[0]) * kGoalPull * 60.0f, (at[1] + v[1] - position[1]) * kGoalPull * 60.0f,
                            (at[2] + v[2] - position[2]) * kGoalPull * 60.0f, 1.0f};
    c->Character_SetInputVelocity(input, 0);
    // Must be off for the vertical part of the pendulum to count; Fling and LoseFocus set it
    // again.
    if (c->character) c->character->characterFlags.ignoreVerticalInput = 0;
    const bool past = m_bGripSide ? (m_fSwingAngle >= 0.0f && m_fSwingAngle < kFlingAngle)
                                  : (m_fSwingAngle > -kFlingAngle && m_fSwingAngle <= 0.0f);
    if (past) Fling();
  }
  AdjustCamera();
}

// Asked for on each update of the grapple, and skipped when no chase camera is active.
void CMainCharacterStateStretchArms::AdjustCamera() {
  if (CChaseCamera* chase = CMainCharacterStateDeath::ActiveChaseCamera())
    chase->RequestHintXAngleChange(kCameraHintDegrees, 0, EPSECAMERA_HINT_SPEED_NORMAL,
                                   EPSECAMERA_HINT_MODE_HINT_WHEN_NOT_IN_CONTROL);
}

void CMainCharacterStateStretchArms::Fling() {
  CPropMainCharacter* c = MainCharacter();
  const CCharacterControlProfile& p = c->m_xControlProfile;
  // The throw starts straight down with ten times the profile's strength and is tipped about the x
  // axis by the profile's angle in degrees, so 0 would throw down and 180 straight up. The
  // character's orientation then turns it into the world.
  float v[4] = {0.0f, -10.0f * p.m_fArmThrow, 0.0f, 1.0f};
  bmVanillaVectorRotateX(v, p.m_fArmThrowAngle * kDegreesToRadians);
  if (c->transform) bmVanillaQuatRotateVector(c->transform->orientation, v);
  if (c->character) {
    c->character->characterFlags.ignoreVerticalInput = 1;
    c->Character_SetExtraVelocity(v, 1, 0.05f);
  }
  // The arms let go where they are: their collapse carries on from the time they have held.
  c->m_axArms[0].m_eArmState = c->m_axArms[1].m_eArmState = ESTRETCHARMSTATE_WOBBLE_IN;
  // The passing data and the right to a double jump are written before the change of state is
  // asked for, so they are in place when Jump takes over.
  System(m_stateSystem)->m_nPassingData = (int)MAIN_CHARACTER_PASS_JUMP_FALLING;
  c->m_xStates.xJump.m_boCanDoubleJump = 1;
  m_stateSystem->ChangeToState(&c->m_xStates.xJump);
  if (_TBBody* body = c->Body()) bcBodySetFlags(body, kSwingBodyFlag, 0);
  c->m_uCommonControlFlags |= COMMONCONTROL_boEnableSlowing;
  PlaySound(ESTRINGCRC_SOUND_PLATFORM_QF_GRAPPLE_IN);
}

// --- The punch and the fetch ----------------------------------------------------------------------

void CMainCharacterStateStretchArms::CheckCollisions() {
  CPropMainCharacter* c = MainCharacter();
  CStretchArm* arms = c->m_axArms;
  // Arm 0 speaks for both: hits are tested only while it is on its way out with its hand enabled,
  // so returning arms do not strike.
  if (arms[0].m_eArmState != ESTRETCHARMSTATE_STRETCH_OUT || !arms[0].m_pxHand || !arms[0].m_pxHand->nodeFlags.enabled)
    return;
  const float* h0 = NextPosition(arms[0].m_pxHand);
  // Without a left hand the right one counts twice, which centres the sphere on it.
  const float* h1 = arms[1].m_pxHand ? NextPosition(arms[1].m_pxHand) : h0;
  USweptVolumeData volume = {};
  _TBCollisionSphere& sphere = volume.sphere;
  for (int k = 0; k < 3; ++k) sphere.centre[k] = (h0[k] + h1[k]) * 0.5f;
  sphere.centre[3] = 1.0f;
  sphere.radius = kPunchRadius;
  const float* C = sphere.centre;
  static const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CSweptVolumeCollisioninfo results[kPunchMaxResults];
  const unsigned int found = g_pxPlayerVolumeQuery(EBBODY_SPHERE, &volume, still, results, kPunchMaxResults,
                                                   kPunchMaxPerBody, c->Body(), 0, kPunchExcludeMask, kPunchExcludeGroups);
  float m = kPunchRadius;
  // The second bound keeps the loop inside the array should the query report more results than it
  // could store.
  for (unsigned int i = 0; i < found && i < kPunchMaxResults; ++i) {
    CPropBase* prop = results[i].pxSimObject;
    if (!prop) continue;  // only what the fists can hit stops them
    float* impact = results[i].xCollisionInfo.impact;
    float force[4] = {impact[0] - C[0], impact[1] - C[1], impact[2] - C[2], 1.0f};
    const float length = sqrtf(force[0] * force[0] + force[1] * force[1] + force[2] * force[2]);
    // The push points from the sphere's centre to the impact and is 400 long: an impact 10 units
    // along x gives (400, 0, 0). An impact right at the centre has no direction and gives zero
    // instead of a division by zero.
    for (int k = 0; k < 3; ++k) force[k] = length > 0.0f ? force[k] * kPunchPush / length : 0.0f;
    prop->Hit(EPSEHIT_TYPE_PLAYER_MELEE, c, force, impact, kPunchDamage);
    c->StartHitFX(prop, impact);
    // A prop of a defined type sets m to 0 and so stops the arms. An undefined one stops them only
    // when struck within 15 units of the centre's height: 10 does, while 20 lets the arms go on,
    // although the prop has taken its hit.
    m = prop->GetType() != EPROPBASE_UNDEFINED ? 0.0f : std::min(m, fabsf(impact[1] - C[1]));
  }
  if (!(m < kPunchStopHeight)) return;
  // Stopped fists give up the pickup in the arms as well as here; otherwise LoseFocus would
  // collect something the hands did not reach.
  arms[0].m_pxArmTargetPickup = arms[1].m_pxArmTargetPickup = nullptr;
  m_pxPickupTarget = nullptr;
  arms[0].FinishStretchOut(1);
  arms[1].FinishStretchOut(0);
}

// Called from both Update and ArmFinishUpdate. It does nothing until arm 0 is on its way back, so
// the pickup stays put while the hands go out and then rides midway between them.
void CMainCharacterStateStretchArms::UpdateCollection() {
  CPropMainCharacter* c = MainCharacter();
  CPickup* pickup = m_pxPickupTarget;
  if (!pickup || c->m_axArms[0].m_eArmState != ESTRETCHARMSTATE_WOBBLE_IN) return;
  CFWorldNode* node = pickup->m_pxNode;
  if (!node || !node->nextTransform) return;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const CPickupManager* manager = level ? level->m_pxPickupManager : nullptr;
  bool available = false;
  if (manager) {
    // The list the pickup sits in tells whether it can still be had: the active one or one of the
    // active spawning ones. It may have left them while the arms were out.
    available = pickup->m_list == &manager->m_xActivePickups;
    for (int i = 0; i < manager->m_nSpawningPickupTypes && i < PICKUP_MAX_SPAWNING_TYPES; ++i)
      available = available || pickup->m_list == &manager->m_axActiveSpawningPickups[i];
  }
  float* at = node->nextTransform->position;
  if (available) {
    const float* h0 = NextPosition(c->m_axArms[0].m_pxHand);
    const float* h1 = NextPosition(c->m_axArms[1].m_pxHand);
    for (int k = 0; k < 3; ++k) at[k] = (h0[k] + h1[k]) * 0.5f;
  } else {
    memcpy(at, m_vPulledPickupOriginalPosition, sizeof(TBVector));
    // With the target cleared, LoseFocus does not collect a pickup that is no longer active. The
    // arms finish their way back without it.
    m_pxPickupTarget = nullptr;
  }
  node->nextTransform->flags.dirtyTransform = 1;
}
