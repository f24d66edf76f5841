// The object mover (see the header).
#include "CPropObjectMover.h"

#include <math.h>

#include "CPropMotionControlledObject.h"
#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "Effects/CEffectManager.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/PowLookUpTables.h"
#include "Game/UtilSaveStream.h"
#include "Game/frResetActionList.h"
#include "bKernel/debug.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

// Turns operating input into one signed speed and hands it every frame to the motion-controlled
// objects the mover drives. Operate, OperateEx and Hit only set that speed and raise
// m_boActiveOperation; the next UpdateMovement uses up the flag, or without it lets the mover
// coast or rewind. AnyControlObject is the shared walk over the driven objects, used to pass on
// the speed, test for start and end, and decide whether the job is done. Update refreshes the
// effects and the completion actions before the movement, and m_boLock then stops the movement
// altogether.
const float OBJECT_MOVER_DEFAULT_LET_GO_MODIFIER = 2.0f;
// With operationSpeed, speed and frame time all 1, the animation moves on by 0.25 a frame, so a
// full turn takes about four sixtieths.
const float OBJECT_MOVER_ANIMATION_STEP = 0.25f;
// A coasting speed below this stops.
static const float kInertiaStopSpeed = 0.001f;

CPropObjectMover::CPropObjectMover()
    : m_pxEntityInfo(nullptr),
      m_fSpeed(0.0f),
      m_fRewindDelay(0.0f),
      m_fOperationSpeed(0.0f),
      m_fLetGoModifier(0.0f),
      m_nRotations(0),
      m_nSoundCRC(0),
      m_nCompletedSoundCRC(0),
      m_fSoundMaxRange(0.0f),
      m_fSoundMinRange(0.0f),
      m_unActiveObjects(0),
      m_boActiveOperation(0),
      m_boAtStart(0),
      m_boAtEnd(0),
      m_boLock(0),
      m_boActivateEffectPlayed(0),
      m_boUnLockUpdate(0),
      m_boActivatedActionsComplete(0),
      m_pxUsableIndicatorEffect(nullptr) {}

CPropObjectMover::~CPropObjectMover() {
  // The effect may outlive the mover and holds the address of this member; without the detaching
  // it would later write into freed memory.
  if (m_pxUsableIndicatorEffect) m_pxUsableIndicatorEffect->SetPtrToMe(nullptr);
}

EPropBaseType CPropObjectMover::GetType() { return EPROPBASE_OBJECT_MOVER; }

EPSEObjectType CPropObjectMover::GetObjectType() {
  return m_pxEntityInfo ? m_pxEntityInfo->objectType : EPSEOBJECT_TYPE_NOOF_ENTRIES;
}

// --- The control objects --------------------------------------------------------------------------------

/// The node as a motion-controlled object, or null.
static CPropMotionControlledObject* MotionObject(CFWorldNode* node) {
  // The cast also gives null for a node of another kind, so a slot naming one is passed over and
  // not counted.
  return node ? dynamic_cast<CPropMotionControlledObject*>(node) : nullptr;
}

/// The mover's group, when its class names one.
static CFWorldNodeGroup* MoverGroup(const _TFEObjectMoverPSD* s) {
  CFWorldNode* node = s ? s->moveableObjectGroup.Node() : nullptr;
  return node ? dynamic_cast<CFWorldNodeGroup*>(node) : nullptr;
}

// A visitor that returns false throughout turns this into a plain loop over all objects; one that
// returns true ends the walk early. An object named in a slot that is also a group member is
// visited twice, so a visitor must tolerate repeats.
template <class TVisit>
bool CPropObjectMover::AnyControlObject(TVisit visit) {
  const _TFEObjectMoverPSD* s = Settings();
  if (!s) return false;
  // Every slot is tested: an empty slot may lie before a set one.
  for (const TFWorldNodeRef& slot : m_pxEntityInfo->movableObjects)
    if (CPropMotionControlledObject* object = MotionObject(slot.Node()))
      if (visit(object)) return true;
  CFWorldNodeGroup* group = MoverGroup(s);
  if (!group || !group->nodePtrs) return false;
  // lastUsedItem is an inclusive index and is held within the array: 5 with a maximum of 4 items
  // gives 3. An empty group's -1 makes the loop run zero times.
  const int last = group->lastUsedItem < group->maxGroupItems ? group->lastUsedItem : group->maxGroupItems - 1;
  for (int i = 0; i <= last; ++i) {
    CFWorldNode* member = group->nodePtrs[i];
    const CFEntityClass* c = member ? member->entityClass : nullptr;
    if (!c || (c->classEnum != EFENTITYCLASSID_MOTION_CONTROLLED_OBJECT &&
               !c->HasParentClass(EFENTITYCLASSID_MOTION_CONTROLLED_OBJECT)))
      continue;
    if (CPropMotionControlledObject* object = MotionObject(member))
      if (visit(object)) return true;
  }
  return false;
}

void CPropObjectMover::MoveObjects() {
  AnyControlObject([this](CPropMotionControlledObject* o) {
    // A speed of 0 is handed on as well; that is how the objects learn that the mover has stopped.
    o->SetMovement(m_fSpeed);
    return false;
  });
  const _TFEObjectMoverPSD* s = Settings();
  CFWorldNode* box = s ? s->movingTriggerBox.Node() : nullptr;
  if (box && box->transform && transform)
    for (int k = 0; k < 4; ++k) box->transform->position[k] = transform->position[k];
}

// Only ever clears the two flags, so the caller must set both to 1 first. One object short of the
// end is enough to clear m_boAtEnd for the whole mover.
void CPropObjectMover::CheckObjectsStatus() {
  AnyControlObject([this](CPropMotionControlledObject* o) {
    if (!o->AtStart()) m_boAtStart = 0;
    if (!o->AtEnd()) m_boAtEnd = 0;
    return false;
  });
  const _TFEObjectMoverPSD* s = Settings();
  CFWorldNodeGroup* group = MoverGroup(s);
  // With nothing to drive, no visit clears the flag, and the mover would count as at its end and
  // could lock at once.
  if ((!group && m_unActiveObjects == 0) || (group && group->lastUsedItem < 0)) m_boAtEnd = 0;
}

int CPropObjectMover::AreAllControlObjectsLocked() {
  const _TFEObjectMoverPSD* s = Settings();
  if (!s) return 0;
  const bool rewinds = s->hasRewind != 0;
  const bool undone = AnyControlObject([rewinds](CPropMotionControlledObject* o) {
    // With hasRewind an object resting at its end may still run back, so only its own lock counts
    // as done. Without it, an unlocked object at its end is done too.
    return !o->m_unControlFlags.boLocked && (!o->AtEnd() || rewinds);
  });
  if (undone) return 0;
  // Finding no undone object proves nothing when there are no objects, so a mover with neither
  // counted slots nor a group is never reported as done.
  return m_unActiveObjects != 0 || MoverGroup(s) != nullptr;
}

// --- Life cycle -----------------------------------------------------------------------------------------

void CPropObjectMover::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  m_pxEntityInfo = entityClass ? dynamic_cast<CECObjectMover*>(entityClass) : nullptr;
  if (i_nFixupPass != 1) return;
  m_boActivateEffectPlayed = 0;
  // The count is set, not added to: a repeated fix-up must not take it past the slots.
  m_unActiveObjects = 0;
  const _TFEObjectMoverPSD* s = Settings();
  if (!s) return;
  for (const TFWorldNodeRef& slot : m_pxEntityInfo->movableObjects)
    if (MotionObject(slot.Node())) ++m_unActiveObjects;
  m_nSoundCRC = (int)s->sound.attributeCRC;
  m_nCompletedSoundCRC = (int)s->completedSound.attributeCRC;
  m_fSoundMinRange = s->soundMinRange;
  m_fSoundMaxRange = s->soundMaxRange;
}

void CPropObjectMover::PreShutdown(int i_nShutdownPass) { CPropGameObject::PreShutdown(i_nShutdownPass); }

void CPropObjectMover::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CPropGameObject::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  RegisterOwnResourceClient(worldPtr, globalCRC, localCRC);
}

void CPropObjectMover::UnregisterResourceClients() {
  // Released in the reverse of the order of registration: the mover's own client first, then the
  // base class's.
  UnregisterOwnResourceClient();
  CPropGameObject::UnregisterResourceClients();
}

CFActorResource* CPropObjectMover::CreateActorResource(unsigned int i_un32PackageCRC, char* i_szActorName) {
  return NewActorResource(i_un32PackageCRC, i_szActorName);
}

int CPropObjectMover::Load(_TBPackageIndex* pakIndex) {
  if (!CPropGameObject::Load(pakIndex)) return 0;
  const _TFEObjectMoverPSD* s = Settings();
  const unsigned int anim = s ? s->animation.attributeCRC : 0;
  if (anim) {
    ClearDefaultAnim(0);
    PlayAnimOfType(anim, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
    SetAnimFrame(anim, 0.0f);
    // Zero speed keeps the clip from advancing by itself; from here on its frame comes from
    // m_fOperationSpeed in UpdateMovement.
    SetAnimSpeed(0, 0.0f, 0.0f, 1);
  }
  return 1;
}

void CPropObjectMover::EnableNode(int i_boEnabled) {
  CPropGameObject::EnableNode(i_boEnabled);
  if (!i_boEnabled) SwitchOffUsableIndicator();
  if (!m_pxEntityInfo) return;
  if (m_pxEntityInfo->activateActions) frResetActionList(m_pxEntityInfo->activateActions);
  if (m_pxEntityInfo->deactivateActions) frResetActionList(m_pxEntityInfo->deactivateActions);
}

// --- Sounds ----------------------------------------------------------------------------------------------

void CPropObjectMover::PlayMoverSound(unsigned int soundCRC) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!soundCRC || !level || !level->m_pxSFXManager || !transform) return;
  level->m_pxSFXManager->PlaySound(soundCRC, 255, transform->position, 1, m_fSoundMinRange, m_fSoundMaxRange);
}

void CPropObjectMover::PlaySoundFromExternalSource() { PlayMoverSound((unsigned int)m_nSoundCRC); }
void CPropObjectMover::PlayCompletedSoundFromExternalSource() { PlayMoverSound((unsigned int)m_nCompletedSoundCRC); }

// --- The frame ------------------------------------------------------------------------------------------

void CPropObjectMover::SwitchOffUsableIndicator() {
  CFWorldNode* effect = m_pxUsableIndicatorEffect;
  if (!effect) return;
  UtilSwitchOffEffectRecursive(effect, 0, 0, 0);
  // Detached before the member is cleared, so that the fading effect can't later reset a member
  // that already holds a new indicator.
  effect->SetPtrToMe(nullptr);
  m_pxUsableIndicatorEffect = nullptr;
}

// Settings() is used without a null test, so this may be called only once m_pxEntityInfo is set,
// as Update ensures.
void CPropObjectMover::UpdateEffects() {
  const _TFEObjectMoverPSD* s = Settings();
  CFWorldNode* activated = s->activatedEffect.Node();
  CFWorldNode* indicator = s->usableIndicatorEffect.Node();
  if (!activated && !indicator) return;
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  const float* at = transform ? transform->position : nullptr;
  if (m_boLock || AreAllControlObjectsLocked()) {
    if (!m_boActivateEffectPlayed && activated) {
      if (effects && at) {
        const float raised[4] = {at[0], at[1] + s->activatedEffectOffset, at[2], 1.0f};
        effects->StartEffect(activated, raised, nullptr, nullptr, 0, 0, 0, 0);
      }
      // Set even when the effect manager or the transform was absent, so the start is tried once
      // only. The flag is part of the snapshot, which keeps a restored mover from playing the
      // effect again.
      m_boActivateEffectPlayed = 1;
    }
    SwitchOffUsableIndicator();
    return;
  }
  if (!indicator || m_pxUsableIndicatorEffect || !effects || !at) return;
  const float raised[4] = {at[0], at[1] + s->usableIndicatorEffectOffset, at[2], 1.0f};
  CFWorldNodeEffect* copy = effects->StartEffect(indicator, raised, nullptr, this, 1, 0, 1, 1);
  if (!copy) return;
  // A pooled copy may still point back at its previous owner.
  if (copy->ptrToMe) *copy->ptrToMe = nullptr;
  copy->SetPtrToMe(&m_pxUsableIndicatorEffect);
}

void CPropObjectMover::Update() {
  CPropGameObject::Update();
  if (!m_pxEntityInfo) return;
  UpdateEffects();
  // The list is run again each frame until frExecActionList reports it complete, then the flag
  // ends it. The mover need not be locked: objects that are all done are enough.
  if ((m_boLock || AreAllControlObjectsLocked()) && m_pxEntityInfo->activatedActions && !m_boActivatedActionsComplete)
    m_boActivatedActionsComplete = frExecActionList(&m_pxEntityInfo->activatedActions);
  if (!m_boLock) UpdateMovement();
}

void CPropObjectMover::UpdateMovement() {
  m_boAtStart = m_boAtEnd = 1;
  CheckObjectsStatus();
  const _TFEObjectMoverPSD* s = Settings();
  if (!s) return;
  const float dt = CFSystem::deltaT60ths;
  if (m_boActiveOperation) {
    // The flag lasts for one update, so the operator must call Operate or OperateEx every frame; a
    // frame without a call counts as letting go.
    m_boActiveOperation = 0;
  } else {
    if (m_fRewindDelay > 0.0f) {
      m_fRewindDelay -= dt;
    } else {
      m_fRewindDelay = 0.0f;
      // Stopping at the end lets a rewind begin from rest instead of first using up the forward
      // speed.
      if (m_boAtEnd) m_fSpeed = 0.0f;
    }
    if (s->hasRewind && m_fRewindDelay <= 0.0f && s->rewindSpeed != 0.0f && !s->rotateAllDirections) {
      if (m_fLetGoModifier > 0.0f)
        m_fSpeed = fmaxf(m_fSpeed - (s->rewindSpeed + m_fLetGoModifier) * dt, -(s->rewindSpeedLimiter + m_fLetGoModifier));
      else
        m_fSpeed = fmaxf(m_fSpeed - s->rewindSpeed * dt, -s->rewindSpeedLimiter);
    } else if (m_fSpeed != 0.0f && s->intertia != 0.0f) {
      // The decay follows the frame's length: a factor of 0.9 over two sixtieths leaves about 0.81
      // of the speed. As multiplying never quite reaches 0, the next line cuts off the remainder.
      m_fSpeed *= HomerPow(s->intertia, dt);
      if (fabsf(m_fSpeed) < kInertiaStopSpeed) m_fSpeed = 0.0f;
    }
  }
  MoveObjects();
  m_boAtStart = m_boAtEnd = 1;
  CheckObjectsStatus();
  // At the end the mover's own animation holds still, but the speed has already been handed on, so
  // a rewind can still draw the objects away. m_boUnLockUpdate lets a single update pass this
  // test.
  if (m_boAtEnd && !m_boUnLockUpdate) {
    if (s->lockAtEnd) {
      m_boLock = 1;
      m_fLetGoModifier = 0.0f;
    }
    return;
  }
  m_boUnLockUpdate = 0;
  // Despite its name, m_fOperationSpeed is the position within the current turn, from 0 to 1. The
  // reference makes each change to p a change to the member.
  float& p = m_fOperationSpeed;
  p += OBJECT_MOVER_ANIMATION_STEP * s->operationSpeed * dt * m_fSpeed;
  if (!s->rotateAllDirections) {
    if (p > 1.0f) {
      PlaySoundFromExternalSource();
      ++m_nRotations;
      // The excess is carried into the next turn, so 1.1 becomes 0.1. At most one turn is counted
      // per frame.
      p -= 1.0f;
    } else if (p < 0.0f) {
      // Going backwards from -0.1 with two turns counted leaves one turn and 0.9. With none
      // counted the position stops at 0 without a sound, and the let-go boost ends there.
      if (--m_nRotations < 0) {
        // Back at the start: no turn below 0 is counted.
        m_nRotations = 0;
        m_fLetGoModifier = 0.0f;
        p = 0.0f;
      } else {
        p += 1.0f;
        PlaySoundFromExternalSource();
      }
    }
  } else if (p > 1.0f) {
    // A mover that turns both ways has no start to stop at, so it wraps in either direction and
    // leaves m_nRotations alone.
    PlaySoundFromExternalSource();
    p -= 1.0f;
  } else if (p < 0.0f) {
    PlaySoundFromExternalSource();
    p += 1.0f;
  }
  if (s->animation.attributeCRC) SetAnimFrame(s->animation.attributeCRC, p);
}

// --- Operating --------------------------------------------------------------------------------------------

void CPropObjectMover::Operate(float i_fAcceleration, float i_fMaxSpeed) {
  const _TFEObjectMoverPSD* s = Settings();
  if (m_boLock || !s) return;
  m_boActiveOperation = 1;
  m_fLetGoModifier = 0.0f;
  m_fRewindDelay = s->rewindDelay;
  const float a = i_fAcceleration * CFSystem::deltaT60ths;
  // Drops any rewind speed left over at the start, so that operating begins from rest. m_boAtStart
  // is the result of the last movement update.
  if (m_boAtStart && !s->rotateAllDirections) m_fSpeed = 0.0f;
  if (s->rotateAllDirections && a <= 0.0f) {
    if (a < 0.0f && m_fSpeed > -i_fMaxSpeed) m_fSpeed = fmaxf(m_fSpeed + a, -i_fMaxSpeed);
    return;
  }
  // Only a speed below the limit is raised; a faster one is left as it is. Against a rewind the
  // push must first win back ground: -0.5 with a step of 0.1 gives -0.4.
  if (m_fSpeed < i_fMaxSpeed) m_fSpeed = fminf(m_fSpeed + a, i_fMaxSpeed);
}

void CPropObjectMover::OperateEx(float i_fSpeed) {
  const _TFEObjectMoverPSD* s = Settings();
  if (m_boLock || !s) return;
  m_boActiveOperation = 1;
  m_fLetGoModifier = 0.0f;
  // Taken as given, with no acceleration, upper limit or reset at the start.
  m_fSpeed = i_fSpeed;
  m_fRewindDelay = s->rewindDelay;
}

int CPropObjectMover::Hit(EPSEHitType hitType, CPropBase*, float* force, float*, float) {
  const _TFEObjectMoverPSD* s = Settings();
  if (s && PropEnumValue(s->operatorAction) == EPSEOPERATOR_ACTION_BLOW && hitType == EPSEHIT_TYPE_PLAYER_PUFF && force)
    Operate(sqrtf(force[0] * force[0] + force[1] * force[1] + force[2] * force[2]), 1.0f);
  return 0;
}

void CPropObjectMover::ApplyLetGoModifier() {
  // At position 0 there is nothing to run back, so no boost is set. Otherwise it raises both the
  // rate and the limit of the rewind until the mover is operated again, returns to its start or
  // locks.
  if (m_boLock || m_fOperationSpeed == 0.0f) return;
  const _TFEObjectMoverPSD* s = Settings();
  m_fLetGoModifier = s && s->letGoModifier > 0.0f ? s->letGoModifier : OBJECT_MOVER_DEFAULT_LET_GO_MODIFIER;
}

void CPropObjectMover::PerformActivationActions(int i_boActivate) {
  if (!m_pxEntityInfo) return;
  const _TFEObjectMoverPSD* s = Settings();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (s->hasCamera && level && level->m_pxCameraManager) {
    CCameraBaseNode* camera =
        dynamic_cast<CCameraBaseNode*>(i_boActivate ? s->camera.Node() : s->restoreCamera.Node());
    if (camera)
      level->m_pxCameraManager->SwitchToCamera(camera, (EPSESwitchCamType)PropEnumValue(s->switchMethod),
                                               (EPSEBlendMethod)PropEnumValue(s->blendMethod), s->blendTime, 0, 0, 0,
                                               0, 0);
  }
  CFActionListEntry* actions = i_boActivate ? m_pxEntityInfo->activateActions : m_pxEntityInfo->deactivateActions;
  if (!actions) return;
  // Re-armed before each run, so that the same list can run again at the next activation.
  frResetActionList(actions);
  frExecCompleteActionList(actions);
}

int CPropObjectMover::GetOperationCharacterAnim() {
  switch (PropEnumValue(GetObjectType())) {
    case EPSEOBJECT_TYPE_WINCH: return EPSEOVERLAY_ANIM_ID_WALK_OPERATE;
    case EPSEOBJECT_TYPE_PULLY: return EPSEOVERLAY_ANIM_ID_LEVER_PLATFORM;
    case EPSEOBJECT_TYPE_PULLTAB: return EPSEOVERLAY_ANIM_ID_PULL_TAB;
    default: return -1;
  }
}

// --- Snapshot -----------------------------------------------------------------------------------------------

int CPropObjectMover::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  // UserFunction2 reads in this same order: the graphic status, four ints and the count. A field
  // added here must be added there too, along with its size in the 20-byte test.
  SaveGraphicStatus(nullptr);
  UtilWriteInt(c, m_boAtStart);
  UtilWriteInt(c, m_boAtEnd);
  UtilWriteInt(c, m_boLock);
  UtilWriteInt(c, m_boActivateEffectPlayed);
  UtilWriteUint32(c, m_unActiveObjects);
  return 0;
}

int CPropObjectMover::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  if (!UtilSaveDataFits(c, 20, true)) {
    bkPrintf("CPropObjectMover: the snapshot record of node %08x is cut short at its state; it is not read\n", crc);
    return 0;
  }
  // Read into locals first, so that a refused count leaves the mover's own flags as they were.
  int atStart = 0, atEnd = 0, lock = 0, effectPlayed = 0;
  unsigned int active = 0;
  UtilReadInt(c, &atStart);
  UtilReadInt(c, &atEnd);
  UtilReadInt(c, &lock);
  UtilReadInt(c, &effectPlayed);
  UtilReadUint32(c, &active);
  // The count is of movable-object slots: beyond them the record cannot be the mover's.
  if (active > OBJECT_MOVER_SLOTS) {
    bkPrintf("CPropObjectMover: the snapshot record of node %08x counts %u movable objects, more than its %d slots; "
             "it is refused\n",
             crc, active, OBJECT_MOVER_SLOTS);
    return 0;
  }
  m_boAtStart = atStart;
  m_boAtEnd = atEnd;
  m_boLock = lock;
  m_boActivateEffectPlayed = effectPlayed;
  m_unActiveObjects = active;
  // The motion is not part of the record, so the mover comes back at rest, at position 0 and with
  // no turns counted.
  m_nRotations = 0;
  m_fRewindDelay = 0.0f;
  m_boActiveOperation = 0;
  m_fSpeed = 0.0f;
  m_fOperationSpeed = 0.0f;
  return 0;
}
