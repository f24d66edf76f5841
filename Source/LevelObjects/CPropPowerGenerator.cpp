// The power generator, the windmill and the hit charger (see the header).
#include "CPropPowerGenerator.h"

#include <math.h>

#include "Effects/CEffectManager.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "SpinSound.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/FunctionAction.h"

// One figure shared by all generators: the power share, 0 to 1, of whichever generator wrote it
// last. PoweringUp, ReduceGeneratedPower, InitialisePowerGenerated and a record load write it, and
// constructing any generator sets it back to 0.
float CPropPowerGenerator::ms_fPowerGenerated = 0.0f;

static const float kCameraHoldSeconds = 2.0f;
// Lies below kLeastSpeed on purpose of the rule in CPropWindmill::Update: a windmill started at
// this speed turns for the update after the puff, then drops to 0 unless more puffs have raised it
// to 0.01 or above.
static const float kRestingSpeed = 0.001f;  // a puff on a still windmill starts it this slowly
static const float kLeastSpeed = 0.01f;     // below this a windmill stops
static const float kLeastPuffGain = 1.05f;
// Tied to the factor 2 in UpdateCharging: the volume there is twice the time left, so 0.5 seconds
// fades from 1 to 0. A longer time would start the fade above 1.
static const float kChargeFadeSeconds = 0.5f;
static const float kChargeSoundMinRange = 5000.0f, kChargeSoundMaxRange = 10000.0f;
static const float kAnimBlend = 0.5f;
static const unsigned int kAnyPackage = 0xFFFFFFFFu;

// Null outside a level or when the level has no sound manager, so callers test the result before
// use.
static CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

// --- The power generator -------------------------------------------------------------------------

CPropPowerGenerator::CPropPowerGenerator()
    : m_pxEntityInfo(nullptr),
      m_fPowerGenerated(0.0f),
      m_boCameraActive(0),
      m_fCamInteractTimer(0.0f),
      m_boCheckedPowerThisFrame(0),
      m_nActivated(0) {
  ms_fPowerGenerated = 0.0f;
}

// The entity class is resolved in the last fixup pass. Until then, or when the entity is of
// another class, m_pxEntityInfo is null, which is why the other methods test it.
void CPropPowerGenerator::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropObjectMover::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fLastFixupPassNumber)
    m_pxEntityInfo = entityClass ? dynamic_cast<CECPowerGenerator*>(entityClass) : nullptr;
}

// With 30 generated of a maximum of 120 the result is 0.25. The value is not clamped here;
// GeneratePower keeps the power at or below the maximum.
float CPropPowerGenerator::PowerRatio() const {
  // A generator without a maximum counts as full, as the hit charger's display already does.
  const float max = m_pxEntityInfo ? m_pxEntityInfo->maxPowerGeneration : 0.0f;
  return max != 0.0f ? m_fPowerGenerated / max : 1.0f;
}

void CPropPowerGenerator::Update() {
  CECPowerGenerator* ec = m_pxEntityInfo;
  // Cleared before the mover's update, so the next CheckObjectsStatus does its work and later
  // calls in the same frame return at once.
  m_boCheckedPowerThisFrame = 0;
  if (ec && !m_boActiveOperation && m_fPowerGenerated != 0.0f) {
    // Power drains while nobody operates the generator. The gradual rate is an amount per update,
    // not per second: a rate of 0.5 takes 10 to 9.5 in one update.
    if (ec->powerReductionType == EPSEVALUE_REDUCTION_TYPE_GRADUAL)
      ReduceGeneratedPower(ec->reductionRate);
    else if (ec->powerReductionType == EPSEVALUE_REDUCTION_TYPE_SNAP)
      m_fPowerGenerated = 0.0f;
  }
  const _TFEObjectMoverPSD* s = Settings();
  // The camera actions end two seconds after the last PoweringUp, since each call there refills
  // the timer. Clearing m_boCameraActive lets the next operation start them again.
  if (m_boCameraActive && s && s->hasCamera) {
    m_fCamInteractTimer -= CFSystem::deltaTSeconds;
    if (m_fCamInteractTimer <= 0.0f) {
      m_fCamInteractTimer = 0.0f;
      PerformActivationActions(0);
      m_boCameraActive = 0;
    }
  }
  CPropObjectMover::Update();
}

void CPropPowerGenerator::CheckObjectsStatus() {
  if (m_boCheckedPowerThisFrame) return;
  CPropObjectMover::CheckObjectsStatus();
  // The mover's own verdict on the end is dropped: a generator is at its end when its power
  // reaches the maximum.
  m_boAtEnd = 0;
  CECPowerGenerator* ec = m_pxEntityInfo;
  if (ec && m_fPowerGenerated >= ec->maxPowerGeneration) {
    m_boAtEnd = 1;
    // Without holdAtMaxPower the generator empties here and can be filled again, but m_nActivated
    // stays set, so the actions and the effect below do not run a second time.
    m_fPowerGenerated = ec->holdAtMaxPower ? ec->maxPowerGeneration : 0.0f;
    if (!m_nActivated) {
      frExecCompleteActionList(ec->maxPowerActions);
      m_nActivated = 1;
      CFWorldNode* effect = ec->maxPowerEffect.Node();
      if (effect && g_globalData.m_pxEffectManager && transform) {
        // The offset is added along the world axes and does not turn with the generator: an offset
        // of (0, 2, 0) on one at (5, 1, 3) starts the effect at (5, 3, 3).
        const float at[4] = {transform->position[0] + ec->maxPowerEffectOffset[0],
                             transform->position[1] + ec->maxPowerEffectOffset[1],
                             transform->position[2] + ec->maxPowerEffectOffset[2], 1.0f};
        g_globalData.m_pxEffectManager->StartEffect(effect, at, nullptr, parent, 1, 0, 1, 0);
      }
    }
  }
  m_boCheckedPowerThisFrame = 1;
}

// Does nothing once every control object is locked at its end. Otherwise the mover moves first,
// then speed becomes power (speed 0.5 at a ratio of 4 adds 2), and PoweringUp comes last so that
// the shared figure includes the new power.
void CPropPowerGenerator::Operate(float i_fSpeed, float i_fMaxSpeed) {
  const _TFEObjectMoverPSD* s = Settings();
  if (s && s->lockAtEnd && AreAllControlObjectsLocked()) return;
  CPropObjectMover::Operate(i_fSpeed, i_fMaxSpeed);
  if (m_pxEntityInfo) GeneratePower(i_fSpeed * m_pxEntityInfo->operationToPowerRatio);
  PoweringUp();
}

void CPropPowerGenerator::OperateEx(float i_fSpeed) {
  const _TFEObjectMoverPSD* s = Settings();
  if (s && s->lockAtEnd && AreAllControlObjectsLocked()) return;
  CPropObjectMover::OperateEx(i_fSpeed);
  if (m_pxEntityInfo) GeneratePower(i_fSpeed * m_pxEntityInfo->operationToPowerRatio);
  PoweringUp();
}

// Adds up to the maximum and no further: 95 plus 10 with a maximum of 100 gives 100. What happens
// at the maximum is left to CheckObjectsStatus.
void CPropPowerGenerator::GeneratePower(float i_fPowerIn) {
  CECPowerGenerator* ec = m_pxEntityInfo;
  if (!ec || m_fPowerGenerated >= ec->maxPowerGeneration) return;
  m_fPowerGenerated = fminf(m_fPowerGenerated + i_fPowerIn, ec->maxPowerGeneration);
}

void CPropPowerGenerator::ReduceGeneratedPower(float i_fPowerReduction) {
  if (m_fPowerGenerated <= 0.0f) return;
  m_fPowerGenerated = fmaxf(m_fPowerGenerated - i_fPowerReduction, 0.0f);
  ms_fPowerGenerated = PowerRatio();
}

// The first call starts the camera actions and later ones only refill the hold timer, so
// continuous operation does not restart them.
void CPropPowerGenerator::PoweringUp() {
  const _TFEObjectMoverPSD* s = Settings();
  if (s && s->hasCamera) {
    if (!m_boCameraActive) {
      m_boCameraActive = 1;
      PerformActivationActions(1);
    }
    m_fCamInteractTimer = kCameraHoldSeconds;
  }
  ms_fPowerGenerated = PowerRatio();
}

void CPropPowerGenerator::InitialisePowerGenerated() { ms_fPowerGenerated = PowerRatio(); }

// The order power, shared figure, activated flag after the mover's record must match
// ReadGeneratorRecord, as must its count of 12 bytes. Derived kinds append their own values after
// these.
int CPropPowerGenerator::UserFunction1(void* i_pParms) {
  CPropObjectMover::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  UtilWriteFloat(c, m_fPowerGenerated);
  UtilWriteFloat(c, ms_fPowerGenerated);
  UtilWriteInt(c, m_nActivated);
  return 0;
}

// Reads the part common to all kinds. i_nMoreBytes is what the derived kind reads afterwards,
// checked together with these 12 bytes (16 in all for the windmill, 20 for the hit charger), so a
// short record is refused before any generator value is taken. The mover's part has been read by
// then.
int CPropPowerGenerator::ReadGeneratorRecord(const char* reader, int i_nMoreBytes) {
  CPropObjectMover::UserFunction2(nullptr);
  char** c = g_ppSaveDataPos;
  if (!c || !UtilSaveDataFits(c, 12 + i_nMoreBytes, true)) {
    bkPrintf("%s::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", reader, crc);
    return 0;
  }
  float power = 0.0f, shared = 0.0f;
  int activated = 0;
  UtilReadFloat(c, &power);
  UtilReadFloat(c, &shared);
  UtilReadInt(c, &activated);
  // The tests are written as negations so that a NaN, for which every comparison is false, is
  // refused too. The values sit in locals until here, so a refused record leaves the generator's
  // fields as they were.
  if (!(power >= 0.0f) || !(shared >= 0.0f && shared <= 1.0f)) {
    bkPrintf("%s::UserFunction2: node %08x: power %g or share %g out of range; the record is not read\n", reader, crc,
             power, shared);
    return 0;
  }
  m_fPowerGenerated = power;
  ms_fPowerGenerated = shared;  // with several generators the last record read wins
  m_nActivated = activated ? 1 : 0;
  // The camera hold is not part of the record; the next PoweringUp starts it afresh.
  m_boCameraActive = 0;
  m_fCamInteractTimer = 0.0f;
  return 1;
}

int CPropPowerGenerator::UserFunction2(void*) {
  return ReadGeneratorRecord("CPropPowerGenerator", 0);
}

// --- The windmill --------------------------------------------------------------------------------

CPropWindmill::CPropWindmill() : m_pxSpinSound(nullptr), m_bAddedToSpeed(0), m_pxEntityInfo(nullptr), m_fRotationSpeed(0.0f) {}

CPropWindmill::~CPropWindmill() { StopSpinSound(); }

// The windmill has its own m_pxEntityInfo, which hides the generator's field of the same name.
// Code that needs the generator's settings must name CPropPowerGenerator::m_pxEntityInfo.
void CPropWindmill::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPowerGenerator::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fLastFixupPassNumber) m_pxEntityInfo = entityClass ? dynamic_cast<CECWindmill*>(entityClass) : nullptr;
}

// The pointer is dropped even when there is no sound manager, so a stopped sound is not touched
// again and Hit can start a new one.
void CPropWindmill::StopSpinSound() {
  if (!m_pxSpinSound) return;
  if (CSFXManager* sounds = LevelSounds()) sounds->StopSound(m_pxSpinSound);
  m_pxSpinSound = nullptr;
}

// Only a player's puff on a windmill that is worked by blowing, is not locked and has not yet
// reached its maximum is handled here; every other hit goes to the mover.
int CPropWindmill::Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) {
  const _TFEObjectMoverPSD* s = Settings();
  CECWindmill* ec = m_pxEntityInfo;
  if (!ec || !s || (s->lockAtEnd && AreAllControlObjectsLocked()) || m_nActivated ||
      PropEnumValue(s->operatorAction) != EPSEOPERATOR_ACTION_BLOW || hitType != EPSEHIT_TYPE_PLAYER_PUFF)
    return CPropObjectMover::Hit(hitType, collidingObject, force, impactPoint, damage);
  const float f = force ? sqrtf(force[0] * force[0] + force[1] * force[1] + force[2] * force[2]) : 0.0f;
  // The first puff ignores its force and just sets the windmill going. The spin sound starts here
  // too, on the change from rest.
  if (m_fRotationSpeed == 0.0f) {
    m_fRotationSpeed = kRestingSpeed;
    CSFXManager* sounds = LevelSounds();
    if (!m_pxSpinSound && ec->spinSound.attributeCRC && sounds)
      m_pxSpinSound = sounds->PlayAdvancedSound(ec->spinSound.attributeCRC, 0, 1, transform, nullptr, 1, 0, 0, kAnyPackage, 0.0f);
  } else {
    // The puff multiplies the speed. A force of (3, 0, 4) has length 5; at a ratio of 0.3 the
    // factor is 1.5 and a speed of 0.2 becomes 0.3. At a ratio of 0.1 the factor 0.5 is raised to
    // 1.05, so a weak puff does not slow the windmill.
    const float k = f * ec->inputForceToSpeedRatio;
    m_fRotationSpeed *= k < kLeastPuffGain ? kLeastPuffGain : k;
  }
  if (m_fRotationSpeed > ec->maxRotationSpeed) m_fRotationSpeed = ec->maxRotationSpeed;
  // Tells the next Update to leave out the drop-off, so the speed just gained lasts for one full
  // update.
  m_bAddedToSpeed = 1;
  PoweringUp();
  return 0;
}

// Unlike the generator's version, the lock no longer blocks once the maximum has been reached.
// PoweringUp is left to Hit: Update calls this while the windmill spins fast enough, and calling
// it here would keep refilling the camera timer.
void CPropWindmill::Operate(float i_fSpeed, float i_fMaxSpeed) {
  const _TFEObjectMoverPSD* s = Settings();
  if (s && s->lockAtEnd && AreAllControlObjectsLocked() && !m_nActivated) return;
  CPropObjectMover::Operate(i_fSpeed, i_fMaxSpeed);
  if (CPropPowerGenerator::m_pxEntityInfo) GeneratePower(i_fSpeed * CPropPowerGenerator::m_pxEntityInfo->operationToPowerRatio);
}

void CPropWindmill::OperateEx(float i_fSpeed) {
  const _TFEObjectMoverPSD* s = Settings();
  if (s && s->lockAtEnd && AreAllControlObjectsLocked() && !m_nActivated) return;
  CPropObjectMover::OperateEx(i_fSpeed);
  if (CPropPowerGenerator::m_pxEntityInfo) GeneratePower(i_fSpeed * CPropPowerGenerator::m_pxEntityInfo->operationToPowerRatio);
}

// Turns by m_fRotationSpeed per update about one axis (0 is x, 1 is y, 2 is z). It reads the
// current transform and writes the next one, which must be marked dirty. The caller must have
// checked m_pxEntityInfo, as Update does.
void CPropWindmill::Turn() {
  CECWindmill* ec = m_pxEntityInfo;
  if (!nextTransform || !transform) return;
  const float angle = ec->clockwise ? -m_fRotationSpeed : m_fRotationSpeed;
  const int axis = (int)ec->axisOfRotation;
  float q[4];
  bmVanillaEulerToQuatXYZ(q, axis == 0 ? angle : 0.0f, axis == 1 ? angle : 0.0f, axis == 2 ? angle : 0.0f);
  float current[4] = {transform->orientation[0], transform->orientation[1], transform->orientation[2],
                      transform->orientation[3]};
  bmVanillaQuatMultiply(nextTransform->orientation, q, current);
  nextTransform->flags.dirtyTransform = 1;
}

void CPropWindmill::Update() {
  CECWindmill* ec = m_pxEntityInfo;
  if (ec && m_fRotationSpeed != 0.0f) {
    UtilSwitchOnEffectRecursive(this, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
    // Only speed above the threshold does work: with a threshold of 0.2 and a ratio of 5, a speed
    // of 0.5 operates the mover at 1.5.
    if (m_fRotationSpeed >= ec->spinSpeedBeforeOperation)
      Operate((m_fRotationSpeed - ec->spinSpeedBeforeOperation) * ec->speedToOperationRatio, 1.0f);
    Turn();
    if (!m_bAddedToSpeed) {
      // A ratio of 0.1 takes 0.5 to 0.45. Multiplying alone would hardly ever reach 0, and the
      // effects and the sound are switched off only at exactly 0 or below, hence the cut at
      // kLeastSpeed.
      m_fRotationSpeed *= 1.0f - ec->dropOffRatio;
      if (m_fRotationSpeed < kLeastSpeed) m_fRotationSpeed = 0.0f;
    }
  } else if (ec) {
    UtilSwitchOffEffectRecursive(this, 0, 0, 0);
  }
  CPropPowerGenerator::Update();
  m_bAddedToSpeed = 0;
  UpdateSpinSound();
}

// Runs after the drop-off, so pitch and volume follow the speed left at the end of the update, and
// a windmill that has just come to rest falls silent in the same frame.
void CPropWindmill::UpdateSpinSound() {
  CECWindmill* ec = m_pxEntityInfo;
  if (!m_pxSpinSound || !ec) return;
  if (m_fRotationSpeed <= 0.0f) {
    StopSpinSound();
    return;
  }
  CSFXManager::ShiftSoundResourceFrequency(m_pxSpinSound,
                                           SpinSoundSemitones(m_fRotationSpeed, ec->rotationSpeedToMatchSound,
                                                              ec->minSemitoneShift, ec->maxSemitoneShift));
  m_pxSpinSound->SetVolume(SpinSoundVolume(m_fRotationSpeed, ec->rotationSpeedToMatchSound));
}

void CPropWindmill::EnableNode(int i_boEnabled) {
  if (!i_boEnabled) StopSpinSound();
  CPropObjectMover::EnableNode(i_boEnabled);
}

// The speed follows the generator's values; these are the 4 extra bytes UserFunction2 asks for.
int CPropWindmill::UserFunction1(void* i_pParms) {
  CPropPowerGenerator::UserFunction1(i_pParms);
  UtilWriteFloat(g_ppSaveDataPos, m_fRotationSpeed);
  return 0;
}

int CPropWindmill::UserFunction2(void*) {
  if (!ReadGeneratorRecord("CPropWindmill", 4)) return 0;
  float speed = 0.0f;
  UtilReadFloat(g_ppSaveDataPos, &speed);
  // A negative speed or a NaN fails the comparison and is read as standing still.
  m_fRotationSpeed = speed >= 0.0f ? speed : 0.0f;
  return 1;
}

// --- The hit charger -----------------------------------------------------------------------------

CPropHitCharger::CPropHitCharger()
    : m_pxEntityInfo(nullptr),
      m_pxChargeEffect(nullptr),
      m_pxChargeUpSample(nullptr),
      m_pxChargedSample(nullptr),
      m_boFullyCharged(0),
      m_boAllreadyCharged(0),
      m_fChargerHitTimer(0.0f),
      m_fVolumeTimer(0.0f) {}

static unsigned int AnimCRC(EGlobalStringCRC index) { return g_globalData.m_xStringCRCs.GetCRC(index); }

// Can be called every frame: an animation that is already playing is not restarted, and a zero CRC
// plays nothing.
void CPropHitCharger::PlayLoop(EGlobalStringCRC anim, EFAnimLoopStyle style) {
  const unsigned int crc = AnimCRC(anim);
  if (crc && !IsAnimPlaying(crc)) PlayAnimOfType(crc, style, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
}

void CPropHitCharger::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPowerGenerator::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  m_pxEntityInfo = entityClass ? dynamic_cast<CECHitCharger*>(entityClass) : nullptr;
  CFWorldNode* effect = m_pxEntityInfo ? m_pxEntityInfo->chargeEffect.Node() : nullptr;
  m_pxChargeEffect = effect ? dynamic_cast<CFWorldNodeEffect*>(effect) : nullptr;
  // The effect starts switched off; UpdateCharged switches it on when the charge is full and held.
  if (m_pxChargeEffect) {
    UtilSwitchOffEffectRecursive(m_pxChargeEffect, 0, 0, 0);
    UtilSetEffectIntensityRecursive(m_pxChargeEffect, nullptr);
  }
}

int CPropHitCharger::Load(_TBPackageIndex* pakIndex) {
  if (!CPropObjectMover::Load(pakIndex)) return 0;
  PlayLoop(ESTRINGCRC_ANIM_BREATHE, EFANIMLOOPSTYLE_SEGMENT);
  return 1;
}

int CPropHitCharger::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float damage) {
  const _TFEObjectMoverPSD* s = Settings();
  CECHitCharger* ec = m_pxEntityInfo;
  CECPowerGenerator* generator = CPropPowerGenerator::m_pxEntityInfo;
  // The mask keeps hit type 0 in the most significant bit, so type 3 tests 1 << 28. The range test
  // must come first, because a shift by a negative count or by 32 and more is undefined.
  if (ec && s && generator && PropEnumValue(s->operatorAction) == EPSEOPERATOR_ACTION_HIT && (int)hitType >= 0 &&
      (int)hitType < 32 && (ec->hitType.allBits & (1u << (31 - (int)hitType))) && !m_boFullyCharged)
    GeneratePower(damage * generator->operationToPowerRatio);
  return 0;
}

// Replaces the generator's version: the maximum is dealt with at once, here, and not in
// CheckObjectsStatus. With holdWhenAtMax the charger latches full and takes no more power; without
// it, the actions run each time a hit brings the charge to the maximum.
void CPropHitCharger::GeneratePower(float i_fPowerIn) {
  CECPowerGenerator* generator = CPropPowerGenerator::m_pxEntityInfo;
  if (m_boFullyCharged || !generator) return;
  m_fPowerGenerated += i_fPowerIn;
  m_fVolumeTimer = m_fChargerHitTimer = kChargeFadeSeconds;
  if (m_fPowerGenerated >= generator->maxPowerGeneration) {
    m_fPowerGenerated = generator->maxPowerGeneration;
    frExecCompleteActionList(generator->maxPowerActions);
    if (m_pxEntityInfo && m_pxEntityInfo->holdWhenAtMax) m_boFullyCharged = 1;
  }
}

// A charge that is latched full does not drain.
void CPropHitCharger::ReduceGeneratedPower(float i_fPowerReduction) {
  if (m_boFullyCharged) return;
  m_fPowerGenerated = fmaxf(m_fPowerGenerated - i_fPowerReduction, 0.0f);
}

// Adds no power, unlike the generator's version. Update operates the mover with the charge's own
// share, so generating here would let the charge feed itself.
void CPropHitCharger::Operate(float i_fSpeed, float i_fMaxSpeed) {
  CPropObjectMover::Operate(i_fSpeed, i_fMaxSpeed);
  PoweringUp();
}

void CPropHitCharger::OperateEx(float i_fSpeed) {
  CPropObjectMover::OperateEx(i_fSpeed);
  PoweringUp();
}

// Passes over the generator's version. GeneratePower already runs the maximum-power actions, and
// the generator's check could run them again and empty the charge.
void CPropHitCharger::CheckObjectsStatus() { CPropObjectMover::CheckObjectsStatus(); }

void CPropHitCharger::StopChargeUp() {
  CSFXManager* sounds = LevelSounds();
  if (m_pxChargeUpSample && sounds && sounds->IsSoundPlaying(m_pxChargeUpSample)) sounds->StopSound(m_pxChargeUpSample);
  // Forgotten even when the sound had already ended by itself, so a stale pointer is not kept.
  if (sounds) m_pxChargeUpSample = nullptr;
}

// Has two phases: for half a second after a hit the charge-up sound and animation are kept going,
// then the sound fades out. Another hit refills both timers and returns to the first phase.
void CPropHitCharger::UpdateCharging(float ratio) {
  CSFXManager* sounds = LevelSounds();
  if (!sounds) return;
  m_fChargerHitTimer -= CFSystem::deltaTSeconds;
  if (m_fChargerHitTimer > 0.0f) {
    if (!m_pxChargeUpSample || !sounds->IsSoundPlaying(m_pxChargeUpSample))
      m_pxChargeUpSample = m_pxEntityInfo ? sounds->PlayPositionalRangeSound(m_pxEntityInfo->chargeUpSfx.attributeCRC, 255, 0,
                                                                              kChargeSoundMinRange, kChargeSoundMaxRange,
                                                                              transform, nullptr, 0, 0, 0, kAnyPackage, 0.0f)
                                          : nullptr;
    // The pitch rises with the charge: 6 semitones at half, 12 (one octave) at full.
    if (m_pxChargeUpSample) CSFXManager::ShiftSoundResourceFrequency(m_pxChargeUpSample, ratio * 12.0f);
    const unsigned int charge = AnimCRC(ESTRINGCRC_ANIM_CHARGE);
    if (charge && !IsAnimPlaying(charge))
      PlayAnimOfType(charge, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
    return;
  }
  m_fChargerHitTimer = 0.0f;
  // This timer runs only once the hit timer is spent. With 0.25 seconds left the volume is 0.5; at
  // 0 the sound is stopped.
  m_fVolumeTimer = fmaxf(m_fVolumeTimer - CFSystem::deltaTSeconds, 0.0f);
  if (m_pxChargeUpSample && sounds->IsSoundPlaying(m_pxChargeUpSample)) {
    if (2.0f * m_fVolumeTimer > 0.0f)
      sounds->SetSoundVolume(m_pxChargeUpSample, 2.0f * m_fVolumeTimer);
    else
      StopChargeUp();
  }
}

void CPropHitCharger::UpdateCharged(float ratio) {
  PlayLoop(ESTRINGCRC_ANIM_ACTIVATED, EFANIMLOOPSTYLE_SEGMENT);
  if (m_pxChargeEffect && !m_pxChargeEffect->nodeFlags.enabled) {
    UtilSwitchOnEffectRecursive(m_pxChargeEffect, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
    UtilSetEffectIntensityRecursive(m_pxChargeEffect, &ratio);
  }
  CSFXManager* sounds = LevelSounds();
  if (!sounds) return;
  StopChargeUp();
  // A charger restored full from a snapshot has m_boAllreadyCharged set and does not sound as if
  // it had just been charged.
  if ((!m_pxChargedSample || !sounds->IsSoundPlaying(m_pxChargedSample)) && !m_boAllreadyCharged && m_pxEntityInfo)
    m_pxChargedSample = sounds->PlayPositionalRangeSound(m_pxEntityInfo->chargedSfx.attributeCRC, 255, 1, kChargeSoundMinRange,
                                                         kChargeSoundMaxRange, transform, nullptr, 0, 0, 0, kAnyPackage, 0.0f);
}

void CPropHitCharger::Update() {
  CECPowerGenerator* generator = CPropPowerGenerator::m_pxEntityInfo;
  if (generator && m_fPowerGenerated > 0.0f) {
    if (!m_boFullyCharged) {
      if (generator->powerReductionType == EPSEVALUE_REDUCTION_TYPE_GRADUAL)
        ReduceGeneratedPower(generator->reductionRate * CFSystem::deltaTSeconds);
      else if (generator->powerReductionType == EPSEVALUE_REDUCTION_TYPE_SNAP)
        m_fPowerGenerated = 0.0f;
    }
    // Taken after the drain, so sound, effect and mover all work with this frame's charge.
    const float ratio = PowerRatio();
    if (!m_boFullyCharged)
      UpdateCharging(ratio);
    else
      UpdateCharged(ratio);
    // The charge drives the mover: at 30 of 120 it is operated at 0.25. This also calls
    // PoweringUp, which publishes the share and holds the camera while any charge is left.
    OperateEx(ratio);
  } else if (generator) {
    if (m_pxChargeEffect && m_pxChargeEffect->nodeFlags.enabled) UtilSwitchOffEffectRecursive(m_pxChargeEffect, 0, 0, 0);
    PlayLoop(ESTRINGCRC_ANIM_BREATHE, EFANIMLOOPSTYLE_SEGMENT);
    StopChargeUp();
  }
  CPropPowerGenerator::Update();
}

// The latch and the power follow the generator's values, 8 bytes in the order UserFunction2 reads
// them. The power is thus in the record twice, and the second copy is the one that stands after
// loading.
int CPropHitCharger::UserFunction1(void* i_pParms) {
  CPropPowerGenerator::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  UtilWriteInt(c, m_boFullyCharged);
  UtilWriteFloat(c, m_fPowerGenerated);
  return 0;
}

int CPropHitCharger::UserFunction2(void*) {
  if (!ReadGeneratorRecord("CPropHitCharger", 8)) return 0;
  char** c = g_ppSaveDataPos;
  int full = 0;
  float power = 0.0f;
  UtilReadInt(c, &full);
  UtilReadFloat(c, &power);
  m_boFullyCharged = full ? 1 : 0;
  m_fPowerGenerated = power >= 0.0f ? power : 0.0f;
  m_boAllreadyCharged = m_boFullyCharged;
  // Sounds begun before the load belong to the old state. They are stopped and forgotten so that
  // Update starts whatever the restored charge calls for.
  if (CSFXManager* sounds = LevelSounds()) {
    if (m_pxChargeUpSample) sounds->StopSound(m_pxChargeUpSample);
    if (m_pxChargedSample) sounds->StopSound(m_pxChargedSample);
    m_pxChargeUpSample = m_pxChargedSample = nullptr;
  }
  // Without this a restored charger could go on as if it had just been hit.
  m_fChargerHitTimer = 0.0f;
  return 1;
}
