// The blowable object (see the header).
#include "CPropBlowableObject.h"

#include <math.h>

#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "Effects/CEffectManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Player/CPropMainCharacter.h"
#include "SpinSound.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/FunctionAction.h"

// Stores hits as power and turns that power into motion, sound, animation and finally activation.
// Hit adds power between frames; Update then spends it in order: spin, decay, reaction animation,
// camera and spin effect. m_boBlown links the two: a blow sets it, and Update clears it near its
// end, so decay pauses for the frame after a blow. UpdateActivationChecks runs the max-power
// actions once the power is full, and Reactivate runs the matching reset actions. These methods
// depend on m_pxEntityInfo, which is set in the last fix-up pass, and do nothing of their own
// without it.
static const float kLeastSpin = 0.01f;
static const float kContactForce = 100.0f;
static const float kAnimBlend = 0.5f;
static const unsigned int kAnyPackage = 0xFFFFFFFFu;

// Null when no level is loaded, so callers test the result before they play or stop a sound.
static CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

CPropBlowableObject::CPropBlowableObject()
    : m_pxEntityInfo(nullptr),
      m_pxSpinEffect(nullptr),
      m_boBlown(0),
      m_bBlownFromFront(0),
      m_fPowerGenerated(0.0f),
      m_fRotationSpeed(0.0f),
      m_fUseBlowCameraTime(0.0f),
      m_pxSpinSound(nullptr) {}

CPropBlowableObject::~CPropBlowableObject() {
  StopSpinSound();
  // The effect holds the address of m_pxSpinEffect so that it can clear it; this detaches it
  // before the member's memory goes away.
  if (m_pxSpinEffect) m_pxSpinEffect->SetPtrToMe(nullptr);
}

void CPropBlowableObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropInteractiveObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // A missing entity class, or one of another type, leaves this null, and the object then takes no
  // power.
  m_pxEntityInfo = entityClass ? dynamic_cast<CECBlowableObject*>(entityClass) : nullptr;
  if (m_pxEntityInfo && m_pxEntityInfo->hazardousOnContact && simObjectType == EFSIMOBJECT_BODY && body)
    SetContactCallback(ContactCallback);
}

void CPropBlowableObject::GeneratePower(float i_fPower) {
  // Power stops at the maximum: with a maximum of 100, 95 plus 10 gives 100, and further calls
  // change nothing.
  if (!m_pxEntityInfo || m_fPowerGenerated >= m_pxEntityInfo->maxPowerGeneration) return;
  m_fPowerGenerated = fminf(m_fPowerGenerated + i_fPower, m_pxEntityInfo->maxPowerGeneration);
}

void CPropBlowableObject::ReduceGeneratedPower(float i_fPower) {
  if (m_fPowerGenerated <= 0.0f) return;
  m_fPowerGenerated = fmaxf(m_fPowerGenerated - i_fPower, 0.0f);
}

// Compares only the horizontal directions, so a force's height and strength do not matter. With a
// facing of (0, 0, 1), a force of (0, 0, -5) gives a dot product of -1 and counts as from the
// front. A force with no horizontal part gives 0 and also counts as front, while a null force
// counts as back.
int CPropBlowableObject::CheckIfBlownFromFront(float* force) {
  if (!force || !transform) return 0;
  float facing[4];
  bmVanillaQuatToForwardVector(facing, transform->orientation);
  float fx = facing[0], fz = facing[2], gx = force[0], gz = force[2];
  const float fl = sqrtf(fx * fx + fz * fz), gl = sqrtf(gx * gx + gz * gz);
  if (fl > 0.0f) fx /= fl, fz /= fl;
  if (gl > 0.0f) gx /= gl, gz /= gl;
  return fx * gx + fz * gz <= 0.0f ? 1 : 0;
}

int CPropBlowableObject::Hit(EPSEHitType hitType, CPropBase*, float* force, float*, float) {
  CECBlowableObject* ec = m_pxEntityInfo;
  // Hits are ignored while the object is active, so the power and the recorded direction stay as
  // they were at activation.
  if (!ec || m_xFlags.boActive) return 0;
  const unsigned int flag = InteractiveHitFlag(hitType);
  // A hit type present in both sets takes this branch, because it is tested first.
  if (ec->generatePowerHits.allBits & flag) {
    const float f = force ? sqrtf(force[0] * force[0] + force[1] * force[1] + force[2] * force[2]) : 0.0f;
    GeneratePower(ec->powerFromForce ? f * ec->forceToPowerRatio : ec->powerToGenerate);
    m_boBlown = 1;
    // Each blow restarts the camera hold at its full time instead of adding to it.
    if (ec->hasBlowingCamera) m_fUseBlowCameraTime = ec->stickToCameraTime;
  } else if (ec->generateFullPowerHits.allBits & flag) {
    // Fills the power in one hit but does not mark the object as blown, so it neither starts the
    // camera hold nor pauses the decay.
    GeneratePower(ec->maxPowerGeneration);
  } else {
    return 0;
  }
  // The direction is recorded only when the power is full, so the hit that completes the charge
  // decides which action list runs, not the earlier ones.
  if (ec->twoDirectional && m_fPowerGenerated >= ec->maxPowerGeneration) m_bBlownFromFront = CheckIfBlownFromFront(force);
  return 0;
}

int CPropBlowableObject::UpdateActivationChecks() {
  CECBlowableObject* ec = m_pxEntityInfo;
  if (!ec || m_fPowerGenerated < ec->maxPowerGeneration) return 0;
  if (ec->twoDirectional)
    frExecCompleteActionList(m_bBlownFromFront ? ec->maxPowerActionsFromFront : ec->maxPowerActionsFromBack);
  else
    frExecCompleteActionList(ec->maxPowerActions);
  m_boBlown = 0;
  return 1;
}

// Picks the reset list with the same m_bBlownFromFront that chose the max-power list, so a
// two-directional object undoes the side it fired.
void CPropBlowableObject::Reactivate() {
  CPropInteractiveObject::Reactivate();
  CECBlowableObject* ec = m_pxEntityInfo;
  if (!ec) return;
  if (ec->twoDirectional)
    frExecCompleteActionList(m_bBlownFromFront ? ec->resetActionsFromFront : ec->resetActionsFromBack);
  else
    frExecCompleteActionList(ec->resetActionsOneway);
}

void CPropBlowableObject::StopSpinSound() {
  if (!m_pxSpinSound) return;
  if (CSFXManager* sounds = LevelSounds()) sounds->StopSound(m_pxSpinSound);
  m_pxSpinSound = nullptr;
}

void CPropBlowableObject::Spin(CECBlowableObject* ec) {
  // The speed is also the angle added in one Update. With a power of 50 and a ratio of 0.2 it is
  // 50 * 0.01 * 0.2 = 0.1, then capped at maxRotationSpeed.
  m_fRotationSpeed = fminf(m_fPowerGenerated * 0.01f * ec->powerToSpinRatio, ec->maxRotationSpeed);
  if (m_fRotationSpeed < kLeastSpin) {
    m_fRotationSpeed = 0.0f;
    StopSpinSound();
    return;
  }
  if (transform && nextTransform) {
    const float angle = ec->clockwise ? -m_fRotationSpeed : m_fRotationSpeed;
    const int axis = (int)ec->axisOfRotation;
    float q[4], current[4];
    // Only the chosen axis gets the angle; the other two stay 0.
    bmVanillaEulerToQuatXYZ(q, axis == 0 ? angle : 0.0f, axis == 1 ? angle : 0.0f, axis == 2 ? angle : 0.0f);
    for (int k = 0; k < 4; ++k) current[k] = transform->orientation[k];
    // Reads the current transform and writes the next one, so the step is added once to the
    // present orientation; the dirty flag then marks the change.
    bmVanillaQuatMultiply(nextTransform->orientation, q, current);
    nextTransform->flags.dirtyTransform = 1;
  }
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (!m_pxSpinEffect && ec->spinEffect.nodeCrc && effects && transform) {
    const float at[4] = {transform->position[0], transform->position[1] + ec->spinEffectYOffset, transform->position[2], 1.0f};
    if (CFWorldNodeEffect* e = effects->StartEffectByCRC(ec->spinEffect.nodeCrc, at, nullptr, this, 0, 0, 1, 0))
      e->SetPtrToMe(&m_pxSpinEffect);
  }
  CSFXManager* sounds = LevelSounds();
  if (!m_pxSpinSound && ec->spinSound.attributeCRC && sounds)
    m_pxSpinSound = sounds->PlayAdvancedSound(ec->spinSound.attributeCRC, 0, 1, transform, nullptr, 1, 0, 0, kAnyPackage, 0.0f);
  if (m_pxSpinSound) {
    // Pitch and volume are set again on each call, so a sound that is already playing follows the
    // current speed.
    CSFXManager::ShiftSoundResourceFrequency(m_pxSpinSound,
                                             SpinSoundSemitones(m_fRotationSpeed, ec->rotationSpeedToMatchSound,
                                                                ec->minSemitoneShift, ec->maxSemitoneShift));
    m_pxSpinSound->SetVolume(SpinSoundVolume(m_fRotationSpeed, ec->rotationSpeedToMatchSound));
  }
}

void CPropBlowableObject::Update() {
  CPropInteractiveObject::Update();
  CECBlowableObject* ec = m_pxEntityInfo;
  if (!ec) return;
  // With no power and no blow since the last Update, the spin and decay are skipped and a playing
  // reaction animation is held at speed 0.
  if (m_fPowerGenerated == 0.0f && !m_boBlown) {
    if (ec->reactAnim.attributeCRC && IsAnimPlaying(ec->reactAnim.attributeCRC)) SetAnimSpeed(0, 0.0f, 0.0f, 1);
  } else {
    if (ec->rotates) Spin(ec);
    if (!m_boBlown) {
      if (ec->powerReductionType == EPSEVALUE_REDUCTION_TYPE_GRADUAL)
        ReduceGeneratedPower(ec->reductionRate);
      else if (ec->powerReductionType == EPSEVALUE_REDUCTION_TYPE_SNAP)
        m_fPowerGenerated = 0.0f;
    }
    // The filled share of the power, which sets the animation speed; a maximum of 0 counts as full
    // and avoids dividing by zero.
    const float r = ec->maxPowerGeneration != 0.0f ? m_fPowerGenerated / ec->maxPowerGeneration : 1.0f;
    // The speed is passed as an integer where 1024 stands for a ratio of 1, so half power gives
    // 512.
    if (AnimatingActor() && AnimatingActor()->actorInstance) SetAnimSpeed((int)(r * 1024.0f), 0.0f, 0.0f, 1);
    if (!m_xFlags.boActive && ec->reactAnim.attributeCRC)
      PlayAnimOfType(ec->reactAnim.attributeCRC, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_TYPE, 0, -1, kAnimBlend, r, 0.0f);
  }
  UpdateCamera(ec);
  // Cleared only after the decay test above has read it; hits from here on count for the next
  // Update.
  m_boBlown = 0;
  UpdateSpinEffect(ec);
}

void CPropBlowableObject::UpdateCamera(CECBlowableObject* ec) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  if (!ec->hasBlowingCamera || !cameras) return;
  CFWorldNode* blowingNode = ec->blowingCamera.Node();
  CFWorldNode* restoreNode = ec->restoreCamera.Node();
  auto* blowing = blowingNode ? dynamic_cast<CCameraBaseNode*>(blowingNode) : nullptr;
  auto* restore = restoreNode ? dynamic_cast<CCameraBaseNode*>(restoreNode) : nullptr;
  // The hold counts down in seconds after the last blow. Activation ends it early, because the
  // restore branch is then taken even with time left.
  if (!m_xFlags.boActive && m_fUseBlowCameraTime > 0.0f) {
    m_fUseBlowCameraTime -= CFSystem::deltaTSeconds;
    if (blowing && !cameras->IsCurrentOrTargetCamera(blowing))
      cameras->SwitchToCamera(blowing, ec->switchMethod, ec->blendMethod, ec->blendTime, 0, 0, 0, 0, 0);
  } else if (restore && blowing && cameras->IsCurrentOrTargetCamera(blowing)) {
    cameras->SwitchToCamera(restore, ec->switchMethod, ec->blendMethod, ec->blendTime, 0, 0, 0, 0, 0);
  }
}

void CPropBlowableObject::UpdateSpinEffect(CECBlowableObject* ec) {
  if (!m_pxSpinEffect || ec->maxRotationSpeed == 0.0f) return;
  // The share of the top speed, from 0 to 1, is handed to the effect; at 0 the effect is switched
  // off instead.
  float s = m_fRotationSpeed / ec->maxRotationSpeed;
  if (s != 0.0f)
    m_pxSpinEffect->UserFunction4(&s);
  else if (auto* effect = dynamic_cast<CFWorldNodeEffect*>(m_pxSpinEffect))
    effect->SwitchOff();
  // Tested again because switching off may already have cleared the pointer. An effect that is no
  // longer visible is let go here, which allows Spin to start another.
  if (m_pxSpinEffect && !m_pxSpinEffect->nodeFlags.visible) {
    m_pxSpinEffect->SetPtrToMe(nullptr);
    m_pxSpinEffect = nullptr;
  }
}

int CPropBlowableObject::ContactCallback(_TBSimulation*, _TBBody* body, _TBBody* other, _TBSimulationContact*, int) {
  auto* node = body ? static_cast<CFWorldNodeSimulationObject*>(body->feSimulationObjectNode) : nullptr;
  auto* self = node ? dynamic_cast<CPropBlowableObject*>(node) : nullptr;
  return self ? self->Contact(other) : 1;
}

int CPropBlowableObject::Contact(_TBBody* other) {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (m_xFlags.boActive || !player || !other || !transform || !player->transform) return 1;
  // Both sides are compared as the simulation-object base, since a cast to another base of the
  // same object could give a different address.
  if (other->feSimulationObjectNode != static_cast<void*>(static_cast<CFWorldNodeSimulationObject*>(player))) return 1;
  float force[4] = {player->transform->position[0] - transform->position[0],
                    player->transform->position[1] - transform->position[1],
                    player->transform->position[2] - transform->position[2], 1.0f};
  const float len = sqrtf(force[0] * force[0] + force[1] * force[1] + force[2] * force[2]);
  // Pushes the player away from the object with a fixed strength: an offset of (3, 0, 4) has
  // length 5 and becomes (60, 0, 80). If both positions coincide the force is zero, though the hit
  // is still dealt.
  for (int k = 0; k < 3; ++k) force[k] = len > 0.0f ? force[k] / len * kContactForce : 0.0f;
  player->Hit(EPSEHIT_TYPE_ENEMY_GENERAL, this, force, player->transform->position, 1.0f);
  return 1;
}
