// The hazard (see the header).
#include "CPropHazard.h"

#include <math.h>
#include <string.h>

#include "Effects/CEffectManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/PowLookUpTables.h"
#include "Game/SweptVolumeCollision.h"
#include "Game/UtilMaths.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "frRuntime/CFWorldNodeTrigger.h"

// Runs a hazard as a small state machine with an optional ride along a spline. Hit, the trigger
// box or the hazard sphere supply the contact and destroyed flags; Update reads them, moves
// between idle, contact and destroy, and then advances and places the object on its spline.
// PostUpdate hands the resulting velocity to the physics body. ResetHazard is the common way back
// to the starting state, and is used by the last fix-up pass, by finished contacts or
// destructions, by the end of a spline run and by MakeHazardous. The entity class supplies the
// settings, so without one the frame does nothing beyond the base update.
static const float kContactAnimBlend = 0.25f;       // the target's reaction animation blends in and out
static const float kOrientHomeFactor = 0.1f;        // share of the turn left after one sixtieth
static const float kPowTableLastStep = 2.05f;       // frame times up to this use the shared power table
static const unsigned int kAnyPackage = 0xFFFFFFFFu;
static const unsigned char kFullVolume = 255;
static const unsigned int kSphereExcludeMask = 0xFFFF0000u, kSphereExcludeGroups = 0xFFF70000u;

/// The record after the graphic status: nine 4-byte fields.
static const int kHazardRecordSize = 9 * 4;

CPropHazard::CPropHazard() {
  m_pxHazardNode = nullptr;
  m_pxEntityClass = nullptr;
  m_pxTarget = nullptr;
  m_eHazardState = EHAZARDSTATE_IDLE;
  m_eHazardMoveState = EHAZARDMOVESTATE_OUT;
  m_pxSourceSplineTrans = nullptr;
  m_pxSpline = nullptr;
  m_fDistance = 0.0f;
  m_fPauseFor = 0.0f;
  m_eSplineMode = 3;
  memset(m_vHazardImpactPoint, 0, sizeof m_vHazardImpactPoint);
  m_unInitialMeshCRC = 0;
  m_boActive = 0;
  m_boPlaySFX = 0;
  m_boSoundPlaying = 0;
  m_boHazardous = 1;
  m_boIgnoreTargetAnimCheck = 0;
  m_boInitialCollisionState = 0;
  // m_unAllFlags overlays the single bits, so one write clears boInContact, boDestroyed and
  // boDisableSpline together.
  m_xFlags.m_unAllFlags = 0;
  clientType = EFRESCLIENT_CUSTOM;
}

// PreShutdown normally drops this reference and clears the pointer; the test keeps it from being
// released twice.
CPropHazard::~CPropHazard() {
  if (m_pxSourceSplineTrans) m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
}

// --- Helpers -------------------------------------------------------------------------------------

static CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

CPropMainCharacter* CPropHazard::TargetCharacter() const {
  return m_pxTarget ? dynamic_cast<CPropMainCharacter*>(m_pxTarget) : nullptr;
}

CPropCharacterAnimSystem* CPropHazard::TargetAnimSystem() const {
  CPropCharacter* character = m_pxTarget ? dynamic_cast<CPropCharacter*>(m_pxTarget) : nullptr;
  return character ? character->m_pxCharacterAnimSystem : nullptr;
}

// Gives -1 for an id outside the overlay table. Callers test for a value of at least 0 before they
// index m_boaOverlayActive with it.
int CPropHazard::TargetContactAnim() const {
  if (!m_pxEntityClass) return -1;
  const int anim = m_pxEntityClass->targetContactAnim;
  return anim >= 0 && anim <= HAZARD_LAST_TARGET_CONTACT_ANIM ? anim : -1;
}

// UpdateContact takes 0 as the end of the contact, so a missing class, target or animation system
// ends it instead of holding it open.
int CPropHazard::TargetContactAnimActive() const {
  if (!m_pxEntityClass || !m_pxEntityClass->targetHasAnimOnContact || !m_pxTarget) return 0;
  CPropCharacterAnimSystem* anims = TargetAnimSystem();
  const int anim = TargetContactAnim();
  return anims && anim >= 0 && anims->m_boaOverlayActive[anim] ? 1 : 0;
}

// Tests the remaining data before anything is read. The reader's name is a parameter so that the
// message can tell which class found the record too short.
int CPropHazard::RecordFits(int n, const char* reader) const {
  if (UtilSaveDataFits(g_ppSaveDataPos, n, true)) return 1;
  bkPrintf("%s::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", reader, crc);
  return 0;
}

// --- Fix-up and resources ------------------------------------------------------------------------

void CPropHazard::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The first pass only looks things up; building the spline transform and resetting wait for the
  // last pass.
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityClass = entityClass ? dynamic_cast<CECHazard*>(entityClass) : nullptr;
    if (!m_pxEntityClass) return;
    m_boHazardous = m_pxEntityClass->startsHazardous ? 1 : 0;
    m_fDistance = 0.0f;
    m_eSplineMode = m_pxEntityClass->splineMode;
    CFWorldNode* spline = m_pxEntityClass->splineHazard ? m_pxEntityClass->spline.Node() : nullptr;
    m_pxSpline = spline ? dynamic_cast<CFWorldNodeSpline*>(spline) : nullptr;
    CFWorldNode* target = m_pxEntityClass->target.Node();
    m_pxTarget = target ? dynamic_cast<CPropBase*>(target) : nullptr;
    // The animation indexes the target's overlay table: an id beyond it plays nothing.
    const int anim = m_pxEntityClass->targetContactAnim;
    if (m_pxEntityClass->targetHasAnimOnContact && TargetContactAnim() < 0)
      bkPrintf("CPropHazard: node %08x: contact animation %d is not one a character has (0..%d); none is played\n",
               crc, anim, HAZARD_LAST_TARGET_CONTACT_ANIM);
  }
  if (i_nFixupPass != fLastFixupPassNumber || !m_pxEntityClass) return;
  // The null test keeps an existing spline transform from being overwritten, which would lose the
  // reference held on it.
  if (m_pxSpline && !m_pxSourceSplineTrans) {
    m_pxSourceSplineTrans = new ("File", 0, 0x1001) CFSplineTransform(m_pxSpline);
    m_pxSourceSplineTrans->SetEvaluation((EPSEEvalSplineLoopMode)m_eSplineMode, EPSEEVALSPLINEPOSITION_BYDISTANCE, 1.0f,
                                         m_fDistance);
  }
  // Has to be read before ResetHazard, which may change the exclusion through ObjectVisibility. An
  // object that starts out excluded from the simulation is left that way from then on.
  m_boInitialCollisionState = simObjectFlags.excludeFromSimulation;
  ResetHazard(m_pxEntityClass->startFollowingSpline, 1);
  // Remembered so that ApplyMesh can put the intact mesh back after the destroyed one was shown.
  if (actorResource) m_unInitialMeshCRC = actorResource->actorCRCs[0];
}

void CPropHazard::PreShutdown(int i_nShutdownPass) {
  CPropGameObject::PreShutdown(i_nShutdownPass);
  // The pointer is cleared as well, because the shutdown may have several passes and the
  // destructor tests it too.
  if (m_pxSourceSplineTrans) {
    m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
    m_pxSourceSplineTrans = nullptr;
  }
}

void CPropHazard::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CPropGameObject::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  RegisterOwnResourceClient(worldPtr, globalCRC, localCRC);
}

// Undoes RegisterResourceClients in reverse order: the hazard's own client first, then those of
// the base.
void CPropHazard::UnregisterResourceClients() {
  UnregisterOwnResourceClient();
  CPropGameObject::UnregisterResourceClients();
}

int CPropHazard::Load(_TBPackageIndex* pakIndex) {
  if (!CPropGameObject::Load(pakIndex)) return 0;
  // A freshly loaded actor may not carry the mesh that the current state asks for, so it is chosen
  // again after each successful load.
  ApplyMesh();
  return 1;
}

// Needs the actor in memory; otherwise it does nothing and Load calls it again later. The
// destroyed mesh is used when boDestroyed is set and the class names one, else the initial mesh
// once its CRC is known.
void CPropHazard::ApplyMesh() {
  if (!actorResource || !actorResource->clientFlags.inMemory) return;
  const unsigned int destroyed = m_pxEntityClass ? m_pxEntityClass->destroyedMesh.resourceCrc : 0;
  if (m_xFlags.boDestroyed && destroyed)
    actorResource->SetMesh(destroyed, 0, 0);
  else if (m_unInitialMeshCRC)
    actorResource->SetMesh(m_unInitialMeshCRC, 0, 0);
}

// --- The frame -----------------------------------------------------------------------------------

void CPropHazard::Update() {
  CPropGameObject::Update();
  if (!m_boActive || !m_pxEntityClass) return;
  const CECHazard* ec = m_pxEntityClass;
  // ResetHazard only requests the sound. It starts here, in the first frame in which the hazard is
  // active, so an inactive hazard stays silent.
  if (m_boPlaySFX) {
    PlaySFX(1);
    m_boPlaySFX = 0;
  }
  switch (m_eHazardState) {
    case EHAZARDSTATE_IDLE:
      break;
    case EHAZARDSTATE_HAZARDOUS_IDLE:
      // Contact is tested before destruction, so when both are reported in one frame the contact
      // is handled first.
      if (IsHazardInContact()) {
        HazardContactInit();
        m_eHazardState = EHAZARDSTATE_INCONTACT;
      } else if (IsHazardDestroyed()) {
        HazardDestroyInit();
        m_eHazardState = EHAZARDSTATE_DESTROY;
      }
      break;
    case EHAZARDSTATE_INCONTACT:
      // Constant damage is dealt here in each frame of contact; without it HazardContactInit deals
      // the damage.
      if (ec->constantDamage) UpdateDamage();
      if (ec->destroyAnytime && IsHazardDestroyed()) {
        HazardDestroyInit();
        m_eHazardState = EHAZARDSTATE_DESTROY;
        return;  // no spline step in this frame
      }
      if (UpdateContact()) {
        CompleteContact();
        // The second argument is 0, so the hazard keeps its place on the spline; after a
        // destruction it is 1 and the run starts over.
        if (ec->resetOnContact)
          ResetHazard(ec->startFollowingSpline, 0);
        else
          Activate(0, 0);
      }
      break;
    case EHAZARDSTATE_DESTROY:
      // The state was entered in an earlier frame, so even a destruction that finishes at once is
      // completed one frame after it was noticed.
      if (UpdateDestroy()) {
        CompleteDestroy();
        FinaliseDestroy();
        if (ec->resetOnDestroy)
          ResetHazard(ec->startFollowingSpline, 1);
        else
          Activate(0, 1);
      }
      break;
    default:
      break;
  }
  // Reached even when the switch above has just deactivated the hazard, so the spline is still
  // evaluated once more in that frame.
  if (!m_pxSpline || !m_pxSourceSplineTrans) return;
  // A stopped hazard is still placed each frame: the distance stays put while PlaceOnSpline goes
  // on correcting velocity and orientation.
  if (!m_xFlags.boDisableSpline) UpdateSplineMotion();
  PlaceOnSpline();
}

// m_fDistance counts a full cycle from 0 to twice the spline's length: OUT covers the first length
// and IN the second. A yoyo run ends at 2L, any other run at L. With a length of 100 and a speed
// of 20, each half takes 5 s, pauses not counted.
void CPropHazard::UpdateSplineMotion() {
  const CECHazard* ec = m_pxEntityClass;
  const float L = m_pxSpline->length;
  const float dt = CFSystem::deltaTSeconds;
  const bool yoyo = m_eSplineMode == EPSEEVALSPLINELOOPMODE_YOYO;
  if (m_eHazardMoveState == EHAZARDMOVESTATE_PAUSED) {
    m_fPauseFor -= dt;
    if (m_fPauseFor <= 0.0f) {
      m_fPauseFor = 0.0f;
      // The exact comparison holds because the distance is set to precisely 0 at the start of a
      // cycle and to precisely L at its middle. Since a reset puts it to 0, a pause that a reset
      // interrupts also goes on to OUT.
      m_eHazardMoveState = m_fDistance == 0.0f ? EHAZARDMOVESTATE_OUT : EHAZARDMOVESTATE_IN;
    }
    return;
  }
  m_fDistance += ec->speedOnSpline * dt;
  bool runEnded = false;
  if (m_eHazardMoveState == EHAZARDMOVESTATE_OUT && m_fDistance >= L) {
    // The overshoot is dropped: 99.9 plus a step of 0.3 becomes 100, so the object rests exactly
    // at the end while it pauses.
    m_fDistance = L;
    m_eHazardMoveState = EHAZARDMOVESTATE_PAUSED;
    // Only a run that is not a yoyo stops for good here; a yoyo still has its way back and stops
    // in the branch below.
    if (!yoyo && ec->disableMotionAtEnd) {
      m_xFlags.boDisableSpline = 1;
      m_fPauseFor = 0.0f;
    } else {
      m_fPauseFor = ec->pauseAtEnd;
    }
    runEnded = !yoyo;
  } else if (m_eHazardMoveState == EHAZARDMOVESTATE_IN && m_fDistance >= 2.0f * L) {
    m_fDistance = 0.0f;
    m_eHazardMoveState = EHAZARDMOVESTATE_PAUSED;
    if (yoyo && ec->disableMotionAtEnd) {
      m_fPauseFor = 0.0f;
      m_xFlags.boDisableSpline = 1;
    } else {
      m_fPauseFor = ec->pauseAtStart;
    }
    runEnded = yoyo;
  }
  // startsHazardous is restored before the reset, because ResetHazard picks the new state from
  // m_boHazardous.
  if (runEnded && ec->resetOnEnd) {
    m_boHazardous = ec->startsHazardous ? 1 : 0;
    ResetHazard(ec->startFollowingSpline, 1);
  }
}

void CPropHazard::PlaceOnSpline() {
  EvaluateSpline(m_pxSourceSplineTrans, m_fDistance);
  if (!transform) return;
  // The object is moved by velocity instead of being set in place: 3 units to go in a frame of 2
  // sixtieths gives 1.5 per sixtieth. A frame of zero length is left out because it would divide
  // by zero.
  if (movingTransform && CFSystem::deltaT60ths > 0.0f) {
    float* v = movingTransform->velocityPer60th;
    for (int k = 0; k < 3; ++k) v[k] = (m_pxSourceSplineTrans->position[k] - transform->position[k]) / CFSystem::deltaT60ths;
    v[3] = 1.0f;
  }
  if (m_pxEntityClass->orientateToSpline && nextTransform) {
    float turn[4], goal[4];
    // Half a turn about Y makes the object face against the spline's own orientation; ResetHazard
    // applies the same turn so that both agree.
    bmVanillaQuatYRotation(turn, 3.1415927f);
    bmVanillaQuatMultiply(goal, m_pxSourceSplineTrans->orientation, turn);
    const float dt = CFSystem::deltaT60ths;
    // The share of the turn left is 0.1 to the power of the frame's sixtieths: 0.1 after one, 0.01
    // after two. The easing thus covers the same ground in time at different frame rates.
    const float keep = dt < kPowTableLastStep ? HomerPow(kOrientHomeFactor, dt) : powf(kOrientHomeFactor, dt);
    bmVanillaQuatSlerp(nextTransform->orientation, transform->orientation, goal, 1.0f - keep);
    nextTransform->flags.dirtyTransform = 1;
  }
}

void CPropHazard::PostUpdate() {
  CPropGameObject::PostUpdate();
  if (!m_boActive || !m_pxSpline || !movingTransform) return;
  // mainBodyPtr takes precedence; body is used only when simObjectType says that this object is a
  // single body.
  _TBBody* main = mainBodyPtr ? *mainBodyPtr : (simObjectType == EFSIMOBJECT_BODY ? body : nullptr);
  if (!main) return;
  const float* v = movingTransform->velocityPer60th;
  // The transform's velocity is per sixtieth and is passed on per second, so 1.5 becomes 90.
  const float perSecond[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
  bcBodySetVelocity(main, perSecond, EBBODYSPACEREF_WORLD);
}

// --- The steps -----------------------------------------------------------------------------------

void CPropHazard::ResetHazard(int i_boFollowSpline, int i_boResetSpline) {
  m_eHazardState = m_boHazardous ? EHAZARDSTATE_HAZARDOUS_IDLE : EHAZARDSTATE_IDLE;
  // This also lifts boDisableSpline, which is why a hazard that should not follow its spline gets
  // the flag again at the end.
  m_xFlags.m_unAllFlags = 0;
  if (!m_pxEntityClass) return;
  const CECHazard* ec = m_pxEntityClass;
  // An initially active hazard is shown even when initiallyVisible is 0.
  const int show = ec->initiallyActive ? 1 : (ec->initiallyVisible ? 1 : 0);
  const int active = ec->initiallyActive ? 1 : 0;
  // Comes before the visibility calls because deactivating may hide and disable the node; the
  // lines below then set what the starting state asks for.
  if (active != m_boActive) Activate(active, 0);
  ObjectVisibility(show, show == 0);
  EnableHazard(show);
  // Not requested while the sound is playing, so a reset in the middle of it does not start it
  // again.
  if (ec->sFX.attributeCRC && show && !m_boSoundPlaying) m_boPlaySFX = 1;
  if (m_pxSpline && m_pxSourceSplineTrans && i_boResetSpline) {
    m_fDistance = 0.0f;
    EvaluateSpline(m_pxSourceSplineTrans, 0.0f);
    float q[4];
    float* orientation = nullptr;
    if (ec->orientateToSpline) {
      float turn[4];
      bmVanillaQuatYRotation(turn, 3.1415927f);
      bmVanillaQuatMultiply(q, m_pxSourceSplineTrans->orientation, turn);
      orientation = q;
    }
    // A teleport, since reaching the start through PlaceOnSpline would turn the whole way back
    // into the velocity of one frame.
    TeleportToPoint(m_pxSourceSplineTrans->position, orientation, nullptr);
    if (!i_boFollowSpline) m_xFlags.boDisableSpline = 1;
  }
}

// A call that changes nothing returns early. Switching on sets just the flag: it does not undo the
// hiding that removeOnDeactivation causes, which is left to ResetHazard.
void CPropHazard::Activate(int i_boEnable, int) {
  const int enable = i_boEnable ? 1 : 0;
  if (enable == m_boActive) return;
  if (!enable && m_pxEntityClass && m_pxEntityClass->removeOnDeactivation) {
    ObjectVisibility(0, m_pxEntityClass->removeCollisions);
    EnableHazard(0);
  }
  m_boActive = enable;
}

void CPropHazard::ObjectVisibility(int boVisible, int boRemoveCollision) {
  const int visible = boVisible ? 1 : 0, remove = boRemoveCollision ? 1 : 0;
  if ((int)nodeFlags.visible != visible) ShowNode(visible);
  // An object excluded from the simulation from the start is skipped, so showing it does not give
  // it collisions it did not have.
  if (!m_boInitialCollisionState && (int)simObjectFlags.excludeFromSimulation != remove) ExcludeFromSimulation(remove);
}

void CPropHazard::EnableHazard(int i_boEnable) { EnableNode(i_boEnable); }

// Does nothing when the value is unchanged; otherwise the whole hazard restarts, including its
// place on the spline.
void CPropHazard::MakeHazardous(int i_boHazardous, int i_boFollowSpline) {
  const int hazardous = i_boHazardous ? 1 : 0;
  if (hazardous == m_boHazardous) return;
  m_boHazardous = hazardous;
  ResetHazard(i_boFollowSpline, 1);
}

// Only records the hit; Update acts on it later. The result is 1 when the hit was taken and 0 when
// it was ignored.
int CPropHazard::Hit(EPSEHitType hitType, CPropBase*, float*, float* impactPoint, float) {
  if (!m_boActive || !m_boHazardous || !m_pxEntityClass) return 0;
  // The unsigned comparison turns away negative types as well, and it keeps the shift below within
  // 0 to 31.
  if ((unsigned int)hitType > 31u) return 0;
  // Hit types count from the top bit: type 0 is 0x80000000 and type 31 is 1.
  const unsigned int f = 1u << (31 - (int)hitType);
  const CECHazard* ec = m_pxEntityClass;
  // Contact comes before destruction. A type present in both masks starts the contact first, and
  // only a second hit, with boInContact already set, reaches the destruction test.
  if ((ec->contactHitType.allBits & f) && !m_xFlags.boInContact && !ec->triggerBoxHazard) {
    m_xFlags.boInContact = 1;
    // Kept because UpdateDamage passes this point on when it hits the target in a later call.
    if (impactPoint) memcpy(m_vHazardImpactPoint, impactPoint, sizeof m_vHazardImpactPoint);
    return 1;
  }
  if ((ec->destroyHitType.allBits & f) && !m_xFlags.boDestroyed && ec->canBeDestroyed) {
    m_xFlags.boDestroyed = 1;
    return 1;
  }
  return 0;
}

int CPropHazard::IsHazardInContact() {
  const CECHazard* ec = m_pxEntityClass;
  if (!ec) return 0;
  if (ec->triggerBoxHazard) {
    CFWorldNode* node = ec->triggerBoxNode.Node();
    CFWorldNodeTriggerBox* box = node ? dynamic_cast<CFWorldNodeTriggerBox*>(node) : nullptr;
    // Worked out anew on each call, so leaving the box ends the contact. Without a target, its
    // transform or a valid box the result is 0.
    m_xFlags.boInContact = m_pxTarget && m_pxTarget->transform && box && box->ContainsPoint(m_pxTarget->transform->position);
  } else if (ec->useHazardSphere) {
    return SphereContact();
  }
  // With neither box nor sphere this is the flag set by Hit, which stays set until ResetHazard
  // clears the flags.
  return m_xFlags.boInContact;
}

int CPropHazard::SphereContact() {
  const CECHazard* ec = m_pxEntityClass;
  _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  // Looked up by CRC on each call, so the pointer follows a change of the actor instance. Without
  // the node there is no contact.
  m_pxHazardNode = instance && instance->rootNodeInstance
                       ? baFindNodeByCRC(instance->rootNodeInstance, ec->hazardSphereOnNode.attributeCRC)
                       : nullptr;
  if (!m_pxHazardNode) return 0;
  if (!m_pxTarget || !instance) return m_xFlags.boInContact;
  // The node's matrices are brought up to date for this frame before the sphere is placed on it.
  actorResource->actorFlags.firstUpdate = 0;
  actorResource->actorFlags.hasDoneNodePrep = 0;
  actorResource->actorFlags.hasDonePositionPrep = 0;
  // Runs after the preparation flags are cleared; with those still set the actor could count as
  // prepared and the sphere would sit at an old position.
  actorResource->PreparePosition();
  float centre[4];
  memcpy(centre, ec->hazardSphereOffset, sizeof centre);
  centre[3] = 1.0f;
  // The offset goes from the node's space into the actor's and from there into the world, so the
  // order of the two multiplications matters.
  bmGCMatMultiplyVector(m_pxHazardNode->nodeToLocalWorld, centre);
  bmGCMatMultiplyVector(instance->objectToWorld, centre);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return m_xFlags.boInContact;
  USweptVolumeData sphere;
  memset(&sphere, 0, sizeof sphere);
  memcpy(sphere.sphere.position, centre, sizeof centre);
  sphere.sphere.radius = ec->hazardSphere;
  // A displacement of zero: the sphere is tested where it stands rather than swept along a path.
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CSweptVolumeCollisioninfo hit;
  memset(&hit, 0, sizeof hit);
  _TBBody* own = mainBodyPtr ? *mainBodyPtr : (simObjectType == EFSIMOBJECT_BODY ? body : nullptr);
  if (level->TraceVolumeIntoWorld(EBBODY_SPHERE, &sphere, still, &hit, 1, 8, own, 0, kSphereExcludeMask,
                                  kSphereExcludeGroups)) {
    m_xFlags.boInContact = 1;
    memcpy(m_vHazardImpactPoint, hit.xCollisionInfo.impact, sizeof m_vHazardImpactPoint);
  } else {
    m_xFlags.boInContact = 0;
  }
  return m_xFlags.boInContact;
}

void CPropHazard::HazardContactInit() {
  const CECHazard* ec = m_pxEntityClass;
  if (!ec) return;
  CPropMainCharacter* target = TargetCharacter();
  if (ec->targetHasAnimOnContact && target) {
    CPropCharacterAnimSystem* anims = TargetAnimSystem();
    const int anim = TargetContactAnim();
    // An overlay that is already active is not started again. This matters with constantContact,
    // where UpdateContact calls this method in each frame.
    if ((target->CanPlayOverlayAnim() || m_boIgnoreTargetAnimCheck) && anims && anim >= 0 &&
        !anims->m_boaOverlayActive[anim])
      anims->OverlaySingleAnim(anim, kContactAnimBlend, kContactAnimBlend, 0);
    if (ec->stopTargetOnContact) target->EnableMovement(0);
  }
  // With constantDamage Update deals the damage itself, so skipping it here avoids charging the
  // first frame twice.
  if (!ec->constantDamage) UpdateDamage();
}

void CPropHazard::HazardDestroyInit() {}

// Returns 1 when the contact is over. Constant contact lasts as long as the contact test holds;
// otherwise it lasts as long as the target's reaction animation, and without one it ends in the
// first frame after it began.
int CPropHazard::UpdateContact() {
  const CECHazard* ec = m_pxEntityClass;
  if (!ec) return 1;
  if (ec->constantContact) {
    HazardContactInit();
    return IsHazardInContact() ? 0 : 1;
  }
  return TargetContactAnimActive() ? 0 : 1;
}

// Finished at once; a longer destruction would return 0 until it is done, and Update would hold
// the destroy state meanwhile.
int CPropHazard::UpdateDestroy() { return 1; }

void CPropHazard::UpdateDamage() {
  const CECHazard* ec = m_pxEntityClass;
  // The amount is taken whole on each call and not scaled by the frame time: with constantDamage,
  // 5 means 5 per frame. Values that are not above zero do nothing, so the hazard cannot heal.
  if (!ec || !(ec->damageAmount > 0.0f) || !m_pxTarget) return;
  // A hit works on any prop that is set as target, while the direct loss of health below applies
  // to a main character only.
  if (ec->knocksPlayerBack) {
    m_pxTarget->Hit(EPSEHIT_TYPE_ENEMY_GENERAL, this, nullptr, m_vHazardImpactPoint, ec->damageAmount);
  } else if (CPropMainCharacter* target = TargetCharacter()) {
    target->AddHealth(-ec->damageAmount);
  }
}

// Counterpart of HazardContactInit: gives the target back the movement that was taken from it
// there.
void CPropHazard::CompleteContact() {
  if (m_pxEntityClass && m_pxEntityClass->stopTargetOnContact)
    if (CPropMainCharacter* target = TargetCharacter()) target->EnableMovement(1);
  PlaySFX(0);
}

void CPropHazard::CompleteDestroy() {
  const CECHazard* ec = m_pxEntityClass;
  // The hazard's running sound ends before the destruction sound starts, and it does so even
  // without an entity class.
  PlaySFX(0);
  if (!ec) return;
  CSFXManager* sounds = LevelSounds();
  if (ec->destroySFX.attributeCRC && sounds)
    sounds->PlayPositionalRangeSound(ec->destroySFX.attributeCRC, kFullVolume, 0, ec->destroyMinSFXRange,
                                     ec->destroyMaxSFXRange, transform, nullptr, 1, 0, 0, kAnyPackage, 0.0f);
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (effects && transform) {
    if (CFWorldNode* effect = ec->destroyEffect.Node())
      effects->StartEffect(effect, transform->position, transform->orientation, this, 1, 1, 0, 0);
    if (CFWorldNode* effect = ec->postDestructionEffect.Node())
      effects->StartEffect(effect, transform->position, transform->orientation, this, 1, 1, 1, 0);
  }
  if (actorResource && actorResource->clientFlags.inMemory && ec->destroyedMesh.resourceCrc)
    actorResource->SetMesh(ec->destroyedMesh.resourceCrc, 0, 0);
}

void CPropHazard::FinaliseDestroy() {
  const CECHazard* ec = m_pxEntityClass;
  if (!ec) return;
  // With a destroyed mesh the object stays visible whatever removeWhenDestroyed says; that setting
  // then removes only the collision. For example, a mesh with removeWhenDestroyed = 1 leaves a
  // visible wreck that can be walked through.
  const int show = ec->destroyedMesh.resourceCrc ? 1 : (ec->removeWhenDestroyed ? 0 : 1);
  ObjectVisibility(show, ec->removeWhenDestroyed);
}

int CPropHazard::IsHazardDestroyed() { return m_xFlags.boDestroyed; }

// m_boSoundPlaying keeps starts and stops in pairs, so repeated calls have no effect. The node's
// crc is given as the sound's id on starting, which lets StopSoundByID find this hazard's sound
// again.
void CPropHazard::PlaySFX(int i_boPlay) {
  CSFXManager* sounds = LevelSounds();
  if (!sounds) return;
  if (i_boPlay) {
    if (m_boSoundPlaying || !m_pxEntityClass) return;
    m_boSoundPlaying = 1;
    sounds->PlayPositionalRangeSound(m_pxEntityClass->sFX.attributeCRC, kFullVolume, 0, m_pxEntityClass->minSfxRange,
                                     m_pxEntityClass->maxSfxRange, transform, nullptr, 1, 0, crc, kAnyPackage, 0.0f);
  } else {
    if (!m_boSoundPlaying) return;
    m_boSoundPlaying = 0;
    sounds->StopSoundByID(crc);
  }
}

// --- The snapshot record -------------------------------------------------------------------------

int CPropHazard::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  // The graphic status goes first, and UserFunction2 loads it first. The nine fields after it add
  // up to kHazardRecordSize, so a new field has to be added in all three places.
  SaveGraphicStatus(nullptr);
  UtilWriteUint32(c, m_xFlags.m_unAllFlags);
  UtilWriteFloat(c, m_fDistance);
  UtilWriteFloat(c, m_fPauseFor);
  UtilWriteInt(c, m_eHazardState);
  UtilWriteInt(c, m_eHazardMoveState);
  UtilWriteInt(c, m_boActive);
  UtilWriteInt(c, m_boSoundPlaying);
  UtilWriteInt(c, m_boHazardous);
  UtilWriteInt(c, m_boIgnoreTargetAnimCheck);
  return 0;
}

int CPropHazard::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  if (!RecordFits(kHazardRecordSize, "CPropHazard")) return 0;
  unsigned int flags = 0;
  float distance = 0.0f, pause = 0.0f;
  int state = 0, moveState = 0, active = 0, soundPlaying = 0, hazardous = 0, ignoreAnimCheck = 0;
  UtilReadUint32(c, &flags);
  UtilReadFloat(c, &distance);
  UtilReadFloat(c, &pause);
  UtilReadInt(c, &state);
  UtilReadInt(c, &moveState);
  UtilReadInt(c, &active);
  UtilReadInt(c, &soundPlaying);
  UtilReadInt(c, &hazardous);
  UtilReadInt(c, &ignoreAnimCheck);
  // All fields are read into locals and both states checked first, so a bad record does not leave
  // the state machine half changed.
  if (state < 0 || state >= EHAZARDSTATE_NOOF || moveState < 0 || moveState >= EHAZARDMOVESTATE_NOOF) {
    bkPrintf("CPropHazard::UserFunction2: node %08x: state %d or move state %d out of range; the record is not read\n",
             crc, state, moveState);
    return 0;
  }
  // The flags have to be restored before ApplyMesh below, which picks the mesh by boDestroyed.
  m_xFlags.m_unAllFlags = flags;
  m_fDistance = distance;
  m_fPauseFor = pause;
  m_eHazardState = (EHazardState)state;
  m_eHazardMoveState = (EHazardMoveState)moveState;
  m_boActive = active ? 1 : 0;
  m_boHazardous = hazardous ? 1 : 0;
  m_boIgnoreTargetAnimCheck = ignoreAnimCheck ? 1 : 0;
  // The record's sound counts as not yet playing for this start.
  m_boSoundPlaying = 0;
  // PlaySFX ignores a start while the playing flag is set, hence the flag is cleared first and set
  // again by the call.
  if (soundPlaying) PlaySFX(1);
  // Drops a request left over from the reset at load time; otherwise a hazard saved as silent
  // would start its sound in the next active frame.
  m_boPlaySFX = 0;
  ApplyMesh();
  return 1;
}
