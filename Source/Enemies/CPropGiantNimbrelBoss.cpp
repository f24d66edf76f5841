/*
 * Walks a giant boss along a spline, keeps its eye on the player or the laser's target, and
 * flashes it red on hits. PostLoadFixup finds the spline manager and enters the move state. After
 * that, Update picks the animation speed, steps the laser, aims the pupil and runs the state,
 * which writes a velocity and a turned orientation. PostUpdate then passes that velocity to the
 * physics body, so it relies on the state having run first. The flash borrows the actor's render
 * parameters, and shutdown and destruction hand them back. The laser flag and its active time
 * together record whether the beam effect still has to be switched on or off.
 */
#include "CPropGiantNimbrelBoss.h"

#include <math.h>
#include <string.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CPropInteractiveObject.h"
#include "LevelObjects/CSplineManager.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"
#include "frRuntime/CFWorldNodeRoom.h"

// Seconds. UpdateFlash also divides by it to get the fade fraction, so it must not be zero.
const float GIANT_NIMBREL_BOSS_FLASH_RED_TIME = 0.3f;
const float GIANT_NIMBREL_BOSS_FLASH_RED_ALPHA_MAX = 255.0f;
const float GIANT_NIMBREL_BOSS_FLASH_RED_ALPHA_MIN = 32.0f;
const int GIANT_NIMBREL_UNFREEZE_ANIM_SPEED = 200;
const int GIANT_NIMBREL_UNFREEZE_ANIM_SPEED2 = 100;
/// The red shell of the flash.
static const float kShellThickness = 5.0f;
static const int kShellR = 255, kShellG = 32, kShellB = 32;
/// The walk: the animation speed at a travel speed of 1780 with scale 1, and without a scale or manager.
static const float kWalkSpeedPerMille = 1000.0f, kWalkSpeedReference = 1780.0f;
static const int kDefaultAnimSpeed = 500;
static const float kWalkBlend = 0.5f;
/// The iced model is drawn after the boss: its priorities are the boss's plus this, at most 127.
static const int kIcedPriorityStep = 5, kMaxPriority = 127;
// The masks work on the upper 16 bits alone. The excluded value sets all of those except
// 0x00200000.
static const int kFreezeGroups = 0x00040000, kFreezeExcluded = (int)0xFFDF0000u, kGroupMask = (int)0xFFFF0000u;
static const float kHalfTurn = 3.1415927f;

// An active time of -1 means the beam effect is already off, so the first Update does not try to
// switch it off.
CPropGiantNimbrelBoss::CPropGiantNimbrelBoss()
    : m_nUnfreezeAnimCounter(0),
      m_pxSplineManager(nullptr),
      m_pxPupil(nullptr),
      m_fAnimScale(1.0f),
      m_bLaserEye(0),
      m_eLaserTarget(EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT),
      m_fLaserDuration(0.0f),
      m_fLaserActiveTime(-1.0f),
      m_vTargets{nullptr, nullptr},
      m_vDebugVec1{0.0f, 0.0f, 0.0f, 1.0f},
      m_vDebugVec2{0.0f, 0.0f, 0.0f, 1.0f},
      m_vDebugVec3{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxRedFlashRenderParms(new ("File", 0, 0x1001) CFRenderParms()),
      m_pxPreservedRenderParms(nullptr),
      m_fFlashRedTimer(0.0f),
      m_boFlashRedWhenHit(0),
      m_boSetAnimSpeed(1),
      m_fVerticalAlignment(0.0f),
      m_fTargetVerticalAlignment(0.0f),
      m_boUpdateEyeBall(1),
      lazerEffect(nullptr) {
  m_xStateSystem.m_name = "GiantNimbrelBoss";
  m_pxRedFlashRenderParms->SetRenderMode_Normal(0);
  // The shell starts at alpha 0. UpdateFlash sets the alpha again on each step of a running flash.
  m_pxRedFlashRenderParms->SetRenderMode_Shell(1, kShellThickness, kShellR, kShellG, kShellB, 0);
}

CPropGiantNimbrelBoss::~CPropGiantNimbrelBoss() {
  // The actor gets its own parameters back before the flash's reference is dropped, so it is not
  // left drawing with the flash set.
  GiveBackRenderParms();
  if (m_pxRedFlashRenderParms) m_pxRedFlashRenderParms->Release();
  m_pxRedFlashRenderParms = nullptr;
  // Another boss may have registered since, so the global is cleared only when it still points
  // here.
  if (g_globalData.m_pxGiantNimbrel == this) g_globalData.m_pxGiantNimbrel = nullptr;
}

// Gives null when there is no entity class or it is of another kind. Callers have to allow for
// that.
CECGiantNimbrelBoss* CPropGiantNimbrelBoss::BossInfo() const {
  return entityClass ? dynamic_cast<CECGiantNimbrelBoss*>(entityClass) : nullptr;
}

CFleeingCrowdManager* CPropGiantNimbrelBoss::FleeingCrowd() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? dynamic_cast<CFleeingCrowdManager*>(level->m_pxFleeingCrowdManager) : nullptr;
}

// A node can itself be a room, in which case its own room field is not the one wanted.
static CFWorldNodeRoom* RoomOf(CFWorldNode* node) {
  if (!node) return nullptr;
  return node->type == EFWORLDNODETYPE_ROOM ? static_cast<CFWorldNodeRoom*>(node) : node->room;
}

/// The orientation turned half a turn about its own Y axis.
static void HalfTurn(float* io_q) {
  TBQuaternion half;
  bmVanillaQuatYRotation(half, kHalfTurn);
  bmVanillaQuatMultiply(io_q, half, io_q);
}

void CPropGiantNimbrelBoss::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECGiantNimbrelBoss* info = BossInfo();
  // The two ifs are independent: if the first and last pass numbers are equal, both blocks run in
  // one call, set-up before placement.
  if (i_nFixupPass == fFirstFixupPassNumber) {
    // The state is set up once. A state that already has its system is left alone if the fixup
    // runs again.
    if (!m_xStates.xMove.m_stateSystem) m_xStates.xMove.Setup("Move", &m_xStateSystem);
    m_xStates.xMove.m_pxBoss = this;
    m_pxSplineManager = info ? dynamic_cast<CSplineManager*>(info->travelSpline.Node()) : nullptr;
    lazerEffect = info ? info->lazerEffect.Node() : nullptr;
    if (m_pxSplineManager) {
      // A boss with a spline takes the registration even from another boss. One without a spline
      // takes it only when nobody holds it.
      g_globalData.m_pxGiantNimbrel = this;
      m_xStateSystem.ChangeToState(&m_xStates.xMove);
    } else if (!g_globalData.m_pxGiantNimbrel) {
      g_globalData.m_pxGiantNimbrel = this;
    }
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  if (m_pxSplineManager) {
    m_pxSplineManager->ResetSplineTime(-1.0f);
    TBVector p = {0.0f, 0.0f, 0.0f, 1.0f};
    TBQuaternion q = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pxSplineManager->GetCurrentSplinePosition(p, q);
    // The boss faces the opposite way to the spline's orientation. The move state and the snapshot
    // loader apply the same half turn, so changing it in one place would make the boss swing round
    // after placement.
    HalfTurn(q);
    TeleportToPoint(p, q, RoomOf(info ? info->startingRoom.Node() : nullptr));
    m_pxSplineManager->EnableSplineManager(1);
  }
  // A handle of our own: finding one only answers handles that something else has asked for already.
  m_pxPupil = actorResource ? actorResource->GetNewNodeInstancePtr(bkStringCRC("pupil", 0)) : nullptr;
  if (lazerEffect) lazerEffect->ShowNode(0);
  // The crowd is given the address of the live position, and PreShutdown removes the point by that
  // same address.
  if (CFleeingCrowdManager* crowd = FleeingCrowd())
    crowd->AddPersistantScarePoint(reinterpret_cast<const float(*)[3]>(transform->position), boundingRadius);
}

void CPropGiantNimbrelBoss::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CPropCharacter::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  CECGiantNimbrelBoss* info = BossInfo();
  if (!info) return;
  if (CFWorldNodeAdvanced* iced = dynamic_cast<CFWorldNodeAdvanced*>(info->icedModel.Node())) {
    // The sum is capped before it is narrowed to signed char: 125 + 5 gives 127, where a plain
    // cast of 130 would wrap to -126 and draw the iced model at the wrong priority.
    auto above = [](int p) { return (signed char)(p + kIcedPriorityStep > kMaxPriority ? kMaxPriority : p + kIcedPriorityStep); };
    iced->backgroundPriority = above(backgroundPriority);
    iced->midgroundPriority = above(midgroundPriority);
    iced->foregroundPriority = above(foregroundPriority);
  }
  CPropBase* button = dynamic_cast<CPropBase*>(info->bunletFreezeButton.Node());
  if (!button) return;
  // Replaces the upper 16 bits and keeps the lower 16, so whatever the base class put there
  // survives.
  collisionGroups = (collisionGroups & ~kGroupMask) | kFreezeGroups;
  excludedCollisionGroups = (excludedCollisionGroups & ~kGroupMask) | kFreezeExcluded;
  // The button's groups go straight onto its body's collision node, with the same values as the
  // boss's own fields, so this needs a button that already has a body.
  if (_TBBody* b = button->simObjectType == EFSIMOBJECT_BODY ? button->body : nullptr)
    if (b->cNode) bcCollisionNodeSetCollisionGroups(b->cNode, kGroupMask, kFreezeGroups, kGroupMask, kFreezeExcluded, 1, 1);
}

void CPropGiantNimbrelBoss::PreShutdown(int i_nShutdownPass) {
  // Runs on pass 0 and ahead of the base class, while the transform that identifies the scare
  // point and the actor's resource are still in use.
  if (i_nShutdownPass == 0) {
    if (CFleeingCrowdManager* crowd = FleeingCrowd())
      crowd->RemovePersistantScarePoint(reinterpret_cast<const float(*)[3]>(transform->position));
    GiveBackRenderParms();
    if (g_globalData.m_pxGiantNimbrel == this) g_globalData.m_pxGiantNimbrel = nullptr;
    m_bLaserEye = 0;
  }
  CPropCharacter::PreShutdown(i_nShutdownPass);
}

// The answer comes from the freeze button's active flag. With no button, or one that is not an
// interactive object, it is 0.
int CPropGiantNimbrelBoss::IsBunletFrozen() {
  CECGiantNimbrelBoss* info = BossInfo();
  CPropInteractiveObject* button = info ? dynamic_cast<CPropInteractiveObject*>(info->bunletFreezeButton.Node()) : nullptr;
  return button && button->m_xFlags.boActive ? 1 : 0;
}

// A non-null preserved pointer means a flash is holding the actor's parameters. Clearing it makes
// repeated calls harmless, which matters because the flash's end, PreShutdown and the destructor
// all call this.
void CPropGiantNimbrelBoss::GiveBackRenderParms() {
  if (!m_pxPreservedRenderParms) return;
  if (actorResource) actorResource->SetRenderParms(m_pxPreservedRenderParms);
  m_pxPreservedRenderParms->Release();
  m_pxPreservedRenderParms = nullptr;
}

void CPropGiantNimbrelBoss::FlashRed() {
  m_fFlashRedTimer = GIANT_NIMBREL_BOSS_FLASH_RED_TIME;
  // A hit during a flash restarts the timer and stops here. Saving again would store the red
  // parameters as if they were the actor's own.
  if (m_pxPreservedRenderParms || !actorResource) return;
  m_pxPreservedRenderParms = actorResource->renderParms;
  if (m_pxPreservedRenderParms) m_pxPreservedRenderParms->AddRef();
  actorResource->SetRenderParms(m_pxRedFlashRenderParms);
}

void CPropGiantNimbrelBoss::UpdateFlash() {
  // Exactly zero means no flash is running, which is why the end of a flash sets the timer to 0
  // and does not leave it negative.
  if (m_fFlashRedTimer == 0.0f) return;
  m_fFlashRedTimer -= CFSystem::deltaTSeconds;
  if (m_fFlashRedTimer <= 0.0f) {
    m_fFlashRedTimer = 0.0f;
    GiveBackRenderParms();
    return;
  }
  const float f = m_fFlashRedTimer / GIANT_NIMBREL_BOSS_FLASH_RED_TIME;
  // Fades from 255 down to 32 as the timer runs out. With 0.15 s left f is 0.5, giving 16 + 127.5,
  // cut to 143.
  const int alpha = (int)(GIANT_NIMBREL_BOSS_FLASH_RED_ALPHA_MIN * (1.0f - f) + GIANT_NIMBREL_BOSS_FLASH_RED_ALPHA_MAX * f);
  m_pxRedFlashRenderParms->SetRenderMode_Shell(1, kShellThickness, kShellR, kShellG, kShellB, alpha);
}

void CPropGiantNimbrelBoss::EnableNimbrelLaser(int i_bEnable) {
  m_bLaserEye = i_bEnable;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CSFXManager* sfx = level ? level->m_pxSFXManager : nullptr;
  if (i_bEnable) {
    // Zero tells UpdateLaser that this is the first step and the effect must be switched on.
    // Switching off leaves the time as it is, so that Update can see the effect still needs to be
    // turned off.
    m_fLaserActiveTime = 0.0f;
    if (sfx)
      sfx->PlayAdvancedSound(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_SOUND_NIMBREL_LASER), 255, 0, transform, nullptr,
                             1, 0, crc, 0xFFFFFFFFu, 0.0f);
  } else if (sfx) {
    // The sound was started under this node's crc, so the same crc stops it.
    sfx->StopSoundByID(crc);
  }
}

int CPropGiantNimbrelBoss::Hit(EPSEHitType, CPropBase*, float*, float*, float) {
  if (m_boFlashRedWhenHit) FlashRed();
  return 0;
}

// Call it once a frame, because a frozen boss uses up a tremble step on each call.
int CPropGiantNimbrelBoss::NextAnimSpeed() {
  if (m_pxSplineManager && m_pxSplineManager->m_boFrozen) {
    // The tremble: one frame forwards, one back, then still.
    if (m_nUnfreezeAnimCounter <= 0) return 0;
    // The counter is lowered before it is tested: from 2 it becomes 1 and gives 200, then becomes
    // 0 and gives -100, and later calls give 0.
    --m_nUnfreezeAnimCounter;
    return m_nUnfreezeAnimCounter > 0 ? GIANT_NIMBREL_UNFREEZE_ANIM_SPEED : -GIANT_NIMBREL_UNFREEZE_ANIM_SPEED2;
  }
  if (!m_pxSplineManager || m_fAnimScale == 0.0f) return kDefaultAnimSpeed;
  // Ties the step rate to the travel speed so the feet keep pace with the ground: scale 1 at speed
  // 890 gives 500. A scale of 0 does not stop the walk but selects the default speed above.
  return (int)(m_fAnimScale * kWalkSpeedPerMille * m_pxSplineManager->m_fSpeed / kWalkSpeedReference);
}

void CPropGiantNimbrelBoss::Update() {
  CPropCharacter::Update();
  // Comes before the NPC check, so a flash still fades and ends while NPC updates are off.
  UpdateFlash();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !level->m_uUpdateFlags.boNPC) return;
  CECGiantNimbrelBoss* info = BossInfo();
  if (!room && info && info->startingRoom.Node()) ReattachNode(info->startingRoom.Node(), nullptr);
  if (m_boSetAnimSpeed && actorResource && actorResource->actorFlags.isAnimActor) SetAnimSpeed(NextAnimSpeed(), 0.0f, 0.0f, 1);
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  TBVector focus = {0.0f, 0.0f, 0.0f, 1.0f};
  bool haveFocus = false;
  if (m_bLaserEye) {
    // A duration of zero or less ends the laser here, and the block below then switches the effect
    // off in the same frame. Running past a positive duration does not end it.
    if (m_fLaserDuration <= 0.0f) {
      m_bLaserEye = 0;
    } else {
      UpdateLaser(focus);
      haveFocus = lazerEffect != nullptr;
    }
  }
  // A fresh test and not an else, because the flag may just have been cleared above.
  if (!m_bLaserEye) {
    if (lazerEffect && m_fLaserActiveTime >= 0.0f) {
      if (CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(lazerEffect)) effect->SwitchOff();
      // Marks the effect as off, so SwitchOff is called once and not every frame.
      m_fLaserActiveTime = -1.0f;
    }
    if (player && player->transform) memcpy(focus, player->transform->position, sizeof focus), haveFocus = true;
  }
  // Without a laser effect node the beam step that aims the eye does not run: the eye keeps its last look.
  if (haveFocus && m_boUpdateEyeBall && m_pxPupil && m_pxPupil->nodeInstance && actorResource &&
      actorResource->actorInstance) {
    // The pupil looks along its negative Z axis, the same direction in which the laser places its
    // starting point.
    float reference[4] = {0.0f, 0.0f, -1.0f, 1.0f};
    baNodeLookAtUnconstrained(actorResource->actorInstance, m_pxPupil->nodeInstance, focus, reference, 1.0f, 0.5f, 1);
  }
  FollowWithIcedModel();
  m_xStateSystem.Update();
}

int CPropGiantNimbrelBoss::CurrentAnimProgress(unsigned int* o_nAnimCRC, float* o_fProgress) const {
  _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  if (!instance || !instance->animQueue || !instance->queueSize) return 0;
  // The queue is a ring, so the index is wrapped into its size before use.
  const _TBQueuedAnim* queued = &instance->animQueue[instance->currentQueue % instance->queueSize];
  const _TBActorAnimSegment* segment = queued->active ? queued->animSeg1 : nullptr;
  if (!segment) return 0;
  const int length = segment->endFrame - segment->startFrame;
  // A segment from frame 10 to 50 at frame 20 gives 0.25. An empty segment gives 0 and avoids a
  // division by zero. When the method returns 0, the outputs are left untouched.
  float progress = length > 0 ? (float)(queued->frame1 - segment->startFrame) / (float)length : 0.0f;
  progress = progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
  *o_nAnimCRC = segment->crc;
  *o_fProgress = progress;
  return 1;
}

// Sets the iced model's frame directly from the boss's progress and does not let it play by
// itself, so the two cannot drift apart.
void CPropGiantNimbrelBoss::FollowWithIcedModel() {
  CECGiantNimbrelBoss* info = BossInfo();
  CFWorldNode* node = info ? info->icedModel.Node() : nullptr;
  CPropBase* iced = node ? dynamic_cast<CPropBase*>(node) : nullptr;
  unsigned int anim = 0;
  float progress = 0.0f;
  if (iced && CurrentAnimProgress(&anim, &progress)) iced->SetAnimFrame(anim, progress);
}

void CPropGiantNimbrelBoss::PostUpdate() {
  CPropCharacter::PostUpdate();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !level->m_uUpdateFlags.boNPC) return;
  m_xStateSystem.CheckForStateChange();
  if (m_pxSplineManager && simObjectType == EFSIMOBJECT_BODY && body) {
    // The transform holds units per 60th of a second and the body takes units per second, so 2
    // becomes 120.
    const float* v = movingTransform->velocityPer60th;
    const float perSecond[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
    bcBodySetVelocity(body, perSecond, EBBODYSPACEREF_WORLD);
  }
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // The beam effect follows the player from room to room while the laser is on.
  if (m_bLaserEye && player && player->room && lazerEffect) lazerEffect->ReattachNode(player->room, nullptr);
}

// --- Move --------------------------------------------------------------------------------------

void CGiantNimbrelBossStateMove::GainFocus() {
  m_eMovementSubstate = EBOSSMOVEMENTSUBSTATE_WALK;
  CPropGiantNimbrelBoss* b = m_pxBoss;
  if (b->actorResource && b->actorResource->actorFlags.isAnimActor)
    b->PlayAnimOfType(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_WALK), EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_NONE, 0,
                      0, kWalkBlend, 1.0f, 0.0f);
}

// Steers towards the spline manager's tracking point. The velocity is worked out afresh from the
// gap each frame, with nothing carried over from the frame before.
void CGiantNimbrelBossStateMove::Update() {
  CPropGiantNimbrelBoss* b = m_pxBoss;
  CSplineManager* m = b->m_pxSplineManager;
  if (!m || !m->trackingTrans) return;
  const float* target = m->trackingTrans->position;
  float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) d[k] = (target[k] - b->transform->position[k]) * 0.8f;
  const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const float longest = 2.0f * m->m_fSpeed;
  // Caps the length and keeps the direction: with a speed of 3 the limit is 6, so a step of length
  // 8 is scaled by 0.75.
  if (length > longest && length > 0.0f)
    for (int k = 0; k < 3; ++k) d[k] *= longest / length;
  // One 60th of a second gives 0.5 and two give 0.25. For a gap of 10 at one 60th, d is 8 and the
  // velocity 4.
  const float keep = powf(0.5f, CFSystem::deltaT60ths);
  float* v = b->movingTransform->velocityPer60th;
  for (int k = 0; k < 3; ++k) v[k] = d[k] * keep;
  memcpy(b->m_vDebugVec1, target, sizeof(TBVector));
  memcpy(b->m_vDebugVec2, b->transform->position, sizeof(TBVector));
  // The velocity is already written, so a frozen boss still closes in on its tracking point;
  // turning and the alignment blend are what stop.
  if (m->m_boFrozen) return;
  const float dt = CFSystem::deltaTSeconds;
  if (b->m_fVerticalAlignment > b->m_fTargetVerticalAlignment) b->m_fVerticalAlignment -= dt;
  else if (b->m_fVerticalAlignment < b->m_fTargetVerticalAlignment) b->m_fVerticalAlignment += dt;
  // The blend moves by 1 per second, and for targets of 0 and 1 this clamp catches the last
  // overshooting step.
  b->m_fVerticalAlignment = b->m_fVerticalAlignment < 0.0f ? 0.0f : b->m_fVerticalAlignment > 1.0f ? 1.0f : b->m_fVerticalAlignment;
  TBQuaternion wanted;
  if (b->m_fVerticalAlignment > 0.0f) {
    float forward[4];
    bmVanillaQuatToForwardVector(forward, m->trackingTrans->orientation);
    // Flattens the heading as the alignment grows: at 0.5 a forward Y of 0.6 becomes 0.3, and at 1
    // the boss stays level on a slope.
    forward[1] *= 1.0f - b->m_fVerticalAlignment;
    const float n = sqrtf(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
    // A vertical heading fully flattened has length zero and cannot be normalised.
    if (n > 0.0f)
      for (int k = 0; k < 3; ++k) forward[k] /= n;
    bmVanillaDirectionToQuat(wanted, forward, 0.0f);
  } else {
    memcpy(wanted, m->trackingTrans->orientation, sizeof wanted);
    HalfTurn(wanted);
  }
  // Covers a small share of the remaining turn, 0.015 at a 60th of a second. The cap stops a very
  // long frame from turning past the wanted orientation.
  const float t = 0.9f * dt < 1.0f ? 0.9f * dt : 1.0f;
  bmVanillaQuatSlerp(b->nextTransform->orientation, b->transform->orientation, wanted, t);
  b->nextTransform->flags.dirtyTransform = 1;
}
