// The motion-controlled object (see the header).
#include "CPropMotionControlledObject.h"

#include <math.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "Game/frResetActionList.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// The share of one play covered in a sixtieth of a second at animation speed 1 and modifier 1: the
// animation goes from 0 to 1 in five sixtieths.
const float MOTION_CONTROLLED_ANIMATION_STEP = 0.2f;
// A modifier of 0.05 aims at half volume; 0.1 and above aim at full volume.
const float MOTION_CONTROLLED_VOLUME_PER_SPEED = 10.0f;

// The motion objects' own collision groups beside the low 16 bits the script gave.
static const int kMotionCollisionGroups = 0x20000;
static const int kMotionExcludedGroups = 0x130000;
static const float kDegreesToRadians = 3.14159265f / 180.0f;

CPropMotionControlledObject::CPropMotionControlledObject()
    : m_pxEntityInfo(nullptr),
      m_fSpeedModifier(0.0f),
      m_fOrigionalAnimFrame(0.0f),
      m_fPositionLerpValue(0.0f),
      m_fRotationLerpValue(0.0f),
      m_fAnimationLerpValue(0.0f),
      m_fVolumeLerp(0.0f),
      m_nTotalRotations(0),
      m_nRotations(0),
      m_nSoundCRC(0),
      m_boUpdateActionList(0),
      m_pxOperateSound(nullptr) {
  // Positions start at the origin and orientations at the identity quaternion; both are 0, 0, 0,
  // 1.
  for (float* v : {m_vOrigionalPosition, m_vFinalPosition, m_qOrigionalOrientation, m_qFinalOrientation})
    v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
  m_unControlFlags.unAllFlags = 0;
}

CPropMotionControlledObject::~CPropMotionControlledObject() {}

EPropBaseType CPropMotionControlledObject::GetType() { return EPROPBASE_MOTION_CONTROLLED_OBJECT; }

// --- Life cycle -----------------------------------------------------------------------------------------

void CPropMotionControlledObject::ParseNode(CFMode_World* i_pxWorld) {
  CPropGameObject::ParseNode(i_pxWorld);
  if (simObjectType == EFSIMOBJECT_NONE) return;
  // The script's upper 16 bits are replaced, not added to: 0x00050003 becomes 0x00020003.
  collisionGroups = (collisionGroups & 0xFFFF) | kMotionCollisionGroups;
  excludedCollisionGroups = (excludedCollisionGroups & 0xFFFF) | kMotionExcludedGroups;
  if (object && object->cNode)
    bcCollisionNodeSetCollisionGroups(object->cNode, (int)0xFFFF0000, collisionGroups, (int)0xFFFF0000,
                                      excludedCollisionGroups, 1, 1);
}

void CPropMotionControlledObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // UpdateMovement and UpdateActions later reach the completion actions through this pointer. It
  // is null when the entity class is of another type.
  if (i_nFixupPass == 0) m_pxEntityInfo = entityClass ? dynamic_cast<CECMotionControlledObject*>(entityClass) : nullptr;
  if (i_nFixupPass != 1) return;
  m_fOrigionalAnimFrame = 0.0f;
  if (transform) {
    // The start pose is taken once. Positions and orientations are later worked out from it and a
    // lerp value, not added up frame by frame, so rounding errors do not build up.
    for (int k = 0; k < 4; ++k) {
      m_vOrigionalPosition[k] = transform->position[k];
      m_qOrigionalOrientation[k] = transform->orientation[k];
    }
  }
  const _TFEMotionControlledObjectPSD* s = Settings();
  // Without movement control the end stays at the origin. It does no harm there, because
  // SetMovement then leaves boLerpPosition off.
  m_vFinalPosition[0] = m_vFinalPosition[1] = m_vFinalPosition[2] = 0.0f;
  m_vFinalPosition[3] = 1.0f;
  if (s && s->movementControlled) {
    float motion[4] = {s->motionVector[0], s->motionVector[1], s->motionVector[2], 1.0f};
    // The motion is turned into world space by the start orientation: an object set a quarter turn
    // about y moves along the world's x axis for a motion along its own z.
    if (s->movementInLocalAxis) bmVanillaQuatRotateVector(m_qOrigionalOrientation, motion);
    for (int k = 0; k < 3; ++k) m_vFinalPosition[k] = m_vOrigionalPosition[k] + motion[k];
  }
  if (simObjectType == EFSIMOBJECT_BODY && body) bcBodySetPushingGroups(body, 1, 1, 0, 0);
  // Zero stands for no sound, and SetMovement tests for it.
  m_nSoundCRC = s ? (int)s->controllingSound.attributeCRC : 0;
}

// Can be called again at no cost, since the handle is cleared. SetMovement starts a new sound only
// while the handle is null, so a handle left set would keep the object silent on its next run.
void CPropMotionControlledObject::StopOperateSound() {
  if (!m_pxOperateSound) return;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager) level->m_pxSFXManager->StopSound(m_pxOperateSound);
  m_pxOperateSound = nullptr;
}

void CPropMotionControlledObject::PreShutdown(int i_nShutdownPass) {
  // The sound was started with this object's transform, so it is ended before the base class shuts
  // down.
  StopOperateSound();
  CPropGameObject::PreShutdown(i_nShutdownPass);
}

void CPropMotionControlledObject::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC,
                                                          unsigned int localCRC) {
  CPropGameObject::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  RegisterOwnResourceClient(worldPtr, globalCRC, localCRC);
}

void CPropMotionControlledObject::UnregisterResourceClients() {
  // The reverse of the order of registration: the object's own client goes before the base
  // class's.
  UnregisterOwnResourceClient();
  CPropGameObject::UnregisterResourceClients();
}

CFActorResource* CPropMotionControlledObject::CreateActorResource(unsigned int i_un32PackageCRC, char* i_szActorName) {
  return NewActorResource(i_un32PackageCRC, i_szActorName);
}

int CPropMotionControlledObject::Load(_TBPackageIndex* pakIndex) {
  if (!CPropGameObject::Load(pakIndex)) return 0;
  const _TFEMotionControlledObjectPSD* s = Settings();
  // An object without a default animation shows its action animation instead, frozen at the
  // present lerp value rather than at the start.
  if (s && s->animationControlled && !SetupDefaultAnimation()) SetupActionAnimation(m_fAnimationLerpValue);
  return 1;
}

// --- Animations -----------------------------------------------------------------------------------------

int CPropMotionControlledObject::SetupDefaultAnimation() {
  const _TFEMotionControlledObjectPSD* s = Settings();
  const unsigned int anim = s ? s->defaultAnimation.attributeCRC : 0;
  // The 0 tells Load that there is no default animation, so that it can fall back on the action
  // animation.
  if (!anim) return 0;
  ClearDefaultAnim(0);
  PlayAnimOfType(anim, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_TYPE, 0, -1, 0.5f, 1.0f, 0.0f);
  SetAnimFrame(anim, 0.0f);
  // With this flag off UpdateMovement skips UpdateAnimation, so the default animation plays by
  // itself until SetupActionAnimation sets the flag again.
  m_unControlFlags.boActionAnimPlaying = 0;
  return 1;
}

int CPropMotionControlledObject::SetupActionAnimation(float i_fAnimPosition) {
  const _TFEMotionControlledObjectPSD* s = Settings();
  const unsigned int anim = s ? s->actionAnimation.attributeCRC : 0;
  if (!anim) return 0;
  ClearDefaultAnim(0);
  PlayAnimOfType(anim, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
  SetAnimFrame(anim, i_fAnimPosition);
  // Frozen: the object positions the animation by hand.
  SetAnimSpeed(0, 0.0f, 0.0f, 1);
  m_unControlFlags.boActionAnimPlaying = 1;
  return 1;
}

// --- Driving ----------------------------------------------------------------------------------------------

void CPropMotionControlledObject::SetMovement(float i_fSpeedModifier) {
  const _TFEMotionControlledObjectPSD* s = Settings();
  if (m_unControlFlags.boLocked || !s) return;
  // The sign becomes the direction and the size becomes the speed: -0.5 sets reverse with a
  // modifier of 0.5. A modifier of 0 halts the object but leaves its lerps on with steps of 0, so
  // an interactive object still gets its velocity brought down.
  m_unControlFlags.boReverse = i_fSpeedModifier < 0.0f;
  m_fSpeedModifier = fabsf(i_fSpeedModifier);
  // Each lerp switches itself off when it runs past a limit, so every call has to switch them on
  // again; that is what lets an object at its end be driven back.
  m_unControlFlags.boLerpPosition = s->movementControlled ? 1 : 0;
  m_unControlFlags.boLerpRotation = s->rotationControlled ? 1 : 0;
  m_unControlFlags.boLerpAnimation = s->animationControlled ? 1 : 0;
  // Only a run from the start sets up the action animation. Part of the way along it is already in
  // place, and setting it up again would throw it back to frame 0.
  if (s->animationControlled && i_fSpeedModifier != 0.0f && AtStart()) SetupActionAnimation(0.0f);
  // Calls made while the sound runs leave it alone, so repeated calls neither stack sounds nor
  // restart the fade from zero.
  if (m_nSoundCRC && i_fSpeedModifier != 0.0f && !m_pxOperateSound) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && level->m_pxSFXManager)
      m_pxOperateSound = level->m_pxSFXManager->PlayAdvancedSound((unsigned int)m_nSoundCRC, 0, 1, transform, nullptr, 1,
                                                                  0, 0, 0, 0.0f);
    m_fVolumeLerp = 0.0f;
  }
}

int CPropMotionControlledObject::AtStart() {
  if (m_unControlFlags.boLocked) return 1;
  const _TFEMotionControlledObjectPSD* s = Settings();
  // An object without settings, like a locked one, answers 1 both here and in AtEnd, so a caller
  // waiting for either is not held up. Parts that are not controlled count as arrived.
  if (!s) return 1;
  // Exact comparison works because the lerps are clamped to exactly 0 or 1 when they run past a
  // limit.
  return (!s->movementControlled || m_fPositionLerpValue == 0.0f) &&
         (!s->rotationControlled || m_fRotationLerpValue == 0.0f) &&
         (!s->animationControlled || (m_nRotations == 0 && m_fAnimationLerpValue == 0.0f));
}

int CPropMotionControlledObject::AtEnd() {
  if (m_unControlFlags.boLocked) return 1;
  const _TFEMotionControlledObjectPSD* s = Settings();
  if (!s) return 1;
  // The plays are counted from 0: with three plays the end is reached at m_nRotations 2 and an
  // animation value of 1.
  return (!s->movementControlled || m_fPositionLerpValue == 1.0f) &&
         (!s->rotationControlled || m_fRotationLerpValue == 1.0f) &&
         (!s->animationControlled || (m_nRotations == s->animationPlays - 1 && m_fAnimationLerpValue == 1.0f));
}

void CPropMotionControlledObject::UpdateActions() {
  // A list that returns zero is not done yet: the flag stays set and Update runs it again next
  // frame.
  if (!m_pxEntityInfo || frExecActionList(&m_pxEntityInfo->completionActions)) m_boUpdateActionList = 0;
}

// --- The frame ----------------------------------------------------------------------------------------------

void CPropMotionControlledObject::Update() {
  CPropGameObject::Update();
  if (m_pxOperateSound) {
    // Running in reverse aims at silence, so the sound fades on the way back.
    const float target = m_unControlFlags.boReverse ? 0.0f : m_fSpeedModifier * MOTION_CONTROLLED_VOLUME_PER_SPEED;
    // The volume goes halfway to the target each frame: towards 1 from 0 it takes 0.5, 0.75,
    // 0.875. Large targets are cut after the averaging, so modifier 1 (target 10) gives 5, cut to
    // 1, on the first frame.
    m_fVolumeLerp = fminf(fmaxf((m_fVolumeLerp + target) * 0.5f, 0.0f), 1.0f);
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && level->m_pxSFXManager) level->m_pxSFXManager->SetSoundVolume(m_pxOperateSound, m_fVolumeLerp);
    // A lock ends the sound at once, whatever its volume. A reverse run keeps the sound even when
    // silent, because its modifier is not 0.
    if ((m_fSpeedModifier == 0.0f && m_fVolumeLerp == 0.0f) || m_unControlFlags.boLocked) StopOperateSound();
  }
  // Movement comes before the actions, so a list armed by the lock this frame also starts this
  // frame.
  UpdateMovement();
  if (m_boUpdateActionList) UpdateActions();
}

/// The signed step of one lerp this frame.
static float LerpStep(float speed, float modifier, bool reverse) {
  // Scaled by the frame time in sixtieths: speed 0.01 with modifier 1 steps 0.01 at 60 frames a
  // second and 0.02 at 30. The modifier has no sign here, so the direction comes from the reverse
  // flag.
  const float step = speed * CFSystem::deltaT60ths * modifier;
  return reverse ? -step : step;
}

void CPropMotionControlledObject::UpdatePosition(const _TFEMotionControlledObjectPSD& s) {
  float& p = m_fPositionLerpValue;
  p += s.movementLerp * LerpStep(s.movementSpeed, m_fSpeedModifier, m_unControlFlags.boReverse);
  // Written as a negated range so that a NaN is caught too; it ends up at 0. Landing exactly on 0
  // or 1 leaves the lerp on for another frame.
  if (!(p >= 0.0f && p <= 1.0f)) {
    p = p > 1.0f ? 1.0f : 0.0f;
    m_unControlFlags.boLerpPosition = 0;
  }
  float position[4];
  for (int k = 0; k < 3; ++k) position[k] = m_vOrigionalPosition[k] + (m_vFinalPosition[k] - m_vOrigionalPosition[k]) * p;
  position[3] = 1.0f;
  if (s.interactive && !nodeFlags.isStatic && movingTransform && p > 0.0f && p < 1.0f) {
    // Moved through the body's velocity, so that whatever stands on it is carried along.
    const float dt = CFSystem::deltaT60ths;
    // The velocity that covers the remaining distance in this one frame: 0.5 units with a frame of
    // 2 sixtieths gives 0.25 per sixtieth. As it is measured from where the object really is, a
    // lag from the last frame is made up. PostUpdate passes it to the body.
    for (int k = 0; k < 3; ++k)
      movingTransform->velocityPer60th[k] = dt > 0.0f ? (position[k] - transform->position[k]) / dt : 0.0f;
    return;
  }
  // At either end the velocity is cleared first, or the last frame's speed would carry the object
  // past the place set below.
  if (s.interactive && !nodeFlags.isStatic && movingTransform)
    movingTransform->velocityPer60th[0] = movingTransform->velocityPer60th[1] = movingTransform->velocityPer60th[2] = 0.0f;
  if (!nextTransform) return;
  for (int k = 0; k < 4; ++k) nextTransform->position[k] = position[k];
  nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
}

void CPropMotionControlledObject::PlaceOrientation() {
  if (simObjectType == EFSIMOBJECT_BODY && body) {
    static const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Clears any spin left by the interactive branch of UpdateRotation; otherwise the body would
    // go on turning from the orientation set next.
    bcBodySetAngularVelocity(body, still, EBBODYSPACEREF_WORLD);
    bcBodySetOrientation(body, m_qFinalOrientation, EBBODYPOSREF_CENTREOFROTATION);
  }
  // The node follows too, so that the push of its next transform into the body agrees with it (and an
  // object without a body still turns).
  if (!nextTransform) return;
  for (int k = 0; k < 4; ++k) nextTransform->orientation[k] = m_qFinalOrientation[k];
  nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
}

void CPropMotionControlledObject::UpdateRotation(const _TFEMotionControlledObjectPSD& s) {
  float& r = m_fRotationLerpValue;
  r += s.rotationLerp * LerpStep(s.rotationSpeed, m_fSpeedModifier, m_unControlFlags.boReverse);
  if (!s.circularRotation) {
    if (!(r >= 0.0f && r <= 1.0f)) {
      r = r > 1.0f ? 1.0f : 0.0f;
      m_unControlFlags.boLerpRotation = 0;
    }
  } else if (r > 1.0f) {
    // A circular rotation wraps and keeps the remainder, 1.1 becoming 0.1, and does not switch its
    // lerp off, so it goes on turning. One subtraction is enough while a step is no longer than 1.
    r -= 1.0f;
  } else if (r < 0.0f) {
    r += 1.0f;
  }
  float q[4];
  // The angles are scaled before the quaternion is made: a vector of (0, 90, 0) at 0.5 gives 45
  // degrees about y. This also allows turns above 180 degrees, which blending two end orientations
  // the short way would lose.
  bmVanillaEulerToQuatXYZ(q, s.rotationVector[0] * r * kDegreesToRadians, s.rotationVector[1] * r * kDegreesToRadians,
                          s.rotationVector[2] * r * kDegreesToRadians);
  // Kept before it is overwritten, since the spin below is worked out from the difference between
  // the two.
  float previous[4] = {m_qFinalOrientation[0], m_qFinalOrientation[1], m_qFinalOrientation[2], m_qFinalOrientation[3]};
  bmVanillaQuatMultiply(m_qFinalOrientation, q, m_qOrigionalOrientation);
  const float p = m_fPositionLerpValue;
  const float dt = CFSystem::deltaT60ths;
  // It is the position's lerp that is tested: only an object that is also part of the way along
  // its movement turns by spin. One that only rotates has p at 0 and is placed directly.
  if (s.interactive && p > 0.0f && p < 1.0f && dt > 0.0f) {
    // The body turns at the rate of this frame's step (previous then step = final), in world space.
    if (simObjectType != EFSIMOBJECT_BODY || !body) return;
    // For a unit quaternion the conjugate is the inverse, so the product is the turn made in this
    // frame alone.
    const float inverse[4] = {-previous[0], -previous[1], -previous[2], previous[3]};
    float step[4], axisAngle[4];
    bmVanillaQuatMultiply(step, inverse, m_qFinalOrientation);
    bmVanillaQuatToRotation(axisAngle, step);
    float angle = axisAngle[3];
    // Takes the short way round: a step read as 350 degrees becomes -10, so the body does not spin
    // almost a full turn in one frame.
    if (angle > 3.14159265f) angle -= 2.0f * 3.14159265f;
    // From radians a frame to radians a second: 0.02 in a frame of 2 sixtieths gives 0.02 * 60 / 2
    // = 0.6.
    const float perSecond = angle * 60.0f / dt;
    const float spin[4] = {axisAngle[0] * perSecond, axisAngle[1] * perSecond, axisAngle[2] * perSecond, 1.0f};
    bcBodySetAngularVelocity(body, spin, EBBODYSPACEREF_WORLD);
    return;
  }
  PlaceOrientation();
}

void CPropMotionControlledObject::UpdateAnimation(const _TFEMotionControlledObjectPSD& s) {
  float& a = m_fAnimationLerpValue;
  a += MOTION_CONTROLLED_ANIMATION_STEP * LerpStep(s.animationSpeed, m_fSpeedModifier, m_unControlFlags.boReverse);
  if (a > 1.0f) {
    // On the last play the value stops at 1. Before that the excess carries over, so 1.1 in play 0
    // becomes 0.1 in play 1 and the speed stays even.
    if (m_nRotations == s.animationPlays - 1) {
      a = 1.0f;
      m_unControlFlags.boLerpAnimation = 0;
    } else {
      a -= 1.0f;
      ++m_nRotations;
    }
  } else if (a < 0.0f) {
    // In reverse the object steps back into the end of the play before: -0.1 in play 2 becomes 0.9
    // in play 1. Below the first play both values are held at 0.
    if (--m_nRotations < 0) {
      m_nRotations = 0;
      a = 0.0f;
      m_unControlFlags.boLerpAnimation = 0;
    } else {
      a += 1.0f;
    }
  }
  SetAnimFrame(s.actionAnimation.attributeCRC, a);
  // AtStart asks for all controlled parts, so while the position or rotation is still on its way
  // back the action animation stays.
  if (AtStart()) SetupDefaultAnimation();
}

void CPropMotionControlledObject::UpdateMovement() {
  const _TFEMotionControlledObjectPSD* s = Settings();
  if (m_unControlFlags.boLocked || !s) return;
  if (m_unControlFlags.boLerpPosition) UpdatePosition(*s);
  if (m_unControlFlags.boLerpRotation) UpdateRotation(*s);
  // Both flags are needed: after a return to the default animation, the frame must not be driven
  // by hand.
  if (m_unControlFlags.boLerpAnimation && m_unControlFlags.boActionAnimPlaying) UpdateAnimation(*s);
  // Tested after the lerps, so the lock falls on the very frame the last part arrives. Without
  // lockAtEnd the object stays free to be driven back.
  if (!s->lockAtEnd || !AtEnd()) return;
  CFActionListEntry* actions = m_pxEntityInfo->completionActions;
  if (actions) frResetActionList(actions);
  m_boUpdateActionList = actions ? 1 : 0;
  // From here on SetMovement and UpdateMovement return at once, so the object keeps its end pose.
  // The lock is part of the saved flags, so a snapshot brings it back or lifts it.
  m_unControlFlags.boLocked = 1;
  if (CFAnimatingActorResource* actor = AnimatingActor()) actor->FlushAnims();
}

void CPropMotionControlledObject::PostUpdate() {
  CPropGameObject::PostUpdate();
  if (nodeFlags.isStatic || !movingTransform) return;
  const _TFEMotionControlledObjectPSD* s = Settings();
  float* v = movingTransform->velocityPer60th;
  // An object that is not interactive is moved by writing its position, so any velocity would move
  // it a second time.
  if (!s || !s->interactive) v[0] = v[1] = v[2] = 0.0f;
  if (simObjectType == EFSIMOBJECT_BODY && body) {
    // The node's velocity is per sixtieth of a second and the body's per second: 0.25 becomes 15.
    const float velocity[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
    bcBodySetVelocity(body, velocity, EBBODYSPACEREF_WORLD);
  }
}

// --- Snapshot -------------------------------------------------------------------------------------------

int CPropMotionControlledObject::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  // The graphic status has to come first and the four values in this order, because UserFunction2
  // reads them back the same way.
  SaveGraphicStatus(nullptr);
  UtilWriteUint32(c, m_unControlFlags.unAllFlags);
  UtilWriteFloat(c, m_fPositionLerpValue);
  UtilWriteFloat(c, m_fRotationLerpValue);
  UtilWriteFloat(c, m_fAnimationLerpValue);
  return 0;
}

int CPropMotionControlledObject::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  // The flag word and three floats, four bytes each. The room is checked before the first read, so
  // a short record changes none of the control values.
  if (!UtilSaveDataFits(c, 16, true)) {
    bkPrintf("CPropMotionControlledObject: the snapshot record of node %08x is cut short at its control values; it "
             "is not read\n",
             crc);
    return 0;
  }
  // Read into locals first, so that a refused record leaves the object's flags and lerp values as
  // they were.
  unsigned int flags = 0;
  float position = 0.0f, rotation = 0.0f, animation = 0.0f;
  UtilReadUint32(c, &flags);
  UtilReadFloat(c, &position);
  UtilReadFloat(c, &rotation);
  UtilReadFloat(c, &animation);
  // Each value is a place between the start and the end; anything else (a NaN included) is refused.
  for (float v : {position, rotation, animation})
    if (!(v >= 0.0f && v <= 1.0f)) {
      bkPrintf("CPropMotionControlledObject: the snapshot record of node %08x holds a control value outside 0..1; "
               "it is refused\n",
               crc);
      return 0;
    }
  m_unControlFlags.unAllFlags = flags;
  m_fPositionLerpValue = position;
  m_fRotationLerpValue = rotation;
  m_fAnimationLerpValue = animation;
  m_nRotations = 0;
  m_fOrigionalAnimFrame = 0.0f;
  // The speed is not in the record, so a restored object stands still until the next SetMovement,
  // even if its lerp flags were saved on.
  m_fSpeedModifier = 0.0f;
  return 0;
}
