// The prop node: its record, resources, per-frame update, bounds from the actor and the three render
// passes (see CFWorldNodeProp.h).
#include "frRuntime/CFWorldNodeProp.h"

#include <math.h>
#include <string.h>

#include "bActor/actorLight.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "FunctionActionSupport.h"
#include "NodeRecordReader.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

// Expands to the three arguments of the placement new used for the resources made here, so they
// share one allocation tag.
#define PROP_OBJECT_TAG "File", 0, 0x1001

namespace {

// In a record this name stands for "no resource"; ParseNode tests the level-of-detail, animation,
// shadow and collision tokens against it.
constexpr const char* kNoMesh = "<nomesh>";
// Valid for the collision token only: it sets a flag and no collision resource is made.
constexpr const char* kMerged = "<merged>";
constexpr const char* kLightmapTag = ".lmp";
constexpr float kBoxCentreDistance = 500.0f;
constexpr unsigned char kRigFadeSpeed = 10;

/// The world a pass lights against: the mode stack's current world, else the node's own.
CFMode_World* fLightingWorld(const CFWorldNode* node) {
  // The result can still be null when no mode is current and the node has no sector, so callers
  // have to test it.
  if (CFMode_World* current = fCurrentWorld()) return current;
  return node->sector ? node->sector->world : nullptr;
}

/// Appends the actor to the world's preparation list while the list has room.
void fAddToPrepList(CFMode_World* world, CFActorResource* actor) {
  // A full list drops the actor without a report. Duplicates are not filtered: a prop that shadows
  // with its own actor can be listed twice in one frame.
  if (!world || !world->prepList || !actor || world->prepListCount >= world->maxVisibleNodes) return;
  world->prepList[world->prepListCount++] = actor;
}

/// Removes every entry of the world's preparation list that is the actor, keeping the order.
void fRemoveFromPrepList(CFMode_World* world, const CFActorResource* actor) {
  if (!world || !world->prepList || !actor) return;
  int kept = 0;
  // Compacts in place: removing A from [A, B, A, C] writes B and C to slots 0 and 1 and leaves a
  // count of 2. The write index never passes the read index, so no unread entry is overwritten.
  for (int i = 0; i < world->prepListCount && i < world->maxVisibleNodes; ++i)
    if (world->prepList[i] != actor) world->prepList[kept++] = world->prepList[i];
  world->prepListCount = kept;
}

// A bounding sphere has one radius, so it must grow with the most stretched axis to keep covering
// the actor.
float fLargestScale(const CFTransform* t) {
  float s = t->scale[0];
  if (t->scale[1] > s) s = t->scale[1];
  if (t->scale[2] > s) s = t->scale[2];
  return s;
}

}  // namespace

// Only marks the prop. The bounds are worked out again by the next TestVisibility that finds an
// actor instance, so this can be called before the instance exists.
void fSetPropActorChanged(CFWorldNode* ownerNode) {
  if (!ownerNode || ownerNode->type != EFWORLDNODETYPE_PROP) return;
  if (CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(ownerNode)) prop->propFlags.actorChanged = 1;
}

CFWorldNodeProp::CFWorldNodeProp(EFWorldNodeType nodeType)
    : CFWorldNodeAdvanced(nodeType, EFWORLDNODESUBTYPE_FIRST),
      defaultAnimCRC(0),
      animResourceCRC(0),
      shadowResourceCRC(0),
      animQueueLength(0),
      maxLights(3),
      lightingRig(nullptr),
      actorResource(nullptr),
      animationResource(nullptr),
      collisionResource(nullptr),
      shadowResource(nullptr),
      actorDeployLocation(0),
      animDeployLocation(0),
      collisionDeployLocation(0),
      shadowDeployLocation(0),
      lmActorResource(nullptr) {
  // Writes the whole flag word, which clears every other prop flag and leaves animation sharing
  // on.
  propFlags.allFlags = FPROPFLAG_ALLOWANIMSHARING;
  // Renders in the midground and foreground passes from the start; the extra pass is turned on by
  // ParseNode for stencil shadow casters.
  pollFlags.update = 1;
  pollFlags.renderMidground = 1;
  pollFlags.renderForeground = 1;
}

CFWorldNodeProp::~CFWorldNodeProp() {
  // The pointers are moved aside and the members cleared before the first release, so code reached
  // from a release finds null here and not a dying resource. The shadow may be the same object as
  // the actor; each member holds its own reference, so releasing it twice balances.
  CFResourceClient* held[] = {actorResource, animationResource, lmActorResource, collisionResource, shadowResource};
  actorResource = lmActorResource = shadowResource = nullptr;
  animationResource = nullptr;
  collisionResource = nullptr;
  for (CFResourceClient* r : held)
    if (r) r->Release();
  bkHeapFree(lightingRig);
  lightingRig = nullptr;
}

// --- Resources -----------------------------------------------------------------------------------

CFActorResource* CFWorldNodeProp::CreateActorResource(unsigned int pakCRC, char* actorName) {
  // The class follows from animQueueLength and useAnimTree, so both must be set before the first
  // call. A queue length of zero gives a plain actor prepared once; any other value gives an
  // animating actor whose nodes are prepared always.
  if (animQueueLength == 0)
    return new (PROP_OBJECT_TAG) CFActorResource(
        pakCRC, actorName, 0,
        (int)(FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPONCE | FACTORFLAG_ANIMATETEXTURES | FACTORFLAG_FASTOFFSCREENUPDATE));
  const int flags = (int)(FACTORFLAG_PREPNODESALWAYS | FACTORFLAG_ANIMATETEXTURES | FACTORFLAG_FASTOFFSCREENUPDATE);
  if (propFlags.useAnimTree) return new (PROP_OBJECT_TAG) CFAnimTreeActorResource(pakCRC, actorName, animQueueLength, flags);
  return new (PROP_OBJECT_TAG) CFAnimatingActorResource(pakCRC, actorName, animQueueLength, flags);
}

CFResource* CFWorldNodeProp::CreateCollisionResource(unsigned int pakCRC, char* collisionName) {
  return new (PROP_OBJECT_TAG) CFResource(pakCRC, collisionName, EFRESCLIENT_COLLISIONMESH);
}

// Asks for a transform of its own, because Render_Extra copies the actor's position, orientation
// and scale into it instead of sharing the pointer.
CFActorResource* CFWorldNodeProp::CreateShadowResource(unsigned int pakCRC, unsigned int shadowActorCRC) {
  return new (PROP_OBJECT_TAG) CFActorResource(
      pakCRC, shadowActorCRC, 0,
      (int)(FACTORFLAG_PREPNODESALWAYS | FACTORFLAG_PREPALWAYS | FACTORFLAG_CREATETRANSFORM | FACTORFLAG_FASTOFFSCREENUPDATE));
}

// --- The record ----------------------------------------------------------------------------------

void CFWorldNodeProp::ParseNode(CFMode_World* world) {
  // The base class consumes its part of the record first. Fields are positional, so the order of
  // the reads below is the format: adding, dropping or moving one shifts everything after it.
  CFWorldNodeAdvanced::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  FNodeRecordReader in(world);
  const auto cut = [world]() { world->fFailParse("prop record cut short or of the wrong token types"); };

  const int lightmapSplit = in.Int();
  propFlags.useAnimTree = in.Int() != 0;
  animQueueLength = (signed char)in.Int();
  // The distance is present only when this field is non-zero. It is stored squared, so 50 becomes
  // 2500; without it the member keeps its earlier value.
  if (in.Int()) {
    const float distance = in.Float();
    sqrMaxRenderDistance = distance * distance;
  }
  const int noofLods = in.Int();
  actorDeployLocation = (unsigned char)in.Int();
  // One check covers the reads above and must come before the count is used as a loop limit.
  if (!in.ok) return cut();
  if (noofLods < 0 || noofLods > FACTOR_MAX_LODS) return world->fFailParse("prop level-of-detail count out of range");

  for (int lod = 0; lod < noofLods; ++lod) {
    char name[64], lightmapName[64];
    in.Token(name, sizeof name);
    const float distance = in.Float();
    if (!in.ok) return cut();
    // Skipped only after both fields of the level are read, which keeps the reader in step for the
    // next one.
    if (!strcmp(name, kNoMesh)) continue;
    lightmapName[0] = 0;
    if (lightmapSplit)
      if (char* tag = strstr(name, kLightmapTag)) {
        // The full name goes to the lightmap actor and the name without the tag to the main one:
        // "hall.lmp_a" gives "hall.lmp_a" and "hall_a". Both buffers hold 64 characters, so the
        // copy fits. The ranges overlap, hence memmove, and the extra 1 carries the terminator
        // along.
        strcpy(lightmapName, name);
        memmove(tag, tag + strlen(kLightmapTag), strlen(tag + strlen(kLightmapTag)) + 1);
      }
    // The first real level creates the actor and names it. That level and the later ones are then
    // added as levels of detail, so a record with only empty levels leaves the actor null.
    if (!actorResource) {
      actorResource = CreateActorResource(0, name);
      if (actorResource) {
        actorResource->ownerNode = this;
        actorResource->SetTransform(GetSafeTransform());
      }
      propFlags.actorChanged = 1;
    }
    if (actorResource) actorResource->AddLevelOfDetail(name, distance);
    if (!lightmapName[0]) continue;
    if (!lmActorResource) {
      lmActorResource = CreateActorResource(0, lightmapName);
      if (lmActorResource) {
        lmActorResource->ownerNode = this;
        lmActorResource->SetTransform(GetSafeTransform());
      }
    }
    // Takes the same distance as the main actor's level, so both switch detail at the same range.
    if (lmActorResource) lmActorResource->AddLevelOfDetail(lightmapName, distance);
  }

  char token[64];
  in.Token(token, sizeof token);
  // Zero means no animation was named; RegisterResourceClients then looks for one under the
  // actor's own package and name.
  animResourceCRC = strcmp(token, kNoMesh) ? bkStringLwrCRC(token, 0) : 0;
  animDeployLocation = (unsigned char)in.Int();
  defaultAnimCRC = in.Hex8();
  propFlags.defaultAnimOfType = in.Int() != 0;
  propFlags.castStencilShadow = in.Int() != 0;
  if (propFlags.castStencilShadow) pollFlags.renderExtra = 1;
  in.Token(token, sizeof token);
  shadowResourceCRC = strcmp(token, kNoMesh) ? bkStringLwrCRC(token, 0) : 0;
  shadowDeployLocation = (unsigned char)in.Int();
  propFlags.isDynamicLit = in.Int() != 0;
  maxLights = (signed char)in.Int();
  propFlags.overrideWorldLighting = in.Int() != 0;
  // Checked before the rig is built, so maxLights is known to have been read.
  if (!in.ok) return cut();
  if (propFlags.overrideWorldLighting) {
    // The node owns its rig, so one left from an earlier parse is freed before it is replaced.
    bkHeapFree(lightingRig);
    lightingRig = world->CreateLightingRig(maxLights, kRigFadeSpeed);
  }
  propFlags.overrideAmbientLight = in.Int() != 0;
  const int motionBone = in.Int();
  // Only the lowest bit of the field is kept.
  if (transform) transform->flags.motionBone = motionBone & 1;
  const int noScale = in.Int();
  if (actorResource) actorResource->actorFlags.noScale = noScale & 1;
  in.Token(token, sizeof token);
  collisionDeployLocation = (unsigned char)in.Int();
  // Read to step over the field and then dropped. It is consumed for the plain prop type only;
  // other node types that use this parser must not lose a field here.
  if (type == EFWORLDNODETYPE_PROP) in.Int();
  if (!in.ok) return cut();
  if (!strcmp(token, kMerged)) {
    propFlags.mergedCollision = 1;
  } else if (strcmp(token, kNoMesh) && !collisionResource) {
    collisionResource = CreateCollisionResource(0, token);
    if (collisionResource) collisionResource->ownerNode = this;
  }
}

// Order matters: the main actor settles animationResource, which the lightmap actor then reuses,
// and the shadow may fall back on the registered actor. Each registration may hand back a
// different pointer, so the result replaces the member and is tested again before use.
void CFWorldNodeProp::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  if (actorResource) {
    actorResource = static_cast<CFActorResource*>(fRegisterResourceClientEx(
        actorResource, worldPtr, globalCRC, localCRC, (EFDeployLocation)actorDeployLocation, 0));
    if (actorResource && actorResource->actorFlags.isAnimActor) {
      CFBaseAnimActorResource* anim = static_cast<CFBaseAnimActorResource*>(actorResource);
      if (!anim->animationResource) {
        if (animResourceCRC) {
          if (!animationResource) {
            // A shared animation is looked up first, if sharing is allowed. A found one belongs to
            // somebody else, so a reference is added to match the release in the destructor; only
            // otherwise is a new one made and registered.
            CFResourceClient* found =
                propFlags.allowAnimSharing && feResourceHandler
                    ? feResourceHandler->FindResourceClientEx(animResourceCRC, EFRESCLIENT_ANIMDATA, worldPtr, globalCRC,
                                                              localCRC, (EFDeployLocation)animDeployLocation, 1, 0)
                    : nullptr;
            if (found) {
              found->AddRef();
              animationResource = static_cast<CFAnimationResource*>(found);
            } else if (CFAnimationResource* made = new (PROP_OBJECT_TAG) CFAnimationResource(0, animResourceCRC)) {
              made->ownerNode = this;
              animationResource = static_cast<CFAnimationResource*>(
                  fRegisterResourceClientEx(made, worldPtr, globalCRC, localCRC, (EFDeployLocation)animDeployLocation, 0));
            }
          }
          anim->SetAnimationResource(animationResource);
        } else {
          anim->SetAnimationResource(actorResource->packageCRC, actorResource->nameCRC, propFlags.allowAnimSharing);
        }
      }
      if (defaultAnimCRC) anim->SetDefaultAnim(defaultAnimCRC, 1, propFlags.defaultAnimOfType);
    }
  }
  if (lmActorResource) {
    lmActorResource = static_cast<CFActorResource*>(fRegisterResourceClientEx(
        lmActorResource, worldPtr, globalCRC, localCRC, (EFDeployLocation)actorDeployLocation, 0));
    if (lmActorResource && lmActorResource->actorFlags.isAnimActor) {
      CFBaseAnimActorResource* anim = static_cast<CFBaseAnimActorResource*>(lmActorResource);
      // Uses the animation resource settled for the main actor, so this block has to follow that
      // one.
      anim->SetAnimationResource(animationResource);
      if (!lmActorResource->actorFlags.useAnimTree) anim->SetDefaultAnim(defaultAnimCRC, 1, propFlags.defaultAnimOfType);
    }
  }
  if (collisionResource)
    collisionResource = static_cast<CFResource*>(fRegisterResourceClientEx(
        collisionResource, worldPtr, globalCRC, localCRC, (EFDeployLocation)collisionDeployLocation, 0));
  if (shadowResource) return;  // a replica holds its shadow already
  if (shadowResourceCRC) {
    // Three outcomes: a named shadow that is already loaded is shared with an added reference, a
    // named one not found is created and registered, and a caster without a named shadow uses its
    // own actor.
    CFResourceClient* found =
        feResourceHandler ? feResourceHandler->FindResourceClientEx(shadowResourceCRC, EFRESCLIENT_ACTOR, worldPtr, globalCRC,
                                                                    localCRC, (EFDeployLocation)shadowDeployLocation, 1, 0)
                          : nullptr;
    if (found) {
      found->AddRef();
      shadowResource = static_cast<CFActorResource*>(found);
    } else if (CFActorResource* made = CreateShadowResource(0, shadowResourceCRC)) {
      made->ownerNode = this;
      shadowResource = static_cast<CFActorResource*>(
          fRegisterResourceClientEx(made, worldPtr, globalCRC, localCRC, (EFDeployLocation)shadowDeployLocation, 1));
    }
  } else if (propFlags.castStencilShadow && actorResource) {
    // A second reference to the same object, since the destructor releases both members.
    actorResource->AddRef();
    shadowResource = actorResource;
  }
}

// --- The frame -----------------------------------------------------------------------------------

void CFWorldNodeProp::Update() {
  if (nodeActions) CFWorldNode::Update();
  CFMode_World* world = sector ? sector->world : nullptr;
  const float dt = CFSystem::deltaT60ths;
  if (actorResource) {
    // Stored ahead of the actor's update, so the instance carries this frame's visibility while it
    // runs.
    if (actorResource->actorInstance)
      actorResource->actorInstance->bbVisible = (u16)(viewportVisibility != 0 || pollFlags.visibleThisFrame);
    if (actorResource->Update(dt)) fAddToPrepList(world, actorResource);
  }
  if (lmActorResource && lmActorResource->Update(dt)) fAddToPrepList(world, lmActorResource);
  // Listed on every update without being updated itself; a separate shadow actor takes its state
  // from the main actor in Render_Extra.
  if (shadowResource) fAddToPrepList(world, shadowResource);
}

void CFWorldNodeProp::Delete() {
  // The world prepares the listed actors after the update pass: none of this node's may stay there
  // once they are released, the shadow actor included.
  CFMode_World* world = sector ? sector->world : nullptr;
  fRemoveFromPrepList(world, actorResource);
  fRemoveFromPrepList(world, lmActorResource);
  fRemoveFromPrepList(world, shadowResource);
  CFWorldNode::Delete();
}

void CFWorldNodeProp::ShowNode(int isVisible) {
  // Runs only on the change from hidden to visible, so it must read the flag before the base call.
  // The zero time step refreshes the actor without advancing it.
  if (isVisible && !nodeFlags.visible && actorResource) actorResource->Update(0.0f);
  CFWorldNode::ShowNode(isVisible);
}

bool CFWorldNodeProp::TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) {
  // The flag is cleared only when the bounds could be computed, so a prop whose instance is not
  // there yet tries again at the next test. Nodes with a custom box skip the calculation and keep
  // that box.
  if (propFlags.actorChanged && !nodeFlags.customBoundingBox && CalculateBounds()) propFlags.actorChanged = 0;
  return CFWorldNodeAdvanced::TestVisibility(frustum, roomView);
}

// Returns 0 and leaves the bounds untouched while there is no actor instance.
int CFWorldNodeProp::CalculateBounds() {
  if (!actorResource || !actorResource->actorInstance) return 0;
  const _TBActorInstance* inst = actorResource->actorInstance;
  float extent[3];
  for (int a = 0; a < 3; ++a) {
    bounds.min[a] = inst->boundsMin[a];
    bounds.max[a] = inst->boundsMax[a];
    // The larger distance from the origin on each axis, so the sphere is centred on the node's
    // origin and reaches the farthest corner. A box from (-1, 0, -2) to (3, 4, 1) gives 3, 4 and
    // 2, a radius of about 5.39, or 10.77 at a scale of 2. The box itself stays unscaled.
    extent[a] = fmaxf(fabsf(bounds.min[a]), fabsf(bounds.max[a]));
  }
  boundingRadius = sqrtf(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]) *
                   (transform ? fLargestScale(transform) : 1.0f);
  bool farBox = false;
  if (sqrMaxRenderDistance > 0.0f)
    for (int a = 0; a < 3; ++a)
      if (bounds.min[a] > kBoxCentreDistance || bounds.max[a] < -kBoxCentreDistance) farBox = true;
  nodeFlags.useBoundingBoxCentre = farBox;
  return 1;
}

// --- Drawing -------------------------------------------------------------------------------------

void CFWorldNodeProp::fSetLighting(CFMode_World* world, bool gatherLights) {
  // Props that are not dynamically lit leave the current rig and ambient light as they are.
  if (!propFlags.isDynamicLit || !world || world->manageLights != EFLIGHTMANAGEMENT_FULL) return;
  if (!propFlags.overrideWorldLighting) {
    // The flag spares setting the global rig again for each of a run of props that use it.
    if (!world->worldFlags.usingWorldLighting) {
      world->SetLightingRig(world->globalLightingRig);
      world->worldFlags.usingWorldLighting = 1;
    }
  } else {
    // With gatherLights false the rig keeps the lights an earlier pass put in it.
    if (gatherLights) world->GetMostInfluentialLights(this, lightingRig, lightGroups, nullptr);
    world->SetLightingRig(lightingRig);
  }
  // Ambient light is chosen separately from the rig, so a prop can use the world's lights with its
  // own ambient colour, or the reverse.
  if (!propFlags.overrideAmbientLight) {
    baSetAmbientLight(world->ambientColour.r, world->ambientColour.g, world->ambientColour.b);
  } else {
    TFColour colour = {0, 0, 0, 0};
    world->GetAmbientLight(this, &colour, nullptr);
    baSetAmbientLight(colour.r, colour.g, colour.b);
  }
}

void CFWorldNodeProp::Render_Midground(TFRoomViewInfo* roomView) {
  if (!actorResource || !actorResource->actorInstance) return;
  _TBActorInstance* inst = actorResource->actorInstance;
  inst->bbVisible = visibilityResult;
  bdSetProjectionMode(1, 0);
  const bool throughPortal = roomView && roomView->flags.hasTransform;
  TBMatrix saved;
  if (throughPortal) {
    // Forces the position to be prepared afresh, so the matrix saved next is the plain world
    // matrix. It is then multiplied by the room view's inverse transform for this draw only.
    actorResource->actorFlags.prepOnce = 1;
    actorResource->actorFlags.hasDonePositionPrep = 0;
    actorResource->PreparePosition();
    memcpy(saved, inst->objectToWorld, sizeof saved);
    bmGCMatMultiply44(inst->objectToWorld, saved, roomView->inverseTransform);
  }
  const _TFActorFlags f = actorResource->actorFlags;
  if (f.doSolidPass || f.doCKeyPass) {
    // The node's own state block wins. Without one the defaults are set, unless the node asks for
    // the states in force to be left alone.
    if (renderStates) {
      frSetRenderStateBlock(renderStates);
    } else if (!nodeFlags.dontSetRenderStates) {
      bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
      bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
      bdSetRenderState(BDRENDERSTATE_LIGHTING, propFlags.isDynamicLit, 0);
    }
    fSetLighting(fLightingWorld(this), true);
    if (f.doSolidPass && !f.hidden) actorResource->fRenderSolid();
    if (f.doCKeyPass && !f.hidden) actorResource->fRenderCKey();
  }
  // The lightmap actor is a second, blended layer over the surface just drawn. The small depth
  // bias keeps the two from fighting, and depth writes stay off because the first layer has
  // written them. The locks hold both states while the actor sets its own.
  if (lmActorResource && lmActorResource->actorFlags.doSolidPass) {
    if (lmActorResource->actorInstance) lmActorResource->actorInstance->bbVisible = visibilityResult;
    bdSetZBias(-0.02f);
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 2, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 1, 0);
    bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdLockRenderState(BDRENDERSTATE_ZWRITE);
    if (!lmActorResource->actorFlags.hidden) lmActorResource->fRenderSolid();
    // Undone in reverse order, each state unlocked before its pop so that the old value can be put
    // back.
    bdUnlockRenderState(BDRENDERSTATE_ZWRITE);
    bdPopRenderState(BDRENDERSTATE_ZWRITE);
    bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
    bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
    bdSetZBias(0.0f);
  }
  // The instance outlives this view, so its matrix must be restored; a return added between the
  // change and this line would leave the prop displaced.
  if (throughPortal) memcpy(inst->objectToWorld, saved, sizeof saved);
}

void CFWorldNodeProp::Render_Foreground(TFRoomViewInfo*) {
  if (!actorResource || !actorResource->actorInstance) return;
  if (!actorResource->actorFlags.doAlphaPass || actorResource->actorFlags.hidden) return;
  actorResource->actorInstance->bbVisible = visibilityResult;
  bdSetProjectionMode(1, 0);
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    // Blended surfaces test depth but do not write it, so they cannot hide what is drawn behind
    // them later.
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, propFlags.isDynamicLit, 0);
  }
  // The midground pass of the same node has gathered this frame's lights already.
  fSetLighting(fLightingWorld(this), !pollFlags.renderMidground);
  actorResource->fRenderAlpha();
}

void CFWorldNodeProp::Render_Extra(TFRoomViewInfo*) {
  if (!propFlags.castStencilShadow || !shadowResource || !shadowResource->actorInstance) return;
  shadowResource->actorInstance->bbVisible = visibilityResult;
  // A shadow with its own actor must take on the main actor's pose first. When both are the same
  // object there is nothing to copy.
  if (shadowResource != actorResource && actorResource && actorResource->transform && shadowResource->transform) {
    CFTransform* from = actorResource->transform;
    CFTransform* to = shadowResource->transform;
    memcpy(to->position, from->position, sizeof to->position);
    memcpy(to->orientation, from->orientation, sizeof to->orientation);
    memcpy(to->scale, from->scale, sizeof to->scale);
    to->flags.dirtyTransform = 1;
    shadowResource->CopyStateFrom(actorResource, 0);
    shadowResource->PreparePosition();
    // Cleared again so that the next preparation computes the position anew and does not keep this
    // one.
    shadowResource->actorFlags.hasDonePositionPrep = 0;
  }
  CFMode_World* world = fLightingWorld(this);
  if (!world) return;
  TFLightingRig* rig = world->globalLightingRig;
  if (propFlags.overrideWorldLighting) {
    rig = lightingRig;
    // Either earlier pass has filled the rig through fSetLighting, but only for a dynamically lit
    // prop. In other cases the lights are gathered here.
    const bool gathered = propFlags.isDynamicLit && (pollFlags.renderMidground || pollFlags.renderForeground);
    if (rig && !gathered) world->GetMostInfluentialLights(this, rig, lightGroups, nullptr);
  }
  if (!rig) return;
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  // One solid draw per light: a rig with three lights draws the shadow actor three times, an empty
  // one not at all.
  for (int i = 0; i < rig->noofLights; ++i)
    if (shadowResource->actorFlags.doSolidPass && !shadowResource->actorFlags.hidden) shadowResource->fRenderSolid();
}

// --- Copies --------------------------------------------------------------------------------------

void CFWorldNodeProp::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodeProp* dest = dynamic_cast<CFWorldNodeProp*>(destPtr);
  // A destination that is not a prop receives the base data only.
  if (!dest) return;
  dest->propFlags = propFlags;
  dest->defaultAnimCRC = defaultAnimCRC;
  dest->animResourceCRC = animResourceCRC;
  dest->shadowResourceCRC = shadowResourceCRC;
  dest->animQueueLength = animQueueLength;
  dest->maxLights = maxLights;
  dest->actorDeployLocation = actorDeployLocation;
  dest->animDeployLocation = animDeployLocation;
  dest->collisionDeployLocation = collisionDeployLocation;
  dest->shadowDeployLocation = shadowDeployLocation;
  // The copy gets a new rig of the same size, never this pointer, because each node frees its own.
  if (lightingRig)
    if (CFMode_World* world = fLightingWorld(this)) {
      bkHeapFree(dest->lightingRig);
      dest->lightingRig = world->CreateLightingRig(maxLights, kRigFadeSpeed);
    }
  const auto copyOf = [dest](CFResourceClient* src) -> CFResourceClient* {
    CFResourceClient* copy = src ? src->ReplicateResourceClient(nullptr, nullptr) : nullptr;
    // The copy must name the new node as its owner, not the one it was made from.
    if (copy) copy->ownerNode = dest;
    return copy;
  };
  if (actorResource && !dest->actorResource) {
    dest->actorResource = static_cast<CFActorResource*>(copyOf(actorResource));
    // Ties the copied actor to the destination's transform, so it moves with that node.
    if (dest->actorResource) dest->actorResource->SetTransform(dest->GetSafeTransform());
    dest->propFlags.actorChanged = 1;
  }
  if (lmActorResource && !dest->lmActorResource) {
    dest->lmActorResource = static_cast<CFActorResource*>(copyOf(lmActorResource));
    if (dest->lmActorResource) dest->lmActorResource->SetTransform(dest->GetSafeTransform());
  }
  if (animationResource && !dest->animationResource)
    dest->animationResource = static_cast<CFAnimationResource*>(copyOf(animationResource));
  if (collisionResource && !dest->collisionResource)
    dest->collisionResource = static_cast<CFResource*>(copyOf(collisionResource));
  // Runs after the actor has been copied, since the test below needs the destination's actor.
  // RegisterResourceClients then sees a shadow in place and leaves it alone.
  if (shadowResource && !dest->shadowResource) {
    if (shadowResource == actorResource && dest->actorResource) {
      // The node's own actor as its shadow: the copy shadows with its own actor.
      dest->actorResource->AddRef();
      dest->shadowResource = dest->actorResource;
    } else {
      dest->shadowResource = static_cast<CFActorResource*>(copyOf(shadowResource));
      if (dest->shadowResource) dest->shadowResource->SetTransform(dest->GetSafeTransform());
    }
  }
}
