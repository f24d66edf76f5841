// The prop base: construction, the node life cycle, queries, physics, animation and teleports. The
// appearance is in CPropBaseAppearance.cpp, the snapshot records in CPropBaseSnapshot.cpp.
#include "bMaths/vector.h"
#include "CPropBase.h"

#include <stdio.h>
#include <string.h>

#include "CFadePropMesh.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Player/MainCharacterMeshLoaders.h"
#include "PropBodyContext.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bCollision/colSpace.h"
#include "bCollision/simulationSystem.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/TFAttachmentInfo.h"

// A prop's body and its parts take these collision groups.
static const int PROP_BASE_COLLISION_GROUPS = 0x20000;

// A clock's start phase: one draw of the shared generator, 0 to 10 seconds.
static float RandomPhase() { return (float)bmVanillaRand() / 32767.0f * 10.0f; }

// Each prop allocates its own fader here and owns it until the destructor; the fader does not hold
// usable alphas until PostLoadFixup calls its Init on the last pass.
CPropBase::CPropBase()
    : m_fHorizontalBoundingRadius(1.0f),
      m_pxFadeManager(new ("File", 0, 0x1001) CFadePropMesh()),
      m_boFadeInFrontOfCamera(0),
      m_boFadesAtDistance(0),
      m_boOutlineOn(0),
      m_boForceLODUpdate(0),
      m_nOutlineStage(1),
      m_fOutlineThickness(0.0f),
      m_boInCutscene(0),
      m_pxEnvMapTextureResource(nullptr),
      m_fEnvMapColT(0.0f),
      m_fEnvMapColDeltaT(0.0f),
      m_fEnvMapRotate(0.0f),
      m_fEnvMapRotateSpeed(0.0f),
      m_nEnvMapRotateAxis(0),
      m_nAlphaEdgeStage(0),
      m_boDirToCentreValid(0),
      m_pxCentreNode(nullptr),
      m_pxWorld(nullptr),
      m_fTextureUScroll(0.0f),
      m_fTextureVScroll(0.0f) {
  // The two clocks take separate draws, so props made together start at different phases. Each
  // prop thus uses up two numbers of the shared generator, which shifts what later callers draw.
  m_fEnvMapAnimTimer = RandomPhase();
  m_xEnvMapCol = TFColour{127, 127, 127, 0};
  // Start, target and current colour are equal, so there is no colour change to blend until a
  // target is set.
  m_xEnvMapColStart = m_xEnvMapColTarget = m_xEnvMapCol;
  m_fAlphaEdgeTimer = RandomPhase();
  m_vDirToCentre[0] = m_vDirToCentre[1] = m_vDirToCentre[2] = 0.0f;
  m_vDirToCentre[3] = 1.0f;
}

CPropBase::~CPropBase() {
  delete m_pxFadeManager;
  m_pxFadeManager = nullptr;
}

// Null both when the node has no entity class and when the class is of another type, so callers
// have to test the result.
CECPropBase* CPropBase::PropInfo() const { return entityClass ? dynamic_cast<CECPropBase*>(entityClass) : nullptr; }

// Gives the index of a usable loader, or -1 when there is no class, the number is out of range or
// the table entry has no loader. Callers take -1 to mean that the prop keeps its own actor name
// and package.
int PropMeshLoaderIndex(const CECPropBase* info) {
  if (!info) return -1;
  const int loader = PropEnumValue(info->meshLoader);
  // The range has to be checked before the number is used as an index into the table below. Only
  // this case is reported, as the other two are ordinary.
  if (loader < 0 || loader >= MAIN_CHARACTER_MESH_LOADER_COUNT) {
    bkPrintf("CPropBase: mesh loader %d is out of range (0 to %d); the actor is not changed\n", loader,
             MAIN_CHARACTER_MESH_LOADER_COUNT - 1);
    return -1;
  }
  return g_pxMainCharacterLoaderInfo[loader].xLoader ? loader : -1;
}

// The chosen costume of the class's loader; null without one.
static const CMainCharacterLoaderInfo* MeshLoaderInfo(const CECPropBase* info) {
  const int loader = PropMeshLoaderIndex(info);
  return loader < 0 ? nullptr : GetMeshLoaderInfo(&g_pxMainCharacterLoaderInfo[loader]);
}

// --- Node life cycle --------------------------------------------------------------------------------

void CPropBase::ParseNode(CFMode_World* i_pxWorld) {
  CFWorldNodeSimulationObject::ParseNode(i_pxWorld);
  if (simObjectType != EFSIMOBJECT_NONE) {
    // The groups are kept in the node as well as given to the collision node, because
    // UpdateCollisionNodeGroups applies them again from this field.
    collisionGroups = PROP_BASE_COLLISION_GROUPS;
    if (object && object->cNode)
      bcCollisionNodeSetCollisionGroups(object->cNode, (int)0xFFFF0000, PROP_BASE_COLLISION_GROUPS, (int)0xFFFF0000, 0, 1, 1);
  } else {
    collisionGroups = 0;
  }
  if (actorResource) actorResource->actorCRCs[0] = actorResource->nameCRC;
}

// The work is split by pass: the first ties the prop to its body, world and centre node, and the
// last settles how it is drawn. The base class goes first on each pass.
void CPropBase::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeSimulationObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECPropBase* info = PropInfo();
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (simObjectType == EFSIMOBJECT_BODY) InitialiseBody(body);
    // Null if the world is of another mode, so users of m_pxWorld have to allow for that.
    m_pxWorld = dynamic_cast<CGameMode_World*>(i_pxWorld);
    if (info && actorResource) {
      // All three colours take the class's value, so the constructor's grey is not left behind as
      // the start or target of a blend.
      m_xEnvMapCol = m_xEnvMapColStart = m_xEnvMapColTarget = info->envMapColour;
      // A CRC of 0 means that the class names no centre node, and the pointer stays null.
      if (info->centreNode.attributeCRC)
        m_pxCentreNode = actorResource->GetNewNodeInstancePtr(info->centreNode.attributeCRC);
    }
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  propFlags.castStencilShadow = 0;
  if (info) {
    // Without a class both switches keep the 0 set by the constructor, so neither kind of fade is
    // on.
    m_boFadeInFrontOfCamera = info->inFrontOfCameraFade;
    m_boFadesAtDistance = info->fadesAtDistance;
  }
  // A prop without a class is treated as having no zipatone level and gets the ordinary
  // priorities, -20 and 16. The two zipatone levels put both passes at one shared priority
  // instead.
  const int zipatone = info ? PropEnumValue(info->zipatoneLevel) : (int)EPSEZIPATONE_LEVEL_NONE;
  if (zipatone == EPSEZIPATONE_LEVEL_1ST_LEVEL) {
    midgroundPriority = foregroundPriority = -54;
  } else if (zipatone == EPSEZIPATONE_LEVEL_2ND_LEVEL) {
    midgroundPriority = foregroundPriority = -52;
  } else {
    midgroundPriority = -20;
    foregroundPriority = 16;
  }
  extraRenderPriority = -16;
  if (info && actorResource) {
    if (info->actorAlpha < 1.0f) {
      // The alpha is stored before the refresh, so that the render-pass flags are worked out from
      // the new value.
      actorResource->fActorAlpha = info->actorAlpha;
      actorResource->RefreshRenderPassFlags();
      SetPollingFlags(0, FFLAGBIT(4));  // renderMidground: a translucent prop draws in the foreground only
    }
    // This has to follow the block above, because the fader starts from the alpha the actor ends
    // up with. A class alpha of 0.5 starts it at 0.5; a class alpha of 1 leaves the actor's own
    // value as the start.
    m_pxFadeManager->Init(actorResource->fActorAlpha);
  }
  SetMeshLoaderPackagePriority(1);
}

// Marks the package of the chosen costume as needed or no longer needed. PostLoadFixup asks for it
// on its last pass and PreShutdown gives it up on its first, so the two calls have to stay paired.
// A prop without a mesh loader does nothing here.
void CPropBase::SetMeshLoaderPackagePriority(int needed) {
  const CMainCharacterLoaderInfo* loader = MeshLoaderInfo(PropInfo());
  if (!loader || !fePackageHandler) return;
  CFPackage* package = fePackageHandler->SetPackagePriority(
      loader->szPak, needed ? EFPACKAGEPRIORITY_NEEDED : EFPACKAGEPRIORITY_NOTNEEDED, g_globalData.m_pxCurrentLevel, 1);
  // The package can come back null, and it is marked temporary only when it is being asked for.
  if (needed && package) package->flags.temporary = 1;
}

void CPropBase::PreShutdown(int i_nShutdownPass) {
  CFWorldNodeSimulationObject::PreShutdown(i_nShutdownPass);
  // Shutdown comes in several passes; this test lets the package go just once.
  if (i_nShutdownPass != fFirstShutdownPassNumber) return;
  // The loader is looked up again through the entity class, so the class still has to be reachable
  // after the base's shutdown step.
  SetMeshLoaderPackagePriority(0);
  m_pxWorld = nullptr;
}

void CPropBase::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CFWorldNodeSimulationObject::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  CECPropBase* info = PropInfo();
  if (!info || !actorResource) return;
  // CreateActorResource swaps in only the costume's asset name; the package that goes with it is
  // set here. Both have to come from the same loader entry.
  if (const CMainCharacterLoaderInfo* loader = MeshLoaderInfo(info)) actorResource->SetPackageName(loader->szPak);
  // Runs after the base has registered its clients and the package name has been settled. A prop
  // without a class or an actor has returned before this.
  BuildRenderPasses(worldPtr);
}

CFActorResource* CPropBase::CreateActorResource(unsigned int i_un32PackageCRC, char* i_szActorName) {
  // A costume from the mesh loader takes the place of the name given in the node; without one, the
  // given name is used.
  const CMainCharacterLoaderInfo* loader = MeshLoaderInfo(PropInfo());
  return NewActorResource(i_un32PackageCRC, loader ? loader->szAsset : i_szActorName);
}

CFActorResource* CPropBase::NewActorResource(unsigned int i_un32PackageCRC, const char* i_szActorName) {
  // The name goes through a local buffer, so a const asset name can be passed on as writable text.
  // At most 63 characters are kept, and a null name becomes an empty one.
  char name[64];
  snprintf(name, sizeof name, "%s", i_szActorName ? i_szActorName : "");
  CFActorResource* actor;
  // The queue length picks the class of actor: 0 makes a plain actor that plays no queued
  // animation, and any other value makes an animated one, with useAnimTree choosing the tree kind.
  // AnimatingActor later relies on this split.
  if (animQueueLength) {
    const int flags = (int)(FACTORFLAG_PREPNODESALWAYS | FACTORFLAG_ANIMATETEXTURES | FACTORFLAG_ALLOWDEFERREDANIMATION |
                            FACTORFLAG_FASTOFFSCREENUPDATE);
    if (propFlags.useAnimTree)
      actor = new ("File", 0, 0x1001) CFAnimTreeActorResource(i_un32PackageCRC, name, animQueueLength, flags);
    else
      actor = new ("File", 0, 0x1001) CFAnimatingActorResource(i_un32PackageCRC, name, animQueueLength, flags);
  } else {
    const int flags =
        (int)(FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPONCE | FACTORFLAG_ANIMATETEXTURES | FACTORFLAG_FASTOFFSCREENUPDATE);
    actor = new ("File", 0, 0x1001) CFActorResource(i_un32PackageCRC, name, 0, flags);
  }
  if (actor) actor->actorFlags.simulationSystemActor = 1;
  return actor;
}

void CPropBase::RegisterOwnResourceClient(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  // A second call while registered does nothing, so callers need not keep track.
  if (clientFlags.registered) return;
  EFDeployLocation deploy = (EFDeployLocation)actorDeployLocation;
  // A prop that registers itself has to be deployed somewhere, so the invalid and "don't" settings
  // become the world.
  if (deploy == EFDEPLOYLOCATION_INVALID || deploy == EFDEPLOYLOCATION_DONT) deploy = EFDEPLOYLOCATION_WORLD;
  // The client takes the node's own CRC before it is handed to the registration.
  SetClientCRC(crc);
  fRegisterResourceClientEx(this, worldPtr, globalCRC, localCRC, deploy, 0);
}

void CPropBase::UnregisterOwnResourceClient() {
  // The handler may already be gone during shutdown, and a client that was not registered has
  // nothing to undo.
  if (feResourceHandler && clientFlags.registered) feResourceHandler->UnregisterClient(this);
}

int CPropBase::UserFunction1(void*) { return 0; }
int CPropBase::UserFunction2(void*) { return 0; }

int CPropBase::CalculateBounds() {
  if (CFWorldNodeSimulationObject::CalculateBounds()) {
    const float dx = bounds.xMax - bounds.xMin, dz = bounds.zMax - bounds.zMin;
    const float v = dx * dx + dz * dz;
    // The test skips the square root for a box with no horizontal extent.
    m_fHorizontalBoundingRadius = v > 0.0f ? bmApproxSqrt(v) : 0.0f;
    return 1;
  }
  // Without a box the radius is estimated from the bounding sphere by a factor of the square root
  // of one half: 2 gives about 1.414. With no sphere either, it goes back to the constructor's 1.
  // The field is thus set even when 0 is returned.
  m_fHorizontalBoundingRadius = boundingRadius > 0.0f ? boundingRadius * 0.70710677f : 1.0f;
  return 0;
}

// --- Own virtual operations ---------------------------------------------------------------------------

int CPropBase::Hit(EPSEHitType, CPropBase*, float*, float*, float) { return 0; }
// The base claims no kind, and IsEnemy depends on this answer, so a derived prop has to give its
// own type to count as an enemy.
EPropBaseType CPropBase::GetType() { return EPROPBASE_UNDEFINED; }
void CPropBase::PrepareForHoldState(unsigned int) {}
void CPropBase::ReturnFromHoldState(unsigned int) {}
void CPropBase::PrepareForCutscene() { m_boInCutscene = 1; }
void CPropBase::ExitCutscene() { m_boInCutscene = 0; }

// Plays on the queue-based actor only; a prop with no actor, a plain actor or an animation tree
// returns 0. A negative blend is raised to 0 before it is passed on.
int CPropBase::PlayAnimOfType(unsigned int baseAnimCRC, EFAnimLoopStyle loopStyle, EFAnimIgnore ignore,
                              unsigned int playbackFlags, int animIndex, float blend, float playbackSpeed, float startPos) {
  CFAnimatingActorResource* actor = AnimatingActor();
  if (!actor) return 0;
  return actor->PlayAnimOfType(baseAnimCRC, loopStyle, ignore, playbackFlags, animIndex, blend < 0.0f ? 0.0f : blend,
                               playbackSpeed, startPos, nullptr);
}

// --- Queries and physics ------------------------------------------------------------------------------

int CPropBase::IsEnemy() {
  // The kinds are tested as a range, so any enumerator placed between these two also counts as an
  // enemy.
  const EPropBaseType type = GetType();
  return type >= EPROPBASE_PLATFORM_ENEMY && type <= EPROPBASE_FLYING_ENEMY;
}

// Gives the body a heap record that leads from the body back to its prop, and sets the callback
// that frees the record with the body. A null body is ignored.
void CPropBase::InitialiseBody(_TBBody* i_pxBody) {
  if (!i_pxBody) return;
  // A body given its record before (a second first fix-up pass) keeps it.
  if (i_pxBody->context && i_pxBody->deleteCallback == ShutdownBody) {
    ((TPropBodyContext*)i_pxBody->context)->pxProp = this;
    // Only the owner was renewed, so nFlag keeps its value. The callback test is what shows that
    // the context is this kind of record before it is cast.
    return;
  }
  TPropBodyContext* context = (TPropBodyContext*)bkHeapAlloc(sizeof(TPropBodyContext), "File", 0, 0x2001);
  // If the allocation fails, the body is left without the record, so code that goes from a body to
  // its prop has to allow for a missing context.
  if (!context) return;
  context->pxProp = this;
  context->nFlag = 0;
  i_pxBody->context = context;
  i_pxBody->deleteCallback = ShutdownBody;
}

// Frees the record made by InitialiseBody. Clearing the pointer makes a second call do nothing and
// lets InitialiseBody build a new record if the body is used again.
void ShutdownBody(_TBSimulation*, _TBBody* i_pxBody) {
  if (!i_pxBody || !i_pxBody->context) return;
  bkHeapFree(i_pxBody->context);
  i_pxBody->context = nullptr;
}

// Brings everything that can carry motion to rest: the body or each body of the system, the
// character's velocities and the node's own transform. If one were left out, the prop could drift
// on after a teleport.
void CPropBase::StopSimulationMovement() {
  static const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (simObjectType == EFSIMOBJECT_BODY && body) {
    bBodyStop(body);
    // A character keeps velocities of its own beside the body's, so stopping the body is not
    // enough.
    if (character) {
      Character_SetVelocity(zero, 1, 0);
      Character_SetInputVelocity(zero, 1);
      Character_SetExtraVelocity(zero, 1, 0.0f);
    }
  } else if (simObjectType == EFSIMOBJECT_SYSTEM && system) {
    // The bounding body is stopped apart from the numbered parts, which are covered by the loop
    // below.
    if (system->boundingBody) bBodyStop(system->boundingBody);
    for (int i = 0; i < system->noofBodies; ++i)
      if (system->body[i]) bBodyStop(system->body[i]);
  }
  // Only a node that is not static is taken to have a moving transform with a velocity to clear.
  if (!nodeFlags.isStatic && transform) {
    float* v = movingTransform->velocityPer60th;
    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
  }
}

// Passes the node's stored collision groups and exclusions on to the body or the whole system.
// Call it after changing either field, so that the simulation follows.
void CPropBase::UpdateCollisionNodeGroups() {
  if (simObjectType == EFSIMOBJECT_BODY && body && body->cNode)
    bcCollisionNodeSetCollisionGroups(body->cNode, (int)0xFFFF0000, collisionGroups,
                                      (int)(excludedCollisionGroups | 0xFFFF0000), excludedCollisionGroups, 1, 1);
  else if (simObjectType == EFSIMOBJECT_SYSTEM && system)
    bcSystemSetCollisionGroups(system, (int)0xFFFF0000, collisionGroups, (int)(excludedCollisionGroups | 0xFFFF0000),
                               excludedCollisionGroups, 1);
}

// --- Animation ----------------------------------------------------------------------------------------

CFAnimatingActorResource* CPropBase::AnimatingActor() const {
  // The flags stand in for a type check, as the cast below is only right for the queue-based kind.
  // Tree actors give null, and callers treat null as having no animation to work on.
  if (!actorResource || !actorResource->actorFlags.isAnimActor || actorResource->actorFlags.useAnimTree) return nullptr;
  return static_cast<CFAnimatingActorResource*>(actorResource);
}

// The instance's current queue entry; null without an instance or a queue.
static _TBQueuedAnim* CurrentQueued(_TBActorInstance* instance) {
  if (!instance || !instance->animQueue || !instance->queueSize) return nullptr;
  // The index wraps around the queue: entry 5 in a queue of 4 is slot 1. The size test above also
  // keeps a zero from being the divisor.
  return &instance->animQueue[instance->currentQueue % instance->queueSize];
}

int CPropBase::SetAnimFrame(unsigned int i_nBaseAnimCRC, float i_frame) {
  // Despite its name, the argument is a fraction of the animation and not a frame number: 0.5 is
  // halfway, and 1.5 is held at 1.
  const float fraction = i_frame < 0.0f ? 0.0f : (i_frame > 1.0f ? 1.0f : i_frame);
  CFAnimatingActorResource* actor = AnimatingActor();
  // The function returns 1 on every path, so its result does not tell whether a frame was set.
  if (!actor) return 1;
  actor->SetAnimFrame(i_nBaseAnimCRC, fraction);
  _TBActorInstance* instance = actor->actorInstance;
  if (!instance) return 1;
  // The prop's own animation set comes before the one held by the actor.
  CFAnimationResource* set = animationResource ? animationResource : actor->animationResource;
  _TBActorAnimSegment* segment = set ? set->FindSegment(i_nBaseAnimCRC) : nullptr;
  _TBQueuedAnim* queued = CurrentQueued(instance);
  if (segment && queued) queued->frame1 = baAnimSegmentDeltaToFrame(segment, fraction);
  return 1;
}

// Moves whichever animation is current, without naming it. Unlike SetAnimFrame, it passes the
// position on without limiting it to 0 to 1.
void CPropBase::SetCurrentAnimFrame(float animPos) {
  CFAnimatingActorResource* actor = AnimatingActor();
  _TBActorInstance* instance = actor ? actor->actorInstance : nullptr;
  if (!instance || !actor->AnimationSetLoaded()) return;
  _TBQueuedAnim* queued = CurrentQueued(instance);
  if (!queued || !queued->animSeg1) return;
  _TBActorAnimSegment* segment = queued->animSeg1;
  baSetAnimSegmentFrame(instance, segment, animPos);
  // The entry is fetched again because the call above works on the same instance. The frame is
  // written only if the entry still plays the same segment.
  queued = CurrentQueued(instance);
  if (queued && queued->animSeg1 == segment) queued->frame1 = baAnimSegmentDeltaToFrame(segment, animPos);
}

int CPropBase::IsAnimPlaying(unsigned int i_nAnimCRC) {
  if (!actorResource || !actorResource->actorFlags.isAnimActor) return 0;
  // The cast goes to the common base class, so tree actors are answered here too, unlike in
  // AnimatingActor. A CRC of 0 asks the actor without naming an animation.
  CFBaseAnimActorResource* actor = static_cast<CFBaseAnimActorResource*>(actorResource);
  return i_nAnimCRC ? actor->IsAnimPlaying(i_nAnimCRC) : actor->IsAnimPlaying();
}

// The flags choose what is written: 1 the frame step, 2 deltaT and 4 t, the last two only for a
// blend state. Flags of 3 set the step and deltaT of a blend state, but only the step of a normal
// animation. An inactive entry is left alone.
void baSetAnimSpeedEx(_TBActorInstance* instance, int anim1Delta, float deltaT, float t, unsigned int flags) {
  _TBQueuedAnim* queued = CurrentQueued(instance);
  if (!queued || !queued->active) return;
  if (queued->type == BANIMTYPE_BLENDSTATE) {
    if (flags & 2) queued->deltaT = deltaT;
    if (flags & 4) queued->t = t;
  }
  if ((queued->type == BANIMTYPE_NORMAL || queued->type == BANIMTYPE_BLENDSTATE) && (flags & 1))
    queued->deltaFrame1 = anim1Delta;
}

void CPropBase::SetAnimSpeed(int i_nSpeed1, float i_nDeltaT, float i_nT, unsigned int i_nFlags) {
  if (actorResource && actorResource->actorInstance)
    baSetAnimSpeedEx(actorResource->actorInstance, i_nSpeed1, i_nDeltaT, i_nT, i_nFlags);
}

int CPropBase::SetDefaultAnim(unsigned int i_nAnimCRC, int i_boPlayNow, float i_nBlendSpeed, EFAnimIgnore i_eIgnore) {
  // The default is remembered even without an actor, and handed to the actor only if it can
  // animate.
  defaultAnimCRC = i_nAnimCRC;
  if (actorResource && actorResource->actorFlags.isAnimActor)
    static_cast<CFBaseAnimActorResource*>(actorResource)->SetDefaultAnim(i_nAnimCRC, 0, 1);
  if (!i_boPlayNow) return 1;
  // From here the result is that of the play request. It can be 0, for a tree actor for instance,
  // although the default has already been stored.
  return PlayAnimOfType(i_nAnimCRC, EFANIMLOOPSTYLE_NONE, i_eIgnore, 0, -1, i_nBlendSpeed, 1.0f, 0.0f);
}

void CPropBase::ClearDefaultAnim(int i_boStopNow) {
  // The stored CRC is cleared even when there is no animated actor; i_boStopNow matters only to
  // the actor.
  defaultAnimCRC = 0;
  if (actorResource && actorResource->actorFlags.isAnimActor)
    static_cast<CFBaseAnimActorResource*>(actorResource)->SetDefaultAnim(0, i_boStopNow, 1);
}

// --- Teleports and rooms ------------------------------------------------------------------------------

void CPropBase::Teleport() {
  // Set ahead of the base's teleport, so the request for a fresh detail level is already in place
  // while the node moves.
  m_boForceLODUpdate = 1;
  CFWorldNodeSimulationObject::Teleport();
}

void CPropBase::TeleportToPoint(float* i_vPosition, float* i_qOrientation, CFWorldNodeRoom* i_pRoom) {
  // The teleport moves the node to its next transform: the place goes into both.
  for (CFTransform* t : {transform, nextTransform}) {
    if (!t) continue;
    // A null orientation or position leaves that part of the transform as it was, so a caller can
    // move a prop without turning it.
    if (i_qOrientation) {
      memcpy(t->orientation, i_qOrientation, sizeof(TBQuaternion));
      t->flags.dirtyTransform = 1;
    }
    if (i_vPosition) {
      memcpy(t->position, i_vPosition, sizeof(TBVector));
      t->flags.dirtyTransform = 1;
    }
  }
  // The order matters: both transforms hold the new place before the node teleports, then the room
  // is changed, and the simulation is brought to the new position last and stopped there. A null
  // room keeps the current one.
  Teleport();
  SetRoom(i_pRoom);
  if (object) {
    UpdatePositionInSimulation(1, 1, -1.0f);
    StopSimulationMovement();
  }
}

void CPropBase::TeleportToNode(CFWorldNode* i_pxTargetNode, bool i_boSetOrientation, bool i_boSetScale) {
  // The short form stops the prop on arrival; use the longer one to keep its motion.
  TeleportToNode(i_pxTargetNode, i_boSetOrientation, i_boSetScale, true);
}

void CPropBase::TeleportToNode(CFWorldNode* i_pxTargetNode, bool i_boSetOrientation, bool i_boSetScale,
                               bool i_boZeroVelocity) {
  // Without a target, nothing is changed, not even the detail-level flag.
  if (!i_pxTargetNode) return;
  m_boForceLODUpdate = 1;
  CFWorldNodeSimulationObject::TeleportToNode(i_pxTargetNode, i_boSetOrientation, i_boSetScale);
  if (transform) transform->flags.teleported = 1;
  SetRoom(i_pxTargetNode->room);
  if (object) {
    // Passing false lets the prop keep its velocity through the teleport, for example to leave one
    // node as fast as it entered another.
    if (i_boZeroVelocity) StopSimulationMovement();
    UpdatePositionInSimulation(1, 1, -1.0f);
  }
}

void CPropBase::SetRoom(CFWorldNodeRoom* i_pRoom) {
  if (!i_pRoom) return;
  // The prop moves first, because the loop below compares each child's room with the prop's own.
  ReattachNode((CFWorldNode*)i_pRoom, nullptr);
  TFAttachmentInfo* first = childAttachmentInfo;
  if (!first) return;
  // Reattaching a child does not touch this ring (it lists what is attached to the prop).
  TFAttachmentInfo* info = first;
  // The list is a ring, so the walk ends on coming back to the first entry; testing after the step
  // lets a ring of one be handled once. A null link also ends it. Children already in the room are
  // not reattached.
  do {
    CFWorldNode* child = info->attachChild;
    if (child && child->room != room) child->ReattachNode((CFWorldNode*)room, nullptr);
    info = info->next;
  } while (info && info != first);
}
