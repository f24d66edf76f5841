/*
 * Drives a race car from two numbers, a signed speed and a turn amount, which Input works out from
 * the controls. Update then finds the ground under three wheel points, turns the heading, pulls
 * the real motion towards it and tilts the body to the track. The heading quaternion stays
 * separate from the tilted orientation that is shown, so slopes do not feed back into the
 * steering. GainFocus prepares what lasts for a stay in the state and ends in InitialiseForReset,
 * which puts the car back on the start line. The checkpoint timer and the wrong-way tracker share
 * the message bits, through which a lost race cuts off the controls.
 */
#include "CMainCharacterStateDrive.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "Effects/Envelope.h"
#include "Effects/Graphics.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/PowLookUpTables.h"
#include "Game/UtilMaths.h"
#include "Game/UtilNodes.h"
#include "bCollision/body.h"
#include "bCollision/simulationQuery.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFResourceClient.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_DefaultParticleSystem.h"

// A landing after more than the first time starts a forced skid that lasts for the second.
float CAR_IN_AIR_SKID_TIME = 0.25f;
float CAR_FORCE_SKID_TIME = 0.5f;

// The countdown's length, the speed above which a start spins the wheels, and how long that skid lasts.
static const float kStartCountdown = 3.0f;
// The countdown runs on past zero to this value; the car is free to move once it is no longer
// above 0.
static const float kCountdownEnd = -1.0f;
static const float kWheelSpinStartSpeed = 35.0f, kWheelSpinStartSkid = 1.0f;
// The body flags the Death state sets while it holds the car.
static const unsigned int kHeldBodyFlags[] = {0x100u, 0x800u};
// Handling: the damping of coasting and braking, the speed lost in hard turns, the homing onto limits.
static const float kCoastDamping = 0.99f, kHardTurnDamping = 0.998f, kHardTurnAmount = 0.2f, kHardTurnSpeed = 40.0f;
// Reverse gets half the acceleration and half the top speed: a forward limit of 50 gives -25
// backwards.
static const float kReverseFactor = 0.5f, kLimitHomingRate = 0.1f;
// A steer value of 32760 times this scale is about 1, which asks for the profile's full turn.
static const float kSteerScale = 3.0525e-05f, kTurnSignal = 0.2f;
// Air time after which the car counts as airborne, and after which it has left the track.
static const float kAirborneTime = 0.5f, kLeftTrackTime = 6.0f;
static const float kLandRumblePower = 0.8f, kLandRumbleDuration = 0.5f;
// Nitros: a five-second boost of 1.3 in speed and acceleration.
static const float kNitroDuration = 5.0f, kNitroFactor = 1.3f;
static const unsigned char kFullVolume = 255;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;
// The wheel rays reach this far below the hub height, and their test parameters.
static const float kWheelRayExtra = 60.0f;
static const unsigned int kWheelRayFlags = 0x107u, kWheelRayExcludeGroups = 0x80000u;
static const int kWheelRayMaxPerBody = 4;
static const float kUpHomingRate = 0.1f;
// The wheel layout: the front wheel, and the rear ones when the skid marks give no offsets.
static const float kWheelHeight = 90.0f, kFrontWheelZ = -50.0f, kRearWheelX = 70.0f, kRearWheelZ = 65.0f;
static const float kPi = 3.14159265358979f;

// The drift amount by speed: none when standing, full from speed 5.
static const int kSlidingSamples = 4;

// Copies a whole profile over this one. The id is also the index into the table, so the rows have
// to stay in the order of the enum. An unknown id returns 0 and leaves the current handling as it
// was.
int CDrivingProfile::Set(int i_eProfile) {
  static const CDrivingProfile kProfiles[] = {
      {54.5f, 28.0f, 1.14f, 0.83f, 0.95f, 0.027f, 92.65f, 0.086f, 0.034f},
      {56.0f, 32.0f, 1.42f, 0.45f, 0.99f, 0.013f, 95.2f, 0.055f, 0.023f},
  };
  if (i_eProfile != EDRIVING_PROFILE_CAR && i_eProfile != EDRIVING_PROFILE_HOVERCRAFT) return 0;
  *this = kProfiles[i_eProfile];
  return 1;
}

/// The value moved towards the target by rate per sixtieth over this frame.
static float Home(float value, float target, float rate) {
  // The share of the gap that closes depends on the frame's length, so the result is the same at
  // different frame rates. At rate 0.1 and a frame of two sixtieths it is 1 - 0.9 * 0.9 = 0.19,
  // which takes 60 towards 50 as far as 58.1.
  return value + (target - value) * (1.0f - HomerPow(1.0f - rate, CFSystem::deltaT60ths));
}

// Null without a level or a sound manager, so each caller tests the result and stays silent then.
static CSFXManager* LevelSounds() {
  return g_globalData.m_pxCurrentLevel ? g_globalData.m_pxCurrentLevel->m_pxSFXManager : nullptr;
}

static void PlayFlatSound(const char* i_szName) {
  if (CSFXManager* sounds = LevelSounds())
    sounds->PlaySound(bkStringCRC(i_szName, 0), kFullVolume, nullptr, 0, kSoundMinRange, kSoundMaxRange);
}

/// The horizontal unit direction of an orientation's facing (zero when it faces straight up or down).
static void FlatDirection(float* o_vDir, const float* i_qOrient) {
  // Dropping y shortens a sloping direction, so it is scaled back to length 1: (0, 0.6, 0.8)
  // becomes (0, 0, 1). ApplyVelocity multiplies this by the speed, and without the scaling a
  // tilted heading would slow the car.
  bmVanillaQuatToDirection(o_vDir, i_qOrient, nullptr);
  o_vDir[1] = 0.0f;
  const float length = sqrtf(o_vDir[0] * o_vDir[0] + o_vDir[2] * o_vDir[2]);
  if (length > 0.0f) o_vDir[0] /= length, o_vDir[2] /= length;
  o_vDir[3] = 1.0f;
}

// A zero vector is left as it is instead of being divided by 0, and the fourth component is not
// touched.
static void Normalise3(float* v) {
  const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f)
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

static void SetVector(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1.0f; }

/// The channel's value and its press edge; a missing channel reads as 0.
static const _TBIInputChannel* Channel(const CFController* controller, int i) {
  return controller && controller->channels && i < controller->fNoofActiveInputs ? controller->channels[i] : nullptr;
}
static int ChannelValue(const CFController* controller, int i) {
  const _TBIInputChannel* channel = Channel(controller, i);
  return channel ? channel->value : 0;
}
static int ChannelEdge(const CFController* controller, int i) {
  const _TBIInputChannel* channel = Channel(controller, i);
  return channel ? channel->edge : 0;
}

// --- Life ------------------------------------------------------------------------------------------------

CMainCharacterStateDrive::CMainCharacterStateDrive()
    : m_pxSlidingVelModifier(new ("File", 0, 0x1001) Util_CEnvelope(kSlidingSamples)),
      m_pxCheckpointTimer(nullptr),
      m_pxDrivingSoundManager(new ("File", 0, 0x1001) CDrivingSoundManager()) {
  m_pxSlidingVelModifier->AddSample(0.0f, 0.0f);
  m_pxSlidingVelModifier->AddSample(5.0f, 1.0f);
  m_pxSlidingVelModifier->AddSample(500.0f, 1.0f);
  // Both words are cleared before the checkpoint timer is made, because the timer is given the
  // address of the message bits.
  m_xDrivingMessageBitField.allBits = 0;
  m_xDrivingStateBitfield.allBits = 0;
  m_pxCheckpointTimer = new ("File", 0, 0x1001) CDrivingCheckpointTimer(&m_xDrivingMessageBitField);
  // A world script may name a profile other than the two there are: the car's handling stands then.
  m_xDrivingProfile.Set(EDRIVING_PROFILE_CAR);
  for (float* v : {m_vFaceVector, m_vMoveVector, m_vLerpedVector}) SetVector(v, 0.0f, 0.0f, 0.0f);
}

// The state owns these five objects. The tracker and the boost may be null at this point, which
// delete accepts. The wrong-way spline is only borrowed and is not deleted.
CMainCharacterStateDrive::~CMainCharacterStateDrive() {
  delete m_pxCheckpointTimer;
  delete m_pxDrivingSoundManager;
  delete m_pxSlidingVelModifier;
  delete m_pxWrongWayTracker;
  delete m_pxSpeedBoost;
}

void CMainCharacterStateDrive::InitColCallback() {
  CPropMainCharacter* c = MainCharacter();
  c->SetCollisionCallback(DrivingCollisionCallback);
  c->SetContactCallback(DrivingContactCallback);
}

// Fills all DRIVE_FLAME_COUNT slots, so the caller's array must have that length. A slot is null
// when there is no character info or the reference has no node, and callers skip those.
void CMainCharacterStateDrive::FlameEffects(CFWorldNode** o_apxFlames) const {
  const CECMainCharacter* info = MainCharacter()->MainCharacterInfo();
  const TFWorldNodeRef* refs[DRIVE_FLAME_COUNT] = {nullptr};
  if (info) {
    const TFWorldNodeRef* named[DRIVE_FLAME_COUNT] = {&info->permamentFlameEffect, &info->flameEffect1,
                                                      &info->flameEffect2,         &info->flameEffect3,
                                                      &info->flameEffect4,         &info->flameEffect5};
    for (int i = 0; i < DRIVE_FLAME_COUNT; ++i) refs[i] = named[i];
  }
  for (int i = 0; i < DRIVE_FLAME_COUNT; ++i) o_apxFlames[i] = refs[i] ? refs[i]->Node() : nullptr;
}

void CMainCharacterStateDrive::ShowWheelEffects(int i_boShow) {
  CPropMainCharacter* c = MainCharacter();
  if (c->m_pxLeftWheelSpinEffect) {
    c->m_pxLeftWheelSpinEffect->ShowNode(i_boShow);
    if (c->m_pxRightWheelSpinEffect) c->m_pxRightWheelSpinEffect->ShowNode(i_boShow);
  }
  if (c->m_pxLeftWheelSkidMark) {
    c->m_pxLeftWheelSkidMark->ShowNode(i_boShow);
    if (c->m_pxRightWheelSkidMark) c->m_pxRightWheelSkidMark->ShowNode(i_boShow);
  }
}

void CMainCharacterStateDrive::StopSkidSound() {
  if (m_pxSkidSound)
    if (CSFXManager* sounds = LevelSounds()) sounds->StopSound(m_pxSkidSound);
  // The handle is dropped even when there is no sound manager to stop it, so that a later call
  // cannot use an old one.
  m_pxSkidSound = nullptr;
  m_fSkidVolumeT = 0.0f;
}

/// The entity class is the default particle system's or derives from it.
static CECDefaultParticleSystem* ParticleClass(CFWorldNode* node) {
  CFEntityClass* ec = node ? node->entityClass : nullptr;
  if (!ec || (ec->classEnum != EFENTITYCLASSID_DEFAULTPARTICLESYSTEM && !ec->HasParentClass(EFENTITYCLASSID_DEFAULTPARTICLESYSTEM)))
    return nullptr;
  return dynamic_cast<CECDefaultParticleSystem*>(ec);
}

// Follows the first child at each level down from the permanent flame. The texture is written to
// the entity class and not to the node, so other nodes sharing that class object show it too.
void CMainCharacterStateDrive::ApplyBonusFlameTexture() {
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  const CECMainCharacter* info = MainCharacter()->MainCharacterInfo();
  if (!progress || !info || !progress->m_axBonusItemSelections[0].boEffectSelected) return;
  CFResourceClient* texture = info->flameEffectTexture1.clientPtr;
  for (CFWorldNode* node = info->permamentFlameEffect.Node(); node; node = node->children) {
    CECDefaultParticleSystem* settings = ParticleClass(node);
    // Skipping a class that already has the texture keeps the reference counts steady when the
    // state is entered again.
    if (!settings || settings->texture.clientPtr == texture) continue;
    // The particle class shares the client: it holds a reference of its own on the new one and gives
    // back the one it held on the old.
    if (texture) texture->AddRef();
    if (CFResourceClient* old = settings->texture.clientPtr) old->Release();
    settings->texture.clientPtr = texture;
  }
}

// The car rests on three points: wheel 0 at the front centre, wheel 1 at the rear left and wheel 2
// at the rear right. The front lies towards negative z. The index decides the side and fabsf
// removes the sign of the skid mark's own x, so a mark at either -62 or 62 gives -62 for the left
// wheel.
void CMainCharacterStateDrive::SetWheelOffsets() {
  CPropMainCharacter* c = MainCharacter();
  SetVector(m_xWheels[0].m_vWheelOffset, 0.0f, kWheelHeight, kFrontWheelZ);
  CFWorldNode* marks[2] = {c->m_pxLeftWheelSkidMark, c->m_pxRightWheelSkidMark};
  const CFTransform* offsets[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
    if (marks[i] && marks[i]->attachmentInfo) offsets[i] = marks[i]->attachmentInfo->attachOffset;
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    if (offsets[i])
      SetVector(m_xWheels[i + 1].m_vWheelOffset, side * fabsf(offsets[i]->position[0]), kWheelHeight,
                offsets[i]->position[2]);
    else
      SetVector(m_xWheels[i + 1].m_vWheelOffset, side * kRearWheelX, kWheelHeight, kRearWheelZ);
  }
}

// The order counts here: the profile and wheel offsets are set before InitialiseForReset, which
// casts the wheel rays and would otherwise use old offsets.
void CMainCharacterStateDrive::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  const CECMainCharacter* info = c->MainCharacterInfo();
  m_boPermFlamesOn = 0;
  m_pxCollisionSparksEffect = info ? dynamic_cast<CFWorldNodeEffect*>(info->collisionSparksEffect.Node()) : nullptr;
  m_boSparksOn = 0;
  m_fImpactSoundDelay = m_fSparksTimer = m_fForceSkidTimer = 0.0f;
  ApplyBonusFlameTexture();
  m_xDrivingMessageBitField.bWinner = 0;
  m_xDrivingMessageBitField.bLoser = 0;
  m_pxSparksSound = nullptr;
  m_fSkidVolumeT = 0.0f;
  m_pxSkidSound = nullptr;
  m_pxHighSpeedEffect = info ? info->highSpeedEffect.Node() : nullptr;
  auto isSmoke = [](CFWorldNode* n) {
    const CFEntityClass* ec = n ? n->entityClass : nullptr;
    return ec && (ec->classEnum == EFENTITYCLASSID_HOTROD_SMOKE_EFFECT || ec->HasParentClass(EFENTITYCLASSID_HOTROD_SMOKE_EFFECT));
  };
  // Both sides have to be of the smoke class; a missing effect makes the flag 0.
  m_boWheelSpinEffectsAreHotRodSmoke = isSmoke(c->m_pxLeftWheelSpinEffect) && isSmoke(c->m_pxRightWheelSpinEffect);
  if (m_nNumNitros == 0) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (CFWorldNode* overlay = level ? level->FindNode(DRIVING_NITRO_OVERLAY_SET, nullptr, 1).node : nullptr)
      overlay->ShowNode(0);
  } else {
    m_fNumNitros = (float)m_nNumNitros;
  }
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  // The first player's profile is used when there is one, otherwise the character's own. An id
  // that Set does not know keeps the profile already in place.
  m_xDrivingProfile.Set(lead ? lead->m_eVehicleProfile : c->m_eVehicleProfile);
  SetWheelOffsets();
  for (CDrivingStateWheel& wheel : m_xWheels) wheel.m_boOnGround = 0;
  m_boAllWheelsOnGround = m_boAnyWheelOnGround = 0;
  // Shut down first, so that entering the state again restarts the sounds from a known point.
  m_pxDrivingSoundManager->Shutdown();
  m_pxDrivingSoundManager->StartUp();
  // The tracker is built for one spline, so it is made anew on each entry. Nulling the pointer
  // matters when there is no spline now, as Update and the destructor both look at it.
  delete m_pxWrongWayTracker;
  m_pxWrongWayTracker = nullptr;
  m_boUsingWrongWaySpline = m_pxWrongWaySpline != nullptr;
  if (m_pxWrongWaySpline)
    m_pxWrongWayTracker =
        new ("File", 0, 0x1001) CDrivingWrongWaySplineTracker(m_pxWrongWaySpline, &m_xDrivingMessageBitField);
  InitialiseForReset();
}

void CMainCharacterStateDrive::DeleteSpeedBoost() {
  delete m_pxSpeedBoost;
  // A non-null pointer means that a boost is running, which Input, FireNitro and ProcessSpeedBoost
  // all test, so it has to be nulled along with the delete.
  m_pxSpeedBoost = nullptr;
}

// Puts the car at rest on the start line with a full countdown and no boost. It also clears
// m_boRaceEnded, without which Update would go on returning at once.
void CMainCharacterStateDrive::InitialiseForReset() {
  CPropMainCharacter* c = MainCharacter();
  // The car's own orientation becomes the heading; without a transform the old heading is kept.
  const float* orientation = c->nextTransform ? c->nextTransform->orientation : m_qFaceOrientation;
  for (int i = 0; i < 4; ++i) m_qFaceOrientation[i] = orientation[i];
  SetVector(m_vVisualUpVector, 0.0f, 1.0f, 0.0f);
  m_fVelocity = 0.0f;
  m_nDisplayedVelocity = 0;
  m_fActualVelocity = m_fDesiredTurnAmount = m_fCurrentTurnAmount = 0.0f;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
  // Without sector settings the countdown does not start by itself, and ProcessStartCountdown
  // holds the car until the flag is set.
  m_boEnableCountdown = settings ? (signed char)settings->drivingAutoCountdownStart : 0;
  m_fStartCountdown = kStartCountdown;
  DeleteSpeedBoost();
  m_boRaceEnded = 0;
  m_eCurrentAnimation = EDRIVING_ANIMATION_NONE;
  FlatDirection(m_vFaceVector, m_qFaceOrientation);
  SetVector(m_vMoveVector, 0.0f, 0.0f, 0.0f);
  SetVector(m_vLerpedVector, 0.0f, 0.0f, 0.0f);
  if (c->movingTransform) SetVector(c->movingTransform->velocityPer60th, 0.0f, 0.0f, 0.0f);
  // Needs the heading and the upright up vector set above, since the wheel points are turned by
  // the one and the tilt is eased from the other.
  DetectWheelStatusAndOrientate();
  ToggleSkidding(0);
  ShowWheelEffects(1);
  StopSkidSound();
  // ProcessStartCountdown uses this bit to carry out the start only once.
  m_xDrivingStateBitfield.bStationary = 1;
  m_xDrivingStateBitfield.bStartline = 1;
  m_pxCheckpointTimer->Reset(settings ? settings->raceCountdownStartValue : 0.0f);
}

// --- Input -----------------------------------------------------------------------------------------------

void CMainCharacterStateDrive::Input() {
  CMainCharacterState::Input();
  CPropMainCharacter* c = MainCharacter();
  const CFController* controller = c->Controller();
  // After a lost race the controls read as 0, so the car coasts to a stop.
  const bool lost = m_xDrivingMessageBitField.bLoser;
  const int accelerate = lost ? 0 : ChannelValue(controller, EPSECONTROLLER_ACTIONS_JUMP);
  const int brake = lost ? 0 : ChannelValue(controller, EPSECONTROLLER_ACTIONS_ATTACK_2);
  // The nitro reads the press edge and not the held value, so holding the button does not fire one
  // after another.
  const int nitro = lost ? 0 : ChannelEdge(controller, EPSECONTROLLER_ACTIONS_SPECIAL);
  const int steer = lost ? 0 : ChannelValue(controller, EPSECONTROLLER_ACTIONS_MOVE_X_AXIS);
  float accel = m_xDrivingProfile.m_fNormalAccel, max = m_xDrivingProfile.m_fNormalMaxVelocity;
  if (m_pxSpeedBoost) accel *= m_pxSpeedBoost->m_fAccelFactor, max *= m_pxSpeedBoost->m_fMaxVelFactor;
  // A factor of 1 or less is a slow-down: it still scales the limits above but does not drive the
  // car forward by itself.
  const bool boosting = m_pxSpeedBoost && m_pxSpeedBoost->m_fMaxVelFactor > 1.0f;
  m_xDrivingStateBitfield.bBraking = 0;
  // The damping factors apply once a frame, whatever its length.
  if (brake && !boosting) {
    // Going forward, the brake both damps and subtracts. With speed 40, acceleration 30 and a
    // frame of 1/60 s, 40 becomes 39.6 and then 39.35. In reverse only the subtraction applies.
    if (m_fVelocity > 0.0f) m_fVelocity *= kCoastDamping;
    m_fVelocity -= accel * CFSystem::deltaTSeconds * kReverseFactor;
    const float reverseLimit = -max * kReverseFactor;
    if (m_fVelocity < reverseLimit) m_fVelocity = Home(m_fVelocity, reverseLimit, kLimitHomingRate);
    m_xDrivingStateBitfield.bBraking = 1;
  } else if (accelerate || boosting) {
    // The turn tested is the one from the previous frame, since this frame's is worked out further
    // down. In a hard turn above speed 40 the car loses a little speed instead of gaining any.
    if (fabsf(m_fDesiredTurnAmount) > kHardTurnAmount && m_fVelocity > kHardTurnSpeed)
      m_fVelocity *= kHardTurnDamping;
    else
      m_fVelocity += accel * CFSystem::deltaTSeconds;
    // Easing onto the limit instead of clamping lets the speed run down smoothly after a boost:
    // with a limit of 50, a speed of 65 becomes 63.5 after one sixtieth.
    if (m_fVelocity > max) m_fVelocity = Home(m_fVelocity, max, kLimitHomingRate);
  } else {
    m_fVelocity *= kCoastDamping;
  }
  // The speed builds up on the start line, but the car stays where it is.
  if (m_fStartCountdown > 0.0f) {
    // The vertical speed is left alone so the car can still settle on the ground. Returning here
    // also skips the nitro and the steering until the countdown is over.
    if (c->movingTransform) c->movingTransform->velocityPer60th[0] = c->movingTransform->velocityPer60th[2] = 0.0f;
    return;
  }
  if (nitro) FireNitro();
  // The sign is turned round: a positive steer gives a negative turn amount, which the bits below
  // report as a right turn.
  m_fDesiredTurnAmount = lost ? 0.0f : -(float)steer * kSteerScale * m_xDrivingProfile.m_fTurnMax;
  m_xDrivingStateBitfield.bTurningLeft = m_fDesiredTurnAmount > kTurnSignal;
  m_xDrivingStateBitfield.bTurningRight = m_fDesiredTurnAmount < -kTurnSignal;
}

// --- Update ----------------------------------------------------------------------------------------------

void CMainCharacterStateDrive::Update() {
  // EndRace sets this, and the car then stays inert until InitialiseForReset clears it.
  if (m_boRaceEnded) return;
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  HandleAnimations();
  // Runs before the countdown test, so the sounds follow the speed built up on the start line.
  m_pxDrivingSoundManager->Update(m_fVelocity);
  // Called until the countdown reaches -1, but only a value above 0 stops the rest of the update.
  if (m_fStartCountdown > kCountdownEnd) {
    ProcessStartCountdown();
    if (m_fStartCountdown > 0.0f) return;
  }
  if (m_fImpactSoundDelay > 0.0f) m_fImpactSoundDelay -= CFSystem::deltaTSeconds;
  // The wheel flags are still those of the last ground test, as this frame's comes further down.
  // m_fTimeInAir must be cleared after both tests below. A jump of 0.3 s gives the skid and the
  // rumble but no landing sound, because bAirborne is set only after 0.5 s.
  if (m_boAnyWheelOnGround) {
    if (m_fTimeInAir > CAR_IN_AIR_SKID_TIME) {
      m_fForceSkidTimer = CAR_FORCE_SKID_TIME;
      c->AddRumble(kLandRumblePower, kLandRumbleDuration, 0.0f, 0.0f, 0.0f, EBRUMBLESTYLE_SMOOTH);
    }
    if (m_xDrivingStateBitfield.bAirborne) {
      PlayFlatSound(DRIVING_SOUND_LAND);
      m_xDrivingStateBitfield.bAirborne = 0;
    }
    m_fTimeInAir = 0.0f;
  } else {
    m_fTimeInAir += CFSystem::deltaTSeconds;
    if (m_fTimeInAir > kAirborneTime && !m_xDrivingStateBitfield.bAirborne)
      m_xDrivingStateBitfield.bAirborne = 1;
    else if (m_fTimeInAir > kLeftTrackTime)
      m_pxCheckpointTimer->RestartLevel();  // the car has left the track
  }
  m_pxCheckpointTimer->Update();
  // The boost runs out first, then the ground test uses the heading of the previous frame. Turning
  // comes before ApplyVelocity, so that the motion follows the new heading in the same frame.
  ProcessSpeedBoost();
  DetectWheelStatusAndOrientate();
  ApplyTurning();
  // Effects switched on and moved in here are stamped with the previous frame, so the world's
  // attachment pass of this frame still places them with the car's final transform.
  --bFlipCount;
  ApplyVelocity();
  UpdateEffects();
  ++bFlipCount;
  if (c->movingTransform) {
    const float* v = c->movingTransform->velocityPer60th;
    // Only the horizontal speed counts, so falling does not change it. The next frame's grip is
    // worked out from it.
    m_fActualVelocity = sqrtf(v[0] * v[0] + v[2] * v[2]);
  }
  m_fNumNitros = (float)m_nNumNitros;
  if (m_boUsingWrongWaySpline && m_pxWrongWayTracker) m_pxWrongWayTracker->Update(m_fActualVelocity, m_vFaceVector);
}

// Counts down to the start and lets the car go on the first frame below zero. Later frames only
// run the time on to -1.
void CMainCharacterStateDrive::ProcessStartCountdown() {
  CPropMainCharacter* c = MainCharacter();
  if (!m_boEnableCountdown) {
    // The countdown waits at its start value until the script starts it.
    if (c->movingTransform) c->movingTransform->velocityPer60th[0] = c->movingTransform->velocityPer60th[2] = 0.0f;
    return;
  }
  if (m_fStartCountdown < kCountdownEnd) return;
  m_fStartCountdown -= CFSystem::deltaTSeconds;
  if (m_fStartCountdown >= 0.0f || !m_xDrivingStateBitfield.bStationary) return;
  // The speed is tested before it is halved below: a car revved up to 40 gets the one-second wheel
  // spin and sets off at 20.
  if (m_fVelocity > kWheelSpinStartSpeed) m_fForceSkidTimer = kWheelSpinStartSkid;
  m_xDrivingStateBitfield.bStationary = 0;
  m_xDrivingStateBitfield.bStartline = 0;
  m_fVelocity *= 0.5f;
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  // Clears the two flags that the Death state's respawn sets on the first player's body at a race
  // restart.
  if (_TBBody* body = lead ? lead->Body() : nullptr)
    for (unsigned int flag : kHeldBodyFlags) bcBodySetFlags(body, flag, 0);
}

// --- Boosts ----------------------------------------------------------------------------------------------

int CMainCharacterStateDrive::FireNitro() {
  if (m_pxSpeedBoost || m_nNumNitros <= 0) return 0;
  --m_nNumNitros;
  ReceiveSpeedBoost(kNitroDuration, kNitroFactor, kNitroFactor);
  return 1;
}

void CMainCharacterStateDrive::ReceiveSpeedBoost(float i_fDuration, float i_fVelModifier, float i_fAccelModifier) {
  // A new boost replaces the running one; the two do not add up.
  DeleteSpeedBoost();
  // A lost race cancels the boost and refuses new ones.
  if (m_xDrivingMessageBitField.bLoser) return;
  // The duration is stored twice: ProcessSpeedBoost runs m_fDuration down and leaves the other
  // copy alone.
  m_pxSpeedBoost = new ("File", 0, 0x1001) CDrivingSpeedBoost{i_fDuration, i_fDuration, i_fVelModifier, i_fAccelModifier};
  // A slow-down ends here: it changes the limits used by Input but gets no flames, sound or
  // accelerating bit.
  if (i_fVelModifier <= 1.0f) return;
  bkPrintf("CMainCharacterStateDrive: a speed boost of x%.2f for %.2f s\n", i_fVelModifier, i_fDuration);
  CPropMainCharacter* c = MainCharacter();
  CFWorldNode* flames[DRIVE_FLAME_COUNT];
  FlameEffects(flames);
  for (CFWorldNode* flame : flames) {
    if (!flame) continue;
    UtilSwitchOnEffectRecursive(flame, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 1, 0, 0);
    // The flames take over the car's velocity so that they set off moving with it.
    if (flame->movingTransform && c->movingTransform)
      for (int k = 0; k < 4; ++k) flame->movingTransform->velocityPer60th[k] = c->movingTransform->velocityPer60th[k];
  }
  m_xDrivingStateBitfield.bAccelerating = 1;
  PlayFlatSound(DRIVING_SOUND_BOOST);
}

void CMainCharacterStateDrive::ProcessSpeedBoost() {
  if (!m_pxSpeedBoost) return;
  m_pxSpeedBoost->m_fDuration -= CFSystem::deltaTSeconds;
  // The boost lasts until its time falls below 0. From the next Input on the limits are the
  // profile's own again, and any extra speed is eased away there.
  if (m_pxSpeedBoost->m_fDuration >= 0.0f) return;
  DeleteSpeedBoost();
  m_xDrivingStateBitfield.bAccelerating = 0;
}

// --- The car model ---------------------------------------------------------------------------------------

void CMainCharacterStateDrive::ApplyTurning() {
  // A tenth of the profile's value is the rate per sixtieth. With a value of 1, one sixtieth
  // closes 0.1 of the gap, so a turn of 0 moves to 0.2 when 2 is wanted.
  const float f = 1.0f - HomerPow(1.0f - m_xDrivingProfile.m_fTurnLerp / 10.0f, CFSystem::deltaT60ths);
  m_fCurrentTurnAmount = m_fCurrentTurnAmount * (1.0f - f) + m_fDesiredTurnAmount * f;
  TBQuaternion turn, turned;
  // The turn amount is in radians per second, so the frame time in seconds gives this frame's
  // angle.
  bmVanillaQuatYRotation(turn, m_fCurrentTurnAmount * CFSystem::deltaTSeconds);
  bmVanillaQuatMultiply(turned, m_qFaceOrientation, turn);
  for (int i = 0; i < 4; ++i) m_qFaceOrientation[i] = turned[i];
}

// Gives the share of the gap between motion and heading that one frame closes; the smaller it is,
// the longer the car slides. It runs in a straight line from the low to the high value, halfway
// between them at half the normal top speed, and is held at the ends outside that range.
float CMainCharacterStateDrive::CalculateSkidValue() {
  const CDrivingProfile& p = m_xDrivingProfile;
  const float v = m_fActualVelocity;
  if (v <= 0.0f) return p.m_fLowSkid;
  if (v > p.m_fNormalMaxVelocity) return p.m_fHighSkid;
  return p.m_fLowSkid + (p.m_fHighSkid - p.m_fLowSkid) * v / p.m_fNormalMaxVelocity;
}

void CMainCharacterStateDrive::ApplyVelocity() {
  CFMovingTransform* moving = MainCharacter()->movingTransform;
  if (!moving) return;
  // The velocity is read back from the transform, so a change made to it since the last frame,
  // such as by a collision, is blended in and not overwritten. The y part is left out, which
  // leaves falling to others.
  m_vMoveVector[0] = moving->velocityPer60th[0];
  m_vMoveVector[2] = moving->velocityPer60th[2];
  FlatDirection(m_vFaceVector, m_qFaceOrientation);
  const float g = CalculateSkidValue();
  // The motion follows the heading by the grip factor, once a frame.
  for (int i : {0, 2}) {
    const float target = m_vFaceVector[i] * m_fVelocity;
    // With a grip of 0.1, a motion of 30 and a target of 40, the new motion is 31.
    m_vMoveVector[i] += (target - m_vMoveVector[i]) * g;
    moving->velocityPer60th[i] = m_vMoveVector[i];
  }
}

void CMainCharacterStateDrive::GetWheelPositions(float* o_vWheel, int i_nWheelNumber) {
  CPropMainCharacter* c = MainCharacter();
  // The offset is turned by the level heading and not by the tilted orientation, so last frame's
  // tilt does not shift the wheel points.
  bmVanillaQuatRotateVector2(o_vWheel, m_qFaceOrientation, m_xWheels[i_nWheelNumber].m_vWheelOffset);
  if (c->transform)
    for (int i = 0; i < 3; ++i) o_vWheel[i] += c->transform->position[i];
  o_vWheel[3] = 1.0f;
}

// Casts a ray down at each wheel, records which ones touch, and builds the car's shown orientation
// from the three ground points. The wheel flags drive the air time and landing logic in Update.
void CMainCharacterStateDrive::DetectWheelStatusAndOrientate() {
  CPropMainCharacter* c = MainCharacter();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFWorldSector* sector = level ? level->worldSector : nullptr;
  // The ray starts at wheel height and goes straight down. At a height of 90 it is 150 long and so
  // reaches 60 below the character's position.
  TBVector ray = {0.0f, -(m_xWheels[0].m_vWheelOffset[1] + kWheelRayExtra), 0.0f, 1.0f};
  // The nearest hit only is kept, but the test may fill a record per collision of a body.
  _TBCollision hits[kWheelRayMaxPerBody];
  // The loop narrows one flag with AND and widens the other with OR, hence the opposite starting
  // values.
  m_boAllWheelsOnGround = 1;
  m_boAnyWheelOnGround = 0;
  for (int w = 0; w < DRIVE_WHEEL_COUNT; ++w) {
    CDrivingStateWheel& wheel = m_xWheels[w];
    GetWheelPositions(wheel.m_vWheelPos, w);
    TBSimRayTestParams params = {};
    params.flags = kWheelRayFlags;
    params.maxCollisionsPerBody = kWheelRayMaxPerBody;
    params.excludeGroups = kWheelRayExcludeGroups;
    params.collisionInfo = hits;
    // Without a sector there is no hit, so the wheels all count as in the air.
    const int hit = sector && sector->CheckRayCollisions(wheel.m_vWheelPos, ray, &params, nullptr, nullptr, nullptr);
    if (hit) {
      for (int i = 0; i < 4; ++i) wheel.m_vGroundPos[i] = hits[0].impact[i], wheel.m_vGroundNormal[i] = hits[0].normal[i];
    } else {
      // Nothing below: the wheel is in the air and its ground is the end of the ray.
      for (int i = 0; i < 3; ++i) wheel.m_vGroundPos[i] = wheel.m_vWheelPos[i] + ray[i];
      wheel.m_vGroundPos[3] = 1.0f;
    }
    wheel.m_boOnGround = hit ? 1 : 0;
    m_boAllWheelsOnGround &= wheel.m_boOnGround;
    m_boAnyWheelOnGround |= wheel.m_boOnGround;
  }
  const float* g0 = m_xWheels[0].m_vGroundPos;
  const float* g1 = m_xWheels[1].m_vGroundPos;
  const float* g2 = m_xWheels[2].m_vGroundPos;
  // The order of the edges, left rear to right rear and then right rear to front, makes the cross
  // product point up. On flat ground with the default offsets a is (1, 0, 0), b is about (-0.52,
  // 0, -0.85) and n is (0, 0.85, 0); swapping them would turn the car over.
  TBVector a = {g2[0] - g1[0], g2[1] - g1[1], g2[2] - g1[2], 1.0f};
  TBVector b = {g0[0] - g2[0], g0[1] - g2[1], g0[2] - g2[2], 1.0f};
  Normalise3(a);
  Normalise3(b);
  const TBVector n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 1.0f};
  // The up vector is eased towards the new normal, so that a bump under one wheel does not jerk
  // the body.
  for (int i = 0; i < 3; ++i) m_vVisualUpVector[i] = Home(m_vVisualUpVector[i], n[i], kUpHomingRate);
  // The pitch from the front wheel's ground against the rear wheels', about the heading.
  TBVector pitch = {0.0f, g0[1] - (g1[1] + g2[1]) * 0.5f,
                    m_xWheels[1].m_vWheelOffset[2] - m_xWheels[0].m_vWheelOffset[2], 1.0f};
  // The default wheels are 115 apart along z, so a front wheel 11.5 higher gives about (0, 0.1,
  // 0.995).
  Normalise3(pitch);
  TBQuaternion q, half, turned, tilted;
  bmVanillaDirectionToQuat(q, pitch, 0.0f);
  // The pitch vector runs along positive z while the front wheel lies at negative z, so half a
  // turn about y is put in before the heading.
  bmVanillaQuatYRotation(half, kPi);
  bmVanillaQuatMultiply(turned, q, half);
  bmVanillaQuatMultiply(tilted, turned, m_qFaceOrientation);
  TBVector direction;
  bmVanillaQuatToDirection(direction, tilted, nullptr);
  TBMatrix look;
  // The look matrix joins the pitched heading with the smoothed up vector, which brings in the
  // sideways lean.
  MatLookAt(look, direction, m_vVisualUpVector, 1);
  TBQuaternion body;
  bmVanillaMatrixToQuat(body, look);
  bmVanillaQuatNorm(body, body);
  // The wheel flags and the up vector are already updated by now, so a missing transform loses
  // only the visible tilt. The tilt is not written to m_qFaceOrientation, which stays the plain
  // heading.
  if (!c->nextTransform) return;
  for (int i = 0; i < 4; ++i) c->nextTransform->orientation[i] = body[i];
  c->nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
  // The node attached first to the character (the car body) takes the same tilt.
  TFAttachmentInfo* first = c->childAttachmentInfo;
  CFWorldNode* child = first ? first->attachChild : nullptr;
  if (child && child->nextTransform) {
    for (int i = 0; i < 4; ++i) child->nextTransform->orientation[i] = body[i];
    child->nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
  }
}

// --- Race end and script operations ----------------------------------------------------------------------

void CMainCharacterStateDrive::EndRace() {
  bkPrintf("CMainCharacterStateDrive: the race has ended\n");
  m_boRaceEnded = 1;
  if (m_pxSkidSound)
    if (CSFXManager* sounds = LevelSounds()) sounds->SetSoundVolume(m_pxSkidSound, 0);
  StopSkidSound();
  m_pxDrivingSoundManager->Shutdown();
  ShowWheelEffects(0);
}

// Clearing m_fVelocity alone would not stop the car, because ApplyVelocity reads the old motion
// back from the transform and only blends it towards the target. The heading and the turn amount
// are kept.
void CMainCharacterStateDrive::ZeroCarVelocity() {
  m_fVelocity = 0.0f;
  SetVector(m_vMoveVector, 0.0f, 0.0f, 0.0f);
  SetVector(m_vLerpedVector, 0.0f, 0.0f, 0.0f);
  if (CFMovingTransform* moving = MainCharacter()->movingTransform) SetVector(moving->velocityPer60th, 0.0f, 0.0f, 0.0f);
}

// Passes a collision on to the prop that was hit, with the car's prop as the one hitting. A body
// with no node, or whose node is not a prop, gives a null owner: as the second body it is ignored.
// The impact point is null when no collision record comes with the call, and the result is 1 in
// every case.
int CMainCharacterStateDrive::DrivingCollisionCallback(_TBSimulation*, _TBBody* i_pxBody, _TBBody* i_pxBody2,
                                                       _TBSimulationCollision* i_pxCollision, int) {
  auto owner = [](_TBBody* body) -> CPropBase* {
    if (!body || !body->feSimulationObjectNode) return nullptr;
    return dynamic_cast<CPropBase*>(static_cast<CFWorldNode*>(body->feSimulationObjectNode));
  };
  CPropBase* hit = owner(i_pxBody2);
  float* impact = i_pxCollision ? i_pxCollision->collision.impact : nullptr;
  // A speed-up pad gives its boost through this hit.
  if (hit) hit->Hit(EPSEHIT_TYPE_PLAYER_DRIVING, owner(i_pxBody), nullptr, impact, 0.0f);
  return 1;
}
