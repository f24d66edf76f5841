// The mesh overlay: its record, its actor client and camera, and the drawing of the actor in the
// overlay's rectangle.
#include "frRuntime/CFWorldNodeMeshOverlay.h"

#include <cmath>
#include <cstring>

#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCamera.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "NodeRecordReader.h"

namespace {
// Multiplying by this turns degrees into radians: 90 becomes about 1.5708.
const float kDegrees = 3.14159265358979f / 180.0f;
}

CFWorldNodeMeshOverlay::CFWorldNodeMeshOverlay()
    : CFWorldNodeOverlay(EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_MESHOVERLAY),
      camera(nullptr),
      actorResource(nullptr),
      actorDeployLocation((EFDeployLocation)0),
      overrideCameraTransform(0),
      cameraDistance(0.0f),
      cameraFOV(45.0f) {
  // Each overlay creates a camera for itself, and the destructor deletes it.
  camera = new ("File", 0, 0x1001)
      CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE);
}

// The actor is released, not deleted, because other nodes may hold the same client; the camera has
// no other owner.
CFWorldNodeMeshOverlay::~CFWorldNodeMeshOverlay() {
  if (actorResource) actorResource->Release();
  actorResource = nullptr;
  delete camera;
  camera = nullptr;
}

// The actor part of the record is optional, while the camera's two values follow it in either
// case. Every count is tested before it is used, and a failure on the way leaves any actor already
// made for the destructor to release.
void CFWorldNodeMeshOverlay::ParseNode(CFMode_World* world) {
  CFWorldNodeOverlay::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  FNodeRecordReader in(world);
  const auto cut = [world]() { world->fFailParse("mesh overlay record cut short or of the wrong token types"); };
  const int hasActor = in.Int();
  if (!in.ok) return cut();
  if (hasActor) {
    const int queueLength = in.Int();
    int useTree = 0;
    unsigned int defaultAnimCRC = 0;
    // The tree flag and the default animation are in the record only when the queue length isn't
    // zero, so reading them regardless would shift all later values.
    if (queueLength) {
      useTree = in.Int();
      defaultAnimCRC = in.Hex8();
    }
    if (!in.ok) return cut();
    if (queueLength < 0 || queueLength > 127) return world->fFailParse("mesh overlay animation queue out of range");
    const int noofLods = in.Int();
    const int deploy = in.Int();
    if (!in.ok) return cut();
    if (noofLods < 0 || noofLods > FACTOR_MAX_LODS)
      return world->fFailParse("mesh overlay level-of-detail count out of range");
    if (deploy < 0 || deploy >= EFDEPLOYLOCATION_NOOF)
      return world->fFailParse("mesh overlay deploy location out of range");
    const int always = (int)(FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPONCE | FACTORFLAG_PREPALWAYS |
                             FACTORFLAG_CREATETRANSFORM | FACTORFLAG_ANIMATETEXTURES | FACTORFLAG_FASTOFFSCREENUPDATE);
    // A client from an earlier parse or set-up is released before its pointer is overwritten.
    if (actorResource) actorResource->Release();
    // The queue length and the tree flag pick the class: 0 gives a plain actor, 4 with the flag an
    // animation tree, 4 without it an animating actor.
    if (!queueLength)
      actorResource = new ("File", 0, 0x1001) CFActorResource(0, 0u, 0, always);
    else if (useTree)
      actorResource =
          new ("File", 0, 0x1001) CFAnimTreeActorResource(0, 0u, queueLength, always | FACTORFLAG_PREPNODESALWAYS);
    else
      actorResource =
          new ("File", 0, 0x1001) CFAnimatingActorResource(0, 0u, queueLength, always | FACTORFLAG_PREPNODESALWAYS);
    if (actorResource) actorResource->ownerNode = this;
    actorDeployLocation = (EFDeployLocation)deploy;
    for (int lod = 0; lod < noofLods; ++lod) {
      char name[64];
      in.Token(name, sizeof name);
      // The distance is read even for "<nomesh>", which adds no level of detail, so that the
      // reader stays in step with the next entry.
      const float distance = in.Float();
      if (!in.ok) return cut();
      if (strcmp(name, "<nomesh>") && actorResource) actorResource->AddLevelOfDetail(name, distance);
    }
    // The flag guards the static cast, since a plain actor has no default animation to set.
    if (actorResource && actorResource->actorFlags.isAnimActor)
      static_cast<CFBaseAnimActorResource*>(actorResource)->SetDefaultAnim(defaultAnimCRC, 0, 1);
  }
  cameraFOV = in.Float();
  cameraDistance = in.Float();
  if (!in.ok) return cut();
}

void CFWorldNodeMeshOverlay::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                     unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  if (!actorResource) return;
  // Registration may hand back another client than the one passed in, so the result has to replace
  // the pointer.
  actorResource = static_cast<CFActorResource*>(fRegisterResourceClientEx(
      actorResource, worldPtr, globalPackageCRC, localPackageCRC, actorDeployLocation, 0));
}

// The overlay gives up its actor entirely here; a later Render still sets its states but draws no
// actor.
void CFWorldNodeMeshOverlay::UnregisterResourceClients() {
  if (actorResource) actorResource->Release();
  actorResource = nullptr;
  CFWorldNode::UnregisterResourceClients();
}

void CFWorldNodeMeshOverlay::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeOverlay::fReplicateNodeData(destPtr);
  CFWorldNodeMeshOverlay* d = dynamic_cast<CFWorldNodeMeshOverlay*>(destPtr);
  if (!d) return;
  d->actorDeployLocation = actorDeployLocation;
  if (!actorResource) return;
  // The new reference is taken before the old one is released. If both are the same client, it
  // doesn't lose its last reference in between.
  CFResourceClient* copy = frShareOrReplicateClient(actorResource);
  if (d->actorResource) d->actorResource->Release();
  d->actorResource = static_cast<CFActorResource*>(copy);
  d->cameraFOV = cameraFOV;
  d->cameraDistance = cameraDistance;
  d->overrideCameraTransform = overrideCameraTransform;
}

void CFWorldNodeMeshOverlay::InitialiseFromStructure(void* params) {
  _TMeshOverlayParams* p = (_TMeshOverlayParams*)params;
  if (!p) return;
  actorDeployLocation = p->actorDeployLocation;
  if (p->actorResource) {
    CFResourceClient* copy = frShareOrReplicateClient(p->actorResource);
    if (actorResource) actorResource->Release();
    actorResource = static_cast<CFActorResource*>(copy);
    // The parent may be an overlay set or an ordinary overlay; in the second case this node joins
    // the set which that overlay belongs to.
    CFWorldNodeOverlaySet* set = dynamic_cast<CFWorldNodeOverlaySet*>(p->parentOverlay);
    if (CFWorldNodeOverlay* o = set ? nullptr : dynamic_cast<CFWorldNodeOverlay*>(p->parentOverlay)) set = o->overlaySet;
    if (set) {
      parent = set;
      set->AddOverlay(this);
    }
  }
  // Zero stands for "not given" and becomes a field of view of 45 or a distance of 10.
  cameraFOV = p->cameraFOV != 0.0f ? p->cameraFOV : 45.0f;
  cameraDistance = p->cameraDistance != 0.0f ? p->cameraDistance : 10.0f;
}

void CFWorldNodeMeshOverlay::Viewport(float out[4]) const {
  const float xRes = feSystem ? (float)feSystem->xRes : 640.0f, yRes = feSystem ? (float)feSystem->yRes : 480.0f;
  const float halfX = feSystem ? feSystem->halfXRes : 320.0f, halfY = feSystem ? feSystem->halfYRes : 240.0f;
  const float sx = xRes / 640.0f, sy = yRes / 480.0f;
  const float w = size[0], h = size[1];
  out[0] = halfX + objectMatrix[3][0] - w * pivot[0] * sx;
  out[1] = halfY - objectMatrix[3][1] - h * pivot[1] * sy;
  // A width of at least one pixel also keeps the division by vp[2] in Render away from zero.
  out[2] = w * sx < 1.0f ? 1.0f : w * sx;
  out[3] = h * sy < 1.0f ? 1.0f : h * sy;
}

// Draws the actor with the overlay's own viewport and camera, then puts back the world's viewport
// and the current camera, so that later drawing doesn't inherit the overlay's.
void CFWorldNodeMeshOverlay::Render() {
  float vp[4];
  Viewport(vp);
  bdSetViewport((int)vp[0], (int)vp[1], (int)vp[2], (int)vp[3]);
  bdSetProjectionMode(1, 0);
  bdSetIdentityObjectMatrix();
  // The overlay's state block replaces the two default states, and dontSetRenderStates suppresses
  // both.
  if (renderStates) {
    if (!nodeFlags.dontSetRenderStates) frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(5, 1, 0);
    bdSetRenderState(7, 3, 0);
  }
  _TBActorInstance* inst = actorResource ? actorResource->actorInstance : nullptr;
  if (inst && inst->actor && camera) {
    CFTransform* view = camera->transform ? camera->transform : &camera->cameraTransform;
    if (!overrideCameraTransform) {
      // Without a set distance the camera backs off by 1.414 times the actor's radius: a radius of
      // 10 gives 14.14.
      const float back = cameraDistance != 0.0f ? cameraDistance : 1.414f * inst->actor->maxRadius;
      view->position[0] = 0.0f, view->position[1] = 0.0f, view->position[2] = -back, view->position[3] = 1.0f;
      // The position was written directly, so the transform must be marked dirty.
      view->flags.dirtyTransform = 1;
    }
    const float w = size[0] != 0.0f ? size[0] : 1.0f;
    // The vertical angle follows the rectangle's shape: 45 degrees on a size of 200 by 100 gives
    // 22.5. A width of 0 was replaced by 1 to avoid dividing by zero.
    camera->SetFov(cameraFOV, cameraFOV * size[1] / w, EFCHANGETYPE_INSTANT, 1.0f);
    camera->SetupView(nullptr);
    // The viewport's corner lies between pixels: the actor is moved by the fraction so that it does
    // not jump a pixel as the overlay moves.
    const float fx = vp[0] - truncf(vp[0]), fy = vp[1] - truncf(vp[1]);
    const float z = view->position[2];
    const float hf = camera->hFov * kDegrees;
    const float vf = camera->vFov != 0.0f ? camera->vFov * kDegrees : hf * 0.75f;
    // Converts the lost fraction of a pixel into units at the actor's depth. With fx 0.5, z -10,
    // an angle of 90 degrees and a width of 100, the shift is -0.05.
    const float ox = fx * z * 1.41421356f * 0.5f / (cosf(hf * 0.5f) * vp[2]);
    const float oy = fy * z * 1.41421356f * 0.5f / (cosf(vf * 0.5f) * vp[3]);
    float centre[3];
    // Subtracting the middle of the bounds below makes up for a mesh that was modelled away from
    // its origin.
    for (int a = 0; a < 3; ++a) centre[a] = (inst->boundsMin[a] + inst->boundsMax[a]) * 0.5f;
    CFTransform* t = actorResource->transform;
    if (t) {
      TBMatrix turn, m;
      bmVanillaMatXYZRotation(turn, properties[EFOVERLAYPROPERTY_ROT_X].value * kDegrees,
                              properties[EFOVERLAYPROPERTY_ROT_Y].value * kDegrees,
                              properties[EFOVERLAYPROPERTY_ROT_Z].value * kDegrees);
      const float scaleX = properties[EFOVERLAYPROPERTY_SCALE_X].value;
      const float scaleY = properties[EFOVERLAYPROPERTY_SCALE_Y].value;
      // There is no separate depth scale: the X scale is used for Z as well.
      bmVanillaMatTransOrScale(m, ox - centre[0], oy - centre[1], -centre[2], turn, scaleX, scaleY, scaleX);
      t->SetMatrix(m);
      t->SetFlags(FTRANSFORMFLAG_SCALE | FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_SCALE | FTRANSFORMFLAG_DIRTYTRANSFORM);
      for (int a = 0; a < 3; ++a) t->scale[a] = a == 1 ? scaleY : scaleX;
    }
    // The actor is updated and its nodes prepared only after the transform is set, and both come
    // before the passes that draw them.
    actorResource->Update(CFSystem::deltaT60ths);
    actorResource->PrepareNodes();
    inst->bbVisible = 1;
    // The flags are copied after the update, so a change made there still counts in this frame.
    const _TFActorFlags f = actorResource->actorFlags;
    if (!f.hidden) {
      if (f.doSolidPass) actorResource->fRenderSolid();
      if (f.doCKeyPass) actorResource->fRenderCKey();
      // The alpha pass comes last, so that it blends over the solid and colour-keyed parts.
      if (f.doAlphaPass) actorResource->fRenderAlpha();
    }
  }
  CFMode_World* world = sector ? sector->world : nullptr;
  if (const CFDisplayContext* c = world ? world->displayContext : nullptr) {
    // A negative width or height stands for the whole screen.
    const int w = c->viewportWf < 0.0f ? (feSystem ? feSystem->xRes : 640) : (int)c->viewportWf;
    const int h = c->viewportHf < 0.0f ? (feSystem ? feSystem->yRes : 480) : (int)c->viewportHf;
    bdSetViewport((int)c->viewportXf, (int)c->viewportYf, w, h);
  }
  if (fCurrentCamera) fCurrentCamera->SetupView(fCurrentCamera->cameraContext);
  // The actor may have bound textures of its own, so the remembered one is forgotten and the next
  // overlay can't take it as still set.
  CFWorldNodeOverlaySet::lastTexture = nullptr;
}
