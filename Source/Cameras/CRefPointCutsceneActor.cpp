// The cutscene actor.
#include "CRefPointCutsceneActor.h"

#include <string.h>

#include "Props/CPropCharacterAnimSystem.h"
#include "Props/CPropBase.h"
#include "Props/CPropCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bKernel/heap.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/TFAttachmentInfo.h"

// The class id of the character entity classes.
static const int kCharacterClassId = 56;
// The animation-tree node of a cutscene animation: a segment time of 1, from its start, played once.
static const unsigned short kCutsceneTreeNodeFlags = 0x80;
// A cut makes the prop's actor update every second frame for its length.
static const char kCutLodUpdateRate = 2;

CRefPointCutsceneActor::CRefPointCutsceneActor()
    : m_propOverriding(nullptr),
      m_actorCutting60ths(0.0f),
      m_animResource(nullptr),
      m_preservedAnimResource(nullptr),
      m_preservedNodeFlags(0),
      m_preservedPollFlags(0),
      m_preservedActorFlags(0),
      m_preservedMotionFlags(0),
      m_preservedCollisionStatusEnabled(0),
      m_preservedTransformFlags(0),
      m_preservedDefaultAnimCRC(0),
      m_pxPreservedRoom(nullptr),
      m_pxPreservedAttachTransform(nullptr) {
  // The actor is not polled until SetupActor takes a prop, and ResetActor switches the polling off
  // again.
  pollFlags.update = 0;
  m_flags.m_allFlags = 0;
  for (int i = 0; i < 4; ++i) m_preservedPosition[i] = m_preservedOrientation[i] = m_preservedScale[i] = 0.0f;
}

CRefPointCutsceneActor::~CRefPointCutsceneActor() {}

const CECRefPointCutsceneActor* CRefPointCutsceneActor::Settings() const {
  return entityClass ? dynamic_cast<const CECRefPointCutsceneActor*>(entityClass) : nullptr;
}

// The animation is looked up after the base has registered its resources. If it stays null,
// SetupActor and ResetActor both leave the prop's own animation resource in place.
void CRefPointCutsceneActor::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                     unsigned int localPackageCRC) {
  CFWorldNodeRefPoint::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  const CECRefPointCutsceneActor* s = Settings();
  CFResourceClient* client = s ? s->animAsset.clientPtr : nullptr;
  m_animResource = client ? dynamic_cast<CFAnimationResource*>(client) : nullptr;
}

void CRefPointCutsceneActor::SetOwnUpdate(int on) { SetPollingFlags(on ? FWORLDPOLLFLAG_UPDATE : 0, FWORLDPOLLFLAG_UPDATE); }

static CFBaseAnimActorResource* AnimActor(CPropBase* prop) {
  return prop && prop->actorResource ? dynamic_cast<CFBaseAnimActorResource*>(prop->actorResource) : nullptr;
}

static _TBBody* MainBody(CPropBase* prop) { return prop->mainBodyPtr ? *prop->mainBodyPtr : nullptr; }

// Writes to the next transform where the prop has one, else to the current one, and leaves the
// scale alone. The prop must not be null; both callers have checked it.
void CRefPointCutsceneActor::PlaceProp(const float* position, const float* orientation) {
  CFTransform* next = m_propOverriding->nextTransform ? m_propOverriding->nextTransform : m_propOverriding->transform;
  if (!next) return;
  memcpy(next->position, position, sizeof(float) * 4);
  memcpy(next->orientation, orientation, sizeof(float) * 4);
  next->flags.dirtyTransform = 1;
  m_propOverriding->Teleport();
}

// Saves what the cutscene is about to change on the prop, then takes it over: flags, place,
// animation, room and attachment. ResetActor reads these saved values, so each must be stored
// before its change. With a null prop only the flags are cleared, and HasAnimFinished then reports
// 1.
void CRefPointCutsceneActor::SetupActor(CPropBase* prop, unsigned int animCRC, CFTransform* origin,
                                        CFWorldNodeRoom* room) {
  m_flags.m_allFlags = 0;
  m_propOverriding = prop;
  if (!prop) return;
  prop->PrepareForCutscene();
  SetOwnUpdate(1);
  // Saved after PrepareForCutscene, just as ResetActor writes the flags back after ExitCutscene.
  m_preservedNodeFlags = prop->nodeFlags.allFlags;
  m_preservedPollFlags = prop->pollFlags.allFlags;
  const CFEntityClass* ec = prop->entityClass;
  m_flags.m_isCharacter =
      ec && (ec->classEnum == kCharacterClassId || ec->HasParentClass((EFEntityClassId)kCharacterClassId)) ? 1 : 0;
  if (CFTransform* t = prop->transform) {
    memcpy(m_preservedPosition, t->position, sizeof m_preservedPosition);
    memcpy(m_preservedOrientation, t->orientation, sizeof m_preservedOrientation);
    memcpy(m_preservedScale, t->scale, sizeof m_preservedScale);
  }
  const CECRefPointCutsceneActor* s = Settings();
  // A hidden prop is only switched off. Nothing below is saved for it, which is why ResetActor
  // also stops early for such an actor.
  if (s && s->hide) {
    prop->nodeFlags.visible = 0;
    prop->nodeFlags.enabled = 0;
    return;
  }
  CFActorResource* actor = prop->actorResource;
  if (actor) {
    m_preservedActorFlags = actor->actorFlags.allFlags;
    actor->actorFlags.hasDoneNodePrep = 0;
  }
  if (CFTransform* t = prop->transform) {
    m_preservedTransformFlags = t->flags.allFlags;
    t->flags.motionBone = 0;
  }
  _TBBody* body = MainBody(prop);
  // Remembers whether bit 0 of the body's state was clear. A body that had it set is excluded here
  // too, but ResetActor does not bring it back into the simulation.
  m_preservedCollisionStatusEnabled = body && !(body->state & 1) ? 1 : 0;
  if (body) prop->ExcludeFromSimulation(1);
  // Props that were disabled or invisible are shown for the cutscene; the saved node and poll
  // flags undo this afterwards.
  prop->EnableNode(1);
  prop->nodeFlags.visible = 1;
  prop->pollFlags.testVisibility = 1;
  static const float kOrigin[4] = {0, 0, 0, 1}, kIdentity[4] = {0, 0, 0, 1};
  const EPSECutsceneRepositionBehaviour start = s ? s->startReposition : EPSECUTSCENE_REPOSITION_BEHAVIOUR_DEFAULT;
  // HERE uses this actor's own transform and falls through to the origin when there is none. NONE
  // leaves the prop where it stands, and a null origin means the world's zero point without
  // rotation.
  if (start == EPSECUTSCENE_REPOSITION_BEHAVIOUR_HERE && transform)
    PlaceProp(transform->position, transform->orientation);
  else if (start != EPSECUTSCENE_REPOSITION_BEHAVIOUR_NONE)
    PlaceProp(origin ? origin->position : kOrigin, origin ? origin->orientation : kIdentity);
  CFBaseAnimActorResource* anim = AnimActor(prop);
  if (m_animResource && anim) {
    m_preservedAnimResource = anim->animationResource;
    // This reference keeps the prop's old animation resource alive while the cutscene's is in use;
    // ResetActor releases it.
    if (m_preservedAnimResource) m_preservedAnimResource->AddRef();
    // The default animation belongs to the old resource, so it is saved and cleared before the new
    // resource goes in.
    m_preservedDefaultAnimCRC = anim->defaultAnimCRC;
    anim->SetDefaultAnim(0, 1, 1);
    anim->SetAnimationResource(m_animResource);
    prop->CalculateBounds();
  }
  // The two kinds of animated actor start the cutscene animation differently, but both record in
  // m_animated whether it started.
  if (actor && actor->actorFlags.useAnimTree) {
    CFAnimTreeActorResource* tree = dynamic_cast<CFAnimTreeActorResource*>(actor);
    _TBActorInstance* instance = actor->actorInstance;
    if (tree && instance)
      m_flags.m_animated =
          tree->AttachAnimationNode(instance->animTreeRoot, animCRC, 1.0f, 0.0f, kCutsceneTreeNodeFlags, 1) ? 1 : 0;
  } else if (actor && actor->actorFlags.isAnimActor) {
    if (CFAnimatingActorResource* plain = dynamic_cast<CFAnimatingActorResource*>(actor))
      m_flags.m_animated = plain->PlayAnim(animCRC, EFANIMLOOPSTYLE_NONE, 0, 0.0f, 1.0f, 0.0f, nullptr) ? 1 : 0;
  }
  if (prop->room != room) {
    // The old room is kept only when it differs from the cutscene's; null tells ResetActor that no
    // move back is needed.
    m_pxPreservedRoom = prop->room;
    if (room) prop->ReattachNode(room, nullptr);
  } else {
    m_pxPreservedRoom = nullptr;
  }
  if (CFTransform* t = prop->transform) t->flags.noVelocity = 1;
  m_pxPreservedAttachTransform = nullptr;
  if (TFAttachmentInfo* a = prop->attachmentInfo) {
    // Saved even when the attachment is not broken, because ResetActor writes it back in either
    // case.
    m_pxPreservedAttachTransform = a->attachTransform;
    // The attachment keeps the record but follows nothing while the cutscene has the prop.
    if (s && s->breakAttachment) a->attachTransform = nullptr;
  }
  // A tiny step poses the nodes from the new animation now, so the prop does not show its former
  // pose first.
  if (m_flags.m_animated && actor && actor->actorInstance) baUpdateNodes(actor->actorInstance, 0.001f, nullptr, nullptr);
}

// Gives the prop back in an order that matters: the cutscene mode and flags first, then place,
// simulation, animation, room and attachment. Without a prop it does nothing.
void CRefPointCutsceneActor::ResetActor() {
  CPropBase* prop = m_propOverriding;
  if (!prop) return;
  SetOwnUpdate(0);
  prop->ExitCutscene();
  prop->nodeFlags.allFlags = m_preservedNodeFlags;
  prop->pollFlags.allFlags = m_preservedPollFlags;
  const CECRefPointCutsceneActor* s = Settings();
  const EPSECutsceneRepositionBehaviour end = s ? s->endReposition : EPSECUTSCENE_REPOSITION_BEHAVIOUR_DEFAULT;
  // DEFAULT returns the prop to its saved place and HERE puts it at this actor. In the other cases
  // it stays where the cutscene left it, and its scale is not restored either.
  if (end == EPSECUTSCENE_REPOSITION_BEHAVIOUR_DEFAULT || (end == EPSECUTSCENE_REPOSITION_BEHAVIOUR_HERE && transform)) {
    const float* p = end == EPSECUTSCENE_REPOSITION_BEHAVIOUR_HERE ? transform->position : m_preservedPosition;
    const float* q = end == EPSECUTSCENE_REPOSITION_BEHAVIOUR_HERE ? transform->orientation : m_preservedOrientation;
    if (prop->transform) memcpy(prop->transform->scale, m_preservedScale, sizeof m_preservedScale);
    PlaceProp(p, q);
  }
  if (s && s->hide) return;
  CFActorResource* actor = prop->actorResource;
  if (actor) {
    actor->actorFlags.allFlags = m_preservedActorFlags;
    // Set after the saved flags are written back, which would otherwise overwrite them; they ask
    // for the nodes to be prepared once more.
    actor->actorFlags.prepNodesOnce = 1;
    actor->actorFlags.prepOnce = 1;
  }
  if (CFTransform* t = prop->transform) t->flags.allFlags = m_preservedTransformFlags;
  if (m_preservedCollisionStatusEnabled) prop->ExcludeFromSimulation(0);
  // The tree is emptied while the cutscene's resource is still in place, so no cutscene animation
  // remains when the old one returns.
  if (actor && actor->actorFlags.useAnimTree)
    if (CFAnimTreeActorResource* tree = dynamic_cast<CFAnimTreeActorResource*>(actor)) tree->FlushAnims();
  CFBaseAnimActorResource* anim = AnimActor(prop);
  if (m_animResource && anim) {
    // The old resource is handed back before the extra reference is released, so it cannot vanish
    // in between. Clearing the pointer prevents a second release.
    anim->SetAnimationResource(m_preservedAnimResource);
    if (m_preservedAnimResource) m_preservedAnimResource->Release();
    m_preservedAnimResource = nullptr;
    if (m_preservedDefaultAnimCRC) anim->SetDefaultAnim(m_preservedDefaultAnimCRC, 1, 1);
    prop->CalculateBounds();
  }
  // A character's animation system starts afresh only now, when its own resource and default
  // animation are back.
  if (m_flags.m_isCharacter)
    if (CPropCharacter* character = dynamic_cast<CPropCharacter*>(prop))
      if (character->m_pxCharacterAnimSystem) character->m_pxCharacterAnimSystem->Initialise();
  if (m_pxPreservedRoom) prop->ReattachNode(m_pxPreservedRoom, nullptr);
  if (TFAttachmentInfo* a = prop->attachmentInfo) a->attachTransform = m_pxPreservedAttachTransform;
}

void CRefPointCutsceneActor::Update() {
  CFActorResource* actor = m_propOverriding ? m_propOverriding->actorResource : nullptr;
  // Counts the cut down in sixtieths: a cut of 4 lasts four frames at 60 per second or two at 30,
  // and the frame that reaches 0 also sets the update rate back to 0.
  if (actor && m_actorCutting60ths > 0.0f) {
    actor->framesSinceUpdate = 0;
    actor->lodUpdateRate[0] = kCutLodUpdateRate;
    m_actorCutting60ths -= CFSystem::deltaT60ths;
    if (m_actorCutting60ths <= 0.0f) actor->lodUpdateRate[0] = 0;
  }
  CFWorldNodeRefPoint::Update();
}

int CRefPointCutsceneActor::HasAnimFinished() {
  // An actor that never started an animation, such as a hidden one, counts as finished, so nothing
  // waits for it.
  if (!m_propOverriding || !m_flags.m_animated) return 1;
  CFActorResource* actor = m_propOverriding->actorResource;
  return actor && actor->IsAnimPlaying() ? 0 : 1;
}

CFWorldNode* NodeFactory_CRefPointCutsceneActor() { return new ("File", 0, 0x1001) CRefPointCutsceneActor(); }
