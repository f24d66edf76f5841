// The camera node, and the tracking and security cameras.
#include "frRuntime/CFWorldNodeCamera.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFActorNodeTransform.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFSecurityTransform.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "qexp_DefaultVantorSecurityCamera.h"
#include "qexp_DefaultVantorTrackingCamera.h"

// Camera nodes that each own a CFCamera and tie it to a transform. Parsing creates the camera and
// sets its lens, and pass 0 of PostLoadFixup gives it the node's own transform. The tracking and
// security nodes run that base fix-up first, then build a moving transform and put it in place of
// the first one. Their Update adds the frame time to tValue and evaluates the moving transform
// from the running total.
#define CAMERA_TAG "File", 0, 0x1001

// --- The camera node ------------------------------------------------------------------------------

CFWorldNodeCamera::CFWorldNodeCamera() : CFWorldNodeAdvanced(EFWORLDNODETYPE_CAMERA, EFWORLDNODESUBTYPE_FIRST), camera(nullptr) {}

CFWorldNodeCamera::~CFWorldNodeCamera() {
  delete camera;
  camera = nullptr;
}

CFCamera* CFWorldNodeCamera::CreateCamera() {
  return new (CAMERA_TAG) CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE);
}

// The three lens floats follow directly after the base record, in the order field of view, near
// plane, far plane, so the reads can't be reordered.
void CFWorldNodeCamera::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  CFWorldFileParser* parser = world;
  const float fov = parser->fGetNextFloat();
  const float nearClip = parser->fGetNextFloat();
  const float farClip = parser->fGetNextFloat();
  delete camera;
  camera = CreateCamera();
  if (!camera) return;
  // The record holds the angle in radians and the factor turns it into degrees: 1.0472 becomes
  // about 60.
  camera->SetFov(fov * 57.29578f, -1.0f, EFCHANGETYPE_INSTANT, 1.0f);
  camera->SetClipPlanes(nearClip, farClip);
  if (world->cameraContext) world->cameraContext->AddCamera(camera);
}

void CFWorldNodeCamera::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  if (passNumber == 0 && camera) camera->SetTransform(GetSafeTransform());
}

// The pointer is cleared because the destructor deletes it again later.
void CFWorldNodeCamera::PreShutdown(int passNumber) {
  if (passNumber == 0) {
    delete camera;
    camera = nullptr;
  }
  CFWorldNode::PreShutdown(passNumber);
}

void CFWorldNodeCamera::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  // The destination makes its own camera through its own CreateCamera. Sharing the pointer would
  // have both destructors delete the same object.
  if (CFWorldNodeCamera* dest = dynamic_cast<CFWorldNodeCamera*>(destPtr)) {
    delete dest->camera;
    dest->camera = dest->CreateCamera();
  }
}

void CFWorldNodeCamera::InitialiseFromStructure(void*) {
  delete camera;
  camera = CreateCamera();
}

// --- The tracking camera --------------------------------------------------------------------------

CFWorldNodeTrackingCamera::CFWorldNodeTrackingCamera()
    : sourceSplineTrans(nullptr),
      sourceActorNodeTrans(nullptr),
      targetSplineTrans(nullptr),
      targetActorNodeTrans(nullptr),
      trackingTrans(nullptr),
      tValue(0.0f) {
  pollFlags.update = 1;
}

CFWorldNodeTrackingCamera::~CFWorldNodeTrackingCamera() {
  // These five fields hold just the transforms this node created. A source or target borrowed from
  // another node is never stored in them, so it isn't released here.
  CFTransform* owned[] = {sourceSplineTrans, sourceActorNodeTrans, targetSplineTrans, targetActorNodeTrans, trackingTrans};
  for (CFTransform* t : owned)
    if (t) t->Release(EFREFTYPE_HARD);
}

namespace {

/// The transform a tracking camera looks from or at for a node: a spline point, an actor node of a
/// prop, or the node's own transform.
CFTransform* TrackedTransform(CFWorldNode* node, const char* actorNode, const _TFEFVantorTrackingCameraPSD& d,
                              CFSplineTransform** splineTrans, CFActorNodeTransform** actorTrans) {
  // A transform made here is also written to the caller's out pointer, which gives the caller a
  // reference to release and marks it for evaluation in Update. When the node's own transform is
  // returned, both out pointers stay untouched.
  if (node->type == EFWORLDNODETYPE_SPLINE)
    if (CFWorldNodeSpline* spline = dynamic_cast<CFWorldNodeSpline*>(node)) {
      *splineTrans = new (CAMERA_TAG) CFSplineTransform(spline);
      (*splineTrans)->SetEvaluation(d.splineLoopMode, d.splinePosition, d.trackingSpeed, 0.0f);
      return *splineTrans;
    }
  // An empty actor node name skips this case, so a prop without one is tracked by its own
  // transform, as is a node whose cast fails.
  if (node->type == EFWORLDNODETYPE_PROP && actorNode[0])
    if (CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(node)) {
      *actorTrans = new (CAMERA_TAG) CFActorNodeTransform(prop->actorResource, bkStringLwrCRC(actorNode, 0), 0xC0000000u);
      return *actorTrans;
    }
  return node->transform;
}

}  // namespace

void CFWorldNodeTrackingCamera::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeCamera::PostLoadFixup(worldPtr, passNumber);
  // An existing trackingTrans means the fix-up has already run; going on would overwrite the owned
  // pointers and lose their references.
  if (passNumber != 0 || trackingTrans) return;
  trackingTrans = new (CAMERA_TAG) CFTrackingTransform(nullptr, nullptr, FTRANSFORMFLAG_ORIENTATION);
  // The base fix-up has just given the camera the node's own transform, so this has to come after
  // it.
  if (camera) camera->SetTransform(trackingTrans);
  SetNextTransform(trackingTrans);
  CECDefaultVantorTrackingCamera* ec = dynamic_cast<CECDefaultVantorTrackingCamera*>(entityClass);
  _TFEFVantorTrackingCameraPSD none = {};  // a node without its class: the class's defaults
  none.trackingSpeed = 1.0f;
  none.splinePosition = EPSEEVALSPLINEPOSITION_BYSEGMENT;
  none.splineLoopMode = EPSEEVALSPLINELOOPMODE_LOOP;
  // This is a reference, not a copy, so the defaults must stay in scope for the whole function.
  const _TFEFVantorTrackingCameraPSD& d = ec ? ec->fVantorTrackingCameraPSD : none;
  // A CRC of zero means no node is named, and the lookup is skipped.
  CFWorldNode* sourceNode = worldPtr && d.source.nodeCrc ? worldPtr->FindNodeByCrc(d.source.nodeCrc, nullptr, 1) : nullptr;
  CFWorldNode* targetNode = worldPtr && d.target.nodeCrc ? worldPtr->FindNodeByCrc(d.target.nodeCrc, nullptr, 1) : nullptr;
  CFTransform* source;
  if (sourceNode) {
    source = TrackedTransform(sourceNode, d.sourceNode, d, &sourceSplineTrans, &sourceActorNodeTrans);
  } else {
    // With no source node found, the camera looks from where its own node stands.
    source = transform;
    if (transform) trackingTrans->CopyPlacement(transform);
  }
  trackingTrans->SetSource(source);
  // Without a target node the target falls back to the source held by the tracking transform,
  // which is why SetSource has to be called before this line.
  CFTransform* target = targetNode ? TrackedTransform(targetNode, d.targetNode, d, &targetSplineTrans, &targetActorNodeTrans)
                                   : trackingTrans->source;
  trackingTrans->SetTarget(target);
}

// Source and target are brought up to the current time first and UpdateTracking comes last; the
// other way round, the camera would aim with the previous frame's placements.
void CFWorldNodeTrackingCamera::Update() {
  CFWorldNode::Update();
  tValue += CFSystem::deltaTSeconds;
  if (sourceSplineTrans) sourceSplineTrans->Evaluate(tValue);
  if (targetSplineTrans) targetSplineTrans->Evaluate(tValue);
  if (sourceActorNodeTrans) sourceActorNodeTrans->Evaluate();
  if (targetActorNodeTrans) targetActorNodeTrans->Evaluate();
  if (!trackingTrans) return;
  // Roll is taken from the source spline alone; a target spline has no effect on it.
  if (sourceSplineTrans) trackingTrans->rollRadians = sourceSplineTrans->rollRadians;
  trackingTrans->UpdateTracking();
}

// --- The security camera --------------------------------------------------------------------------

CFWorldNodeSecurityCamera::CFWorldNodeSecurityCamera() : securityTrans(nullptr), tValue(0.0f) { pollFlags.update = 1; }

CFWorldNodeSecurityCamera::~CFWorldNodeSecurityCamera() {
  if (securityTrans) securityTrans->Release(EFREFTYPE_HARD);
  securityTrans = nullptr;
}

void CFWorldNodeSecurityCamera::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeCamera::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0 || securityTrans) return;
  CECDefaultVantorSecurityCamera* ec = dynamic_cast<CECDefaultVantorSecurityCamera*>(entityClass);
  // Without its entity class the node uses 1.0 for the rotation time, the pause time and the
  // angle.
  const _TFEFVantorSecurityCameraPSD d = ec ? ec->fVantorSecurityCameraPSD : _TFEFVantorSecurityCameraPSD{1.0f, 1.0f, 1.0f};
  securityTrans = new (CAMERA_TAG) CFSecurityTransform();
  securityTrans->SetEvaluation(d.rotationTime, d.pauseTime, d.rotationAngle);
  if (transform) {
    CFTransform* base = transform->ReplicateTransform(nullptr);
    securityTrans->SetBaseTransform(base);
    if (base) base->Release(EFREFTYPE_HARD);  // held by the security transform alone
  }
  // Replaces the node's own transform, which the base fix-up set on the camera.
  if (camera) camera->SetTransform(securityTrans);
  SetNextTransform(securityTrans);
}

// The transform receives the total time since the node was made, not the frame's step, so tValue
// is never wound back here.
void CFWorldNodeSecurityCamera::Update() {
  CFWorldNode::Update();
  tValue += CFSystem::deltaTSeconds;
  if (securityTrans) securityTrans->Evaluate(tValue);
}
