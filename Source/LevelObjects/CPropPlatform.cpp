// The platform base (see the header).
#include "CPropPlatform.h"

#include <math.h>
#include <string.h>

#include "CPlatformManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationContact.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/TFAttachmentInfo.h"

// Smallest vertical part of a contact normal that CheckContactWithBody accepts; a contact with a
// flatter normal is one against the side.
const float PLATFORM_CONTACT_NORMAL_MIN = 0.1736482f;

static const float kDegToRad = 0.017453292f;
static const float kPi = 3.14159265f;
// The platforms' collision group and the groups they do not collide with (upper half only).
static const unsigned int kPlatformGroups = 0x00100000u, kPlatformExcludedGroups = 0x00130000u;
// Serves as the mask for both the groups and the excluded groups, so the lower half is left out of
// both.
static const unsigned int kUpperGroupMask = 0xFFFF0000u;
static const int kPlatformPushingGroup = 0x1;
// The share of the tilt error closed per sixtieth of a second.
static const float kTiltErrorPer60th = 0.25f;

// Used both as the identity rotation and as a zero vector whose fourth component is 1.
static const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};

/// The signed shortest angle from `from` to `to`, in [-pi, pi].
static float ShortestAngle(float from, float to) {
  // fmodf keeps the sign and leaves less than a full turn, so one correction is enough. From 3.0
  // to -3.0 the difference is -6.0, which becomes about 0.28: the short way across the seam.
  float d = fmodf(to - from, 2.0f * kPi);
  if (d > kPi) d -= 2.0f * kPi;
  if (d < -kPi) d += 2.0f * kPi;
  return d;
}

/// Moves value towards target by at most step, landing on it when closer.
static float StepTowards(float value, float target, float step) {
  // Landing exactly on the target stops the value from swinging around it. With a step of 0.05,
  // 0.10 goes to 0.15 on the way to 0.30, but straight to 0.12 when that is the target.
  if (fabsf(target - value) <= step) return target;
  return value + (target > value ? step : -step);
}

// The NOOF_ENTRIES values stand for no state chosen yet; PerfomCompleteAction does nothing for
// such a completion state. The class pointer stays null until the first fix-up pass, so methods
// that can run without it test it.
CPropPlatform::CPropPlatform()
    : m_pxPlatformManager(nullptr),
      m_pxEntityClass(nullptr),
      m_fActivationRadiusSQR(0.0f),
      m_fNormalDirection(0.0f),
      m_ePlatformState(EPSEPLATFORM_STATE_NOOF_ENTRIES),
      m_eCompletionState(EPSEPLATFORM_COMPLETION_STATES_NOOF_ENTRIES),
      m_boCanTilt(1),
      m_bSoundNeedsPlaying(0),
      m_boPlayStartSound(0),
      m_boPlatformMoving(0),
      m_boUseCharacterOnContact(0),
      m_boDescendantControlsSound(0),
      m_pxSoundResource(nullptr) {
  m_xPlatformFlags.unAllFlags = 0;
  memcpy(m_xTiltData.vDesiredTilt, kIdentity, sizeof(TBVector));
  m_xTiltData.fCurrentTiltXOrientation = m_xTiltData.fCurrentTiltZOrientation = 0.0f;
  memcpy(m_qInitialOrientation, kIdentity, sizeof(TBQuaternion));
  memcpy(m_qOrientationChange, kIdentity, sizeof(TBQuaternion));
  memcpy(m_vVelocity, kIdentity, sizeof(TBVector));
  memcpy(m_vNodePosition, kIdentity, sizeof(TBVector));
}

CPropPlatform::~CPropPlatform() {}

// --- Helpers ---------------------------------------------------------------------------------------

_TBBody* CPropPlatform::PlatformBody() const {
  // A single body is the platform itself; otherwise the main body stands for the whole, and it may
  // be null.
  if (simObjectType == EFSIMOBJECT_BODY) return body;
  return mainBodyPtr ? *mainBodyPtr : nullptr;
}

// Null while no level is current, which each caller has to allow for.
CSFXManager* CPropPlatform::Sounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

float* CPropPlatform::MovingVelocity() const {
  // movingTransform is used only when the moving flag is set. The velocity is in units per
  // sixtieth of a second, not per second.
  return transform && transform->flags.moving ? movingTransform->velocityPer60th : nullptr;
}

void CPropPlatform::SetTransformVelocity(float x, float y, float z) {
  float* v = MovingVelocity();
  // A platform whose transform cannot move ignores the call.
  if (!v) return;
  v[0] = x, v[1] = y, v[2] = z, v[3] = 1.0f;
}

void CPropPlatform::PlaceAt(const float* i_vPosition) {
  if (!nextTransform) return;
  // Only three floats are copied, so the caller's fourth component does not matter. The move is
  // made on the next transform and marked dirty.
  memcpy(nextTransform->position, i_vPosition, 3 * sizeof(float));
  nextTransform->position[3] = 1.0f;
  nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
}

const float* CPropPlatform::PositionOf(_TBBody* i_pxBody, CFTransform* i_pxTransform) {
  // The body may be null only when a transform is given.
  return i_pxTransform ? i_pxTransform->position : i_pxBody->position;
}

_TBSimulationContact* CPropPlatform::ContactWith(_TBBody* i_pxBody) const {
  _TBBody* own = PlatformBody();
  _TBSimulation* sim = object ? object->simulation : nullptr;
  if (!sim || !i_pxBody) return nullptr;
  // For a system the whole system is tested against the body; for a single body, just that pair.
  if (simObjectType == EFSIMOBJECT_SYSTEM) return bSimIsBodyInContactWithSystem(sim, i_pxBody, system);
  return own ? bSimIsBodyInContactWithBody(sim, own, i_pxBody) : nullptr;
}

int CPropPlatform::CharacterStandsOn(_TBBody* i_pxBody) const {
  _TBBody* own = PlatformBody();
  if (!i_pxBody || !own) return 0;
  // A body that belongs to a system finds its node through the system, a lone body through itself.
  // The stored pointer is a void pointer, so the cast below relies on it having been stored as a
  // CFWorldNodeSimulationObject.
  void* owner = i_pxBody->system ? i_pxBody->system->feSimulationObjectNode : i_pxBody->feSimulationObjectNode;
  if (!owner) return 0;
  const CFWorldNodeSimulationObject* node = static_cast<const CFWorldNodeSimulationObject*>(owner);
  // This asks the rider's character controller what it stands on and needs no contact record.
  return node->character && node->character->groundContactBody == own;
}

// --- Life cycle ------------------------------------------------------------------------------------

void CPropPlatform::ParseNode(CFMode_World* i_pxWorld) {
  CPropGameObject::ParseNode(i_pxWorld);
  _TBBody* own = PlatformBody();
  if (own && own->cNode)
    bcCollisionNodeSetCollisionGroups(own->cNode, (int)kUpperGroupMask, (int)kPlatformGroups, (int)kUpperGroupMask,
                                      (int)kPlatformExcludedGroups, 1, 1);
}

void CPropPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (g_globalData.m_pxPlatformManager) m_pxPlatformManager = g_globalData.m_pxPlatformManager;
    m_pxEntityClass = dynamic_cast<CECPlatform*>(entityClass);
    if (m_pxEntityClass) {
      // Stored squared because CheckContactWithBody compares squared distances: a radius of 300 is
      // kept as 90000.
      m_fActivationRadiusSQR = m_pxEntityClass->activeRadius * m_pxEntityClass->activeRadius;
      m_xPlatformFlags.boNoInteraction = m_pxEntityClass->noInteraction ? 1 : 0;
      m_eCompletionState = m_pxEntityClass->completionState;
      m_fNormalDirection = m_pxEntityClass->normalValue;
    }
    // The rest orientation, which UpdateTilt uses to turn its tilt error into world space.
    // SetActiveState takes it again at each activation.
    if (transform) memcpy(m_qInitialOrientation, transform->orientation, sizeof(TBQuaternion));
  }
  if (i_nFixupPass == fLastFixupPassNumber) {
    // Left to the last pass, since it needs the class and manager found in the first. For a
    // platform that starts inactive the flag is already 0, and the call returns at once.
    SetActiveState(m_pxEntityClass && m_pxEntityClass->initiallyActive, 1, 0, 0);
    if (_TBBody* own = PlatformBody()) bcBodySetPushingGroups(own, kPlatformPushingGroup, kPlatformPushingGroup, 0, 0);
  }
}

void CPropPlatform::PreShutdown(int i_nShutdownPass) { CPropGameObject::PreShutdown(i_nShutdownPass); }

void CPropPlatform::Reset() {
  CPropGameObject::Reset();
  if (m_eCompletionState == EPSEPLATFORM_COMPLETION_STATES_INVISIBLE) ShowPlatform(1);
  // Comes after the line above so that a platform marked dontShow ends up hidden whatever its
  // completion state.
  if (m_pxEntityClass && m_pxEntityClass->dontShow) ShowPlatform(0);
  memcpy(m_xTiltData.vDesiredTilt, kIdentity, sizeof(TBVector));
  m_xTiltData.fCurrentTiltXOrientation = m_xTiltData.fCurrentTiltZOrientation = 0.0f;
}

void CPropPlatform::FullReset() {
  Reset();
  // Reset has already run, so it is not asked for again. Nothing further happens if the platform
  // is already in its initial state.
  SetActiveState(m_pxEntityClass && m_pxEntityClass->initiallyActive, 0, 0, 0);
}

// --- Activation ------------------------------------------------------------------------------------

void CPropPlatform::SetActiveState(int i_boActive, int boReset, int i_boForceStateChange, int i_boFromReLoad) {
  const unsigned int wanted = i_boActive ? 1u : 0u;
  // Repeated calls are harmless: registration and sounds happen only on a change. Loading a
  // snapshot forces its way past this test, because it has already written the flag.
  if (wanted == m_xPlatformFlags.boActive && !i_boForceStateChange) return;
  m_xPlatformFlags.boActive = wanted;
  if (!wanted) {
    StopPlatform();
    if (m_pxPlatformManager) m_pxPlatformManager->UnRegisterPlatform(this);
    m_bSoundNeedsPlaying = 0;
    // Set last on this path; PerfomCompleteAction relies on that when it replaces the state with
    // COMPLETED afterwards.
    m_ePlatformState = EPSEPLATFORM_STATE_STOPPED;
    return;
  }
  const int dontShow = m_pxEntityClass && m_pxEntityClass->dontShow;
  // A dontShow platform is exempt, since it is expected to be hidden until this call shows it.
  if (!dontShow && !(nodeFlags.visible && nodeFlags.enabled)) {
    m_xPlatformFlags.boActive = 0;  // a hidden or disabled platform cannot be switched on
    return;
  }
  if (m_pxPlatformManager) m_pxPlatformManager->RegisterPlatform(this);
  m_ePlatformState = EPSEPLATFORM_STATE_RUNNING;
  if (transform) memcpy(m_qInitialOrientation, transform->orientation, sizeof(TBQuaternion));
  if (boReset) Reset();
  // Must follow Reset, which hides a dontShow platform again.
  if (dontShow) ShowPlatform(1);
  // After a reload the sound starts only if the record said the platform was moving.
  if (!m_boDescendantControlsSound && (!i_boFromReLoad || m_boPlatformMoving)) StartSound();
}

void CPropPlatform::StopPlatform() {
  // The velocity is cleared in each place that holds it: the copy GetVelocity hands out, the
  // transform's, and the body's spin. The body's linear velocity follows in PostUpdate, which
  // derives it from the transform.
  memcpy(m_vVelocity, kIdentity, sizeof(TBVector));
  SetTransformVelocity(0.0f, 0.0f, 0.0f);
  if (_TBBody* own = PlatformBody()) {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bcBodySetAngularVelocity(own, zero, EBBODYSPACEREF_WORLD);
  }
  if (!m_boDescendantControlsSound) StopSound();
}

// Returns 1 only for a continuous platform, telling the caller to carry on; in the other cases the
// end of the movement has been dealt with here.
int CPropPlatform::PerfomCompleteAction() {
  switch (m_eCompletionState) {
    case EPSEPLATFORM_COMPLETION_STATES_CONTINUIOUS:
      return 1;
    case EPSEPLATFORM_COMPLETION_STATES_RESET:
      Reset();
      return 0;
    case EPSEPLATFORM_COMPLETION_STATES_INVISIBLE:
      ShowPlatform(0);
      [[fallthrough]];
    case EPSEPLATFORM_COMPLETION_STATES_PAUSE:
      SetActiveState(0, 0, 0, 0);
      // Written after SetActiveState, which leaves STOPPED behind.
      m_ePlatformState = EPSEPLATFORM_STATE_COMPLETED;
      return 0;
    default:
      return 0;
  }
}

void CPropPlatform::ShowPlatform(int i_boShow) {
  const int show = i_boShow ? 1 : 0;
  ShowNode(show);
  EnableNode(show);
  // A hidden platform also leaves the simulation, so nothing can stand on or bump into it.
  ExcludeFromSimulation(!show);
  if (!m_pxEntityClass || !m_pxEntityClass->attachmentsInheritVisibility || !childAttachmentInfo) return;
  TFAttachmentInfo* first = childAttachmentInfo;
  TFAttachmentInfo* a = first;
  // The attachments may form a ring, so the walk ends on coming back to the first entry, or on a
  // null link. Only direct children are handled here.
  do {
    CFWorldNode* child = a->attachChild;
    if (child) {
      child->ShowNode(show);
      child->EnableNode(show);
      // Children of other classes are shown or hidden but keep their place in the simulation.
      if (child->entityClass && child->entityClass->HasParentClass(EFENTITYCLASSID_PROP_BASE))
        if (CFWorldNodeSimulationObject* o = dynamic_cast<CFWorldNodeSimulationObject*>(child))
          o->ExcludeFromSimulation(!show);
    }
    a = a->next;
  } while (a && a != first);
}

// --- Sounds ----------------------------------------------------------------------------------------

void CPropPlatform::StartSound() {
  // Only raises requests; Update plays the sounds once a sound manager and the class are there.
  m_boPlatformMoving = 1;
  m_bSoundNeedsPlaying = 1;
  m_boPlayStartSound = 1;
}

void CPropPlatform::StopSound() {
  CSFXManager* sfx = Sounds();
  if (m_pxSoundResource) {
    if (sfx) sfx->StopSound(m_pxSoundResource);
    m_pxSoundResource = nullptr;
  }
  // The stopping sound needs m_boPlatformMoving, which is cleared just after, so a second call
  // stays silent.
  if (m_boPlatformMoving && sfx && m_pxEntityClass && transform)
    sfx->PlaySound(m_pxEntityClass->stoppingSound.attributeCRC, 255, transform->position, 1,
                   m_pxEntityClass->minSfxRange, m_pxEntityClass->maxSfxRange);
  m_boPlatformMoving = 0;
}

void CPropPlatform::Update() {
  CPropGameObject::Update();
  CSFXManager* sfx = Sounds();
  // Returning here leaves the requests standing, so they are met in a later update.
  if (!sfx || !m_pxEntityClass) return;
  const CECPlatform* ec = m_pxEntityClass;
  if (m_boPlayStartSound) {
    if (transform) sfx->PlaySound(ec->startingSound.attributeCRC, 255, transform->position, 1, ec->minSfxRange, ec->maxSfxRange);
    m_boPlayStartSound = 0;
  }
  if (m_bSoundNeedsPlaying && !m_pxSoundResource && !m_boDescendantControlsSound) {
    // The class's soundFX goes first; sfx is the fallback when its CRC is 0.
    const unsigned int loop = ec->soundFX.attributeCRC ? ec->soundFX.attributeCRC : ec->sfx;
    m_pxSoundResource = sfx->PlayPositionalRangeSound(loop, 255, 1, ec->minSfxRange, ec->maxSfxRange, transform, nullptr,
                                                      1, 0, crc, (unsigned int)-1, 0.0f);
    // Cleared whether or not a sound came back, so a failed start is not tried again every frame.
    m_bSoundNeedsPlaying = 0;
  }
}

void CPropPlatform::SectorUnloaded() {
  CPropGameObject::SectorUnloaded();
  if (!m_pxSoundResource) return;
  m_bSoundNeedsPlaying = 0;
  // Stops the loop directly and not through StopSound, so no stopping sound plays and
  // m_boPlatformMoving is kept.
  if (CSFXManager* sfx = Sounds()) sfx->StopSound(m_pxSoundResource);
  m_pxSoundResource = nullptr;
}

// --- Contact, riders and tilt ----------------------------------------------------------------------

int CPropPlatform::CheckContactWithBody(_TBBody* i_pxBody, CFTransform*) {
  if (!i_pxBody || !transform) return 0;
  // Only the horizontal distance counts, so height never rules a body out here. This cheap test
  // comes before the contact lookup and also applies to a standing character; a radius of 0 lets
  // nothing through.
  const float dx = transform->position[0] - i_pxBody->lastPosition[0];
  const float dz = transform->position[2] - i_pxBody->lastPosition[2];
  if (!(dx * dx + dz * dz < m_fActivationRadiusSQR)) return 0;
  if (m_boUseCharacterOnContact && CharacterStandsOn(i_pxBody)) return 1;
  _TBSimulationContact* contact = ContactWith(i_pxBody);
  if (!contact) return 0;
  // The sign is turned to suit the given body, whichever side of the pair it was stored on: a
  // stored -0.9 with the body as the second one reads as 0.9.
  const float n = contact->body1 == i_pxBody ? contact->collision.normal[1] : -contact->collision.normal[1];
  const float s = PLATFORM_CONTACT_NORMAL_MIN;
  // A positive direction takes only normals of at least the minimum, a negative one only those at
  // or below its negative, and zero takes both. A value of 0.05 fails in all three cases.
  if (m_fNormalDirection > 0.0f) return n >= s;
  if (m_fNormalDirection < 0.0f) return n <= -s;
  return n >= s || n <= -s;
}

void CPropPlatform::ApplyContactFromBody(_TBBody* i_pxBody, CFTransform* i_pxTransform) {
  if (!m_pxEntityClass || !m_pxEntityClass->tilt || !i_pxBody || !transform) return;
  // A prop without a horizontal extent has no rim to measure the offset against.
  if (!(m_fHorizontalBoundingRadius > 0.0f)) return;
  const float* p = PositionOf(i_pxBody, i_pxTransform);
  // Offsets add up over all riders until UpdateTilt uses and clears them. A rider 50 units off
  // centre on a radius of 200 adds 0.25; two riders on opposite sides cancel out.
  m_xTiltData.vDesiredTilt[0] += (p[0] - transform->position[0]) / m_fHorizontalBoundingRadius;
  m_xTiltData.vDesiredTilt[2] += (p[2] - transform->position[2]) / m_fHorizontalBoundingRadius;
}

void CPropPlatform::GetVelocity(float* o_vVelocity, CFTransform*) {
  memcpy(o_vVelocity, m_vVelocity, sizeof(TBVector));
}

void CPropPlatform::GetOrientation(float* o_qOrientation) {
  // This class sets the value to identity in its constructor and does not change it afterwards, so
  // a subclass that turns has to write it.
  memcpy(o_qOrientation, m_qOrientationChange, sizeof(TBQuaternion));
}

void CPropPlatform::UpdateTilt() {
  CTiltData& t = m_xTiltData;
  // PostUpdate has already checked m_pxEntityClass, and any other caller must do the same.
  const float amount = m_pxEntityClass->tiltAmount * kDegToRad;
  // Limits the summed offsets, so a crowd cannot tilt the platform beyond tiltAmount: a sum of 1.6
  // counts as 1, the full angle.
  const float dx = fminf(fmaxf(t.vDesiredTilt[0], -1.0f), 1.0f);
  const float dz = fminf(fmaxf(t.vDesiredTilt[2], -1.0f), 1.0f);
  // An offset along one horizontal axis tilts the platform about the other, hence the swap.
  const float targetX = -dz * amount, targetZ = dx * amount;
  // tiltSpeed is in degrees per second: 30 allows half a degree in a frame of a sixtieth of a
  // second.
  const float step = m_pxEntityClass->tiltSpeed * kDegToRad * CFSystem::deltaTSeconds;
  t.fCurrentTiltXOrientation = StepTowards(t.fCurrentTiltXOrientation, targetX, step);
  t.fCurrentTiltZOrientation = StepTowards(t.fCurrentTiltZOrientation, targetZ, step);
  // Cleared once read, so riders must report again before each update. With none, the target is
  // zero and the platform eases back to level.
  memcpy(t.vDesiredTilt, kIdentity, sizeof(TBVector));
  _TBBody* own = PlatformBody();
  if (!transform || !own) return;
  float ex = 0.0f, ey = 0.0f, ez = 0.0f;
  bmVanillaQuatToEulerZXY(transform->orientation, &ex, &ey, &ez);
  // Compares the angles the body really has with the eased ones. The Y entry stays 0, so tilting
  // does not steer the heading.
  float error[4] = {ShortestAngle(ex, t.fCurrentTiltXOrientation), 0.0f, ShortestAngle(ez, t.fCurrentTiltZOrientation),
                    1.0f};
  // The frame length is a divisor below, so a paused clock must leave here.
  if ((error[0] == 0.0f && error[2] == 0.0f) || !(CFSystem::deltaT60ths > 0.0f)) return;
  // The error is measured about the platform's own axes, while the angular velocity is set in
  // world space.
  bmVanillaQuatRotateVector(m_qInitialOrientation, error);
  // Gives the spin per second that closes a quarter of the error within this frame. At one
  // sixtieth the scale is 15, so an error of 0.1 radians gives 1.5 radians per second, or 0.025 in
  // the frame. At two sixtieths it is 7.5 over twice the time.
  const float scale = kTiltErrorPer60th / CFSystem::deltaT60ths * 60.0f;
  const float spin[4] = {error[0] * scale, error[1] * scale, error[2] * scale, 1.0f};
  bcBodySetAngularVelocity(own, spin, EBBODYSPACEREF_WORLD);
}

void CPropPlatform::PostUpdate() {
  CPropGameObject::PostUpdate();
  if (m_boCanTilt && m_pxEntityClass && m_pxEntityClass->tilt) UpdateTilt();
  _TBBody* own = PlatformBody();
  if (const float* v = MovingVelocity(); own && v) {
    // Converts from per sixtieth to per second, so 2 units become 120. Repeating this every update
    // keeps the body in step with the transform.
    const float perSecond[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
    bcBodySetVelocity(own, perSecond, EBBODYSPACEREF_WORLD);
  }
}

// --- Snapshot record -------------------------------------------------------------------------------

int CPropPlatform::RecordFits(int n, bool aligned, const char* reader, const char* item) const {
  // Callers must stop reading on 0. The item must not be null, as its first character is read
  // below.
  if (UtilSaveDataFits(g_ppSaveDataPos, n, aligned)) return 1;
  if (*item)
    bkPrintf("%s::UserFunction2: the snapshot record of node %08x is cut short at its %s; it is not read\n", reader, crc,
             item);
  else
    bkPrintf("%s::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", reader, crc);
  return 0;
}

int CPropPlatform::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  SaveGraphicStatus(nullptr);
  UtilWriteUint32(c, m_xPlatformFlags.unAllFlags);
  UtilWriteInt(c, m_boPlatformMoving);
  // Only whether a loop was held is saved, since the pointer means nothing after a reload.
  UtilWriteInt(c, m_pxSoundResource ? 1 : 0);
  return 0;
}

int CPropPlatform::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  // Three values of 4 bytes, in the order UserFunction1 writes them after the graphic status. All
  // are checked before any is applied.
  if (!RecordFits(12, true, "CPropPlatform", "")) return 0;
  unsigned int flags = 0;
  int moving = 0, soundHeld = 0;
  UtilReadUint32(c, &flags);
  UtilReadInt(c, &moving);
  UtilReadInt(c, &soundHeld);
  m_xPlatformFlags.unAllFlags = flags;
  // Must be set before SetActiveState, which reads it to decide whether to start the sound.
  m_boPlatformMoving = moving ? 1 : 0;
  // The flag already holds the loaded value, so without forcing the call would see no change and
  // skip registering or stopping the platform.
  SetActiveState(m_xPlatformFlags.boActive, 0, 1, 1);
  // A loop that was playing before the load is stopped if the record had none.
  if (!soundHeld && m_pxSoundResource) {
    m_bSoundNeedsPlaying = 0;
    if (CSFXManager* sfx = Sounds()) sfx->StopSound(m_pxSoundResource);
    m_pxSoundResource = nullptr;
  }
  return 1;
}
