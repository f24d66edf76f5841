// Cameras: field-of-view changes, blends from the previous camera, and the view set-up.
#include "feCore/CFCamera.h"

#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFSystem.h"

// Holds a camera's view state, moves its field of view and placement over time, and hands the
// result to the display back-end. Time passes in Update, which advances a running blend and a
// running field-of-view change; SetupView then reads that state, mixes in the previous camera's
// transform while a blend runs, and sends position, matrix, clip planes and angles. fBlendFrom
// starts both kinds of change together, holding a reference to the previous camera until the blend
// ends or is cancelled. Cameras are links of a circular list, and a camera in no list links to
// itself.
CFCamera* fCurrentCamera = nullptr;
// Blended views are written here by SetupView. It is shared by all cameras, so its contents hold
// only until the next blending camera is set up.
CFTransform CFCamera::tempTransform(FTRANSFORMFLAG_ORIENTATION);

static const float kDegreesToRadians = 0.017453292f;
static const float kRadiansToDegrees = 57.29578f;
static const float kDefaultFov = 70.0f;
static const float kDefaultClipNear = 50.0f;
static const float kDefaultClipFar = 50000.0f;

CFCamera::CFCamera(const char* classNameIn, unsigned int vCameraFlags)
    : CFFactoryClass(classNameIn),
      cameraType(0),
      activeCount(0),
      cameraContext(nullptr),
      prev(this),
      next(this),
      blendCamera(nullptr),
      blendType(EFCHANGETYPE_NONE),
      blendTime(0.0f),
      blendTimeElapsed(0.0f),
      hFov(kDefaultFov),
      vFov(0.0f),
      hFovDesired(kDefaultFov),
      vFovDesired(0.0f),
      hFovInitial(kDefaultFov),
      vFovInitial(0.0f),
      fovChangeTime(0.0f),
      fovTimeElapsed(0.0f),
      fovChangeType(EFCHANGETYPE_NONE),
      clipNearDist(kDefaultClipNear),
      clipFarDist(kDefaultClipFar),
      cameraTransform(FTRANSFORMFLAG_ORIENTATION),
      transform(&cameraTransform) {
  cameraFlags.allFlags = vCameraFlags;
  // One reference for `transform` and one of the camera's own, so that no Release ever frees the
  // embedded transform.
  cameraTransform.AddRef(EFREFTYPE_HARD);
}

// The camera drops its blend source first, then its hold on the transform, and then withdraws from
// the context, which keeps only a plain pointer to its active camera and would otherwise be left
// with a dangling one. Unlinking needs no test: for a camera in no list, prev and next are the
// camera itself.
CFCamera::~CFCamera() {
  if (blendCamera) blendCamera->Release();
  blendCamera = nullptr;
  blendType = EFCHANGETYPE_NONE;
  if (fCurrentCamera == this) fCurrentCamera = nullptr;
  if (transform) transform->Release(EFREFTYPE_HARD);
  transform = nullptr;
  if (cameraContext && cameraContext->activeCamera == this)
    cameraContext->SetActiveCamera(nullptr, EFCHANGETYPE_NONE, 1.0f);
  prev->next = next;
  next->prev = prev;
  prev = next = this;
}

void CFCamera::Activate() { ++activeCount; }
void CFCamera::Deactivate() { --activeCount; }
void CFCamera::SetAsCurrentCamera() {}
void CFCamera::UnsetAsCurrentCamera() {}
void CFCamera::Input(float) {}
void CFCamera::ResetCamera() {}

void CFCamera::GetName(char* name) { strcpy(name, "Default Camera"); }

// While a blend runs this is the shared temporary, which holds this camera's view only once
// SetupView has filled it.
CFTransform* CFCamera::GetViewTransform() {
  if (blendType != EFCHANGETYPE_NONE) return &tempTransform;
  return transform ? transform : &cameraTransform;
}

void CFCamera::SetTransform(CFTransform* vTransform) {
  // The new transform gains its reference before the old one loses its own, so setting the same
  // transform again cannot free it. Null is allowed; the view code then falls back to the embedded
  // transform.
  if (vTransform) vTransform->AddRef(EFREFTYPE_HARD);
  if (transform) transform->Release(EFREFTYPE_HARD);
  transform = vTransform;
}

// --- Field of view ---

void CFCamera::SetFov(float setHFov, float setVFov, EFChangeType changeType, float changeTime) {
  if (changeType == EFCHANGETYPE_NONE) return;
  // A negative vertical angle asks for one worked out from the horizontal angle. The display call
  // works in radians, the camera in degrees, hence the two conversions.
  if (setVFov < 0.0f) setVFov = bdCalcVerticalFOV(setHFov * kDegreesToRadians, 0.0f, 0.0f) * kRadiansToDegrees;
  // A timed change of no length has nothing to run: it completes at once.
  if (changeType == EFCHANGETYPE_INSTANT || changeTime <= 0.0f) {
    hFov = hFovDesired = setHFov;
    vFov = vFovDesired = setVFov;
    fovChangeType = EFCHANGETYPE_NONE;
    return;
  }
  // The change starts from the present angles, not the last target, so one started midway does not
  // jump: if a change from 70 to 50 has reached 60, the next runs from 60.
  hFovInitial = hFov;
  vFovInitial = vFov;
  hFovDesired = setHFov;
  vFovDesired = setVFov;
  fovChangeTime = changeTime;
  fovTimeElapsed = 0.0f;
  fovChangeType = changeType;
}

void CFCamera::Update(float timeStep) {
  if (blendType != EFCHANGETYPE_NONE) {
    blendTimeElapsed += CFSystem::deltaTSeconds;
    if (blendTimeElapsed > blendTime) {
      // The blend is over, so the previous camera is let go here; until then the reference keeps
      // it alive for Blend to read.
      blendType = EFCHANGETYPE_NONE;
      if (blendCamera) blendCamera->Release();
      blendCamera = nullptr;
    }
  }
  // Only a camera with setFOV advances its change; without the flag the change stays pending and
  // the angles stay put.
  if (cameraFlags.setFOV && fovChangeType != EFCHANGETYPE_NONE) {
    fovTimeElapsed += timeStep;
    const float fraction = fovChangeTime > 0.0f ? fovTimeElapsed / fovChangeTime : 1.0f;
    const float f = fuGetChangeFactor(fovChangeType, fraction);
    // Ending on the stored target, not on the interpolated value, leaves no rounding error behind.
    if (f >= 1.0f) {
      hFov = hFovDesired;
      vFov = vFovDesired;
      fovChangeType = EFCHANGETYPE_NONE;
    } else {
      // f is the share of the target: from 70 to 50 with f at 0.25 gives 50 * 0.25 + 70 * 0.75 =
      // 65.
      hFov = hFovDesired * f + hFovInitial * (1.0f - f);
      vFov = vFovDesired * f + vFovInitial * (1.0f - f);
    }
  }
}

// --- Blends ---

void CFCamera::fBlendFrom(CFCamera* camera, EFChangeType changeType, float changeTime) {
  if (changeType == EFCHANGETYPE_NONE || !camera) {
    blendType = EFCHANGETYPE_NONE;
    return;
  }
  if (changeType == EFCHANGETYPE_INSTANT) {
    blendType = EFCHANGETYPE_NONE;
    // An instant change takes over the previous camera's placement and leaves the field of view
    // alone.
    if (transform && camera->transform) transform->CopyPlacement(camera->transform);
    return;
  }
  // A blend of no length ends where it is going: this camera's own view, at once.
  if (changeTime <= 0.0f) {
    blendType = EFCHANGETYPE_NONE;
    return;
  }
  // Referencing before releasing keeps the camera alive when it is already the blend source.
  camera->AddRef();
  if (blendCamera) blendCamera->Release();
  blendCamera = camera;
  blendTimeElapsed = 0.0f;
  blendTime = changeTime;
  blendType = changeType;
  // The previous camera's angles become the present ones so that SetFov records them as the start.
  // With 70 here and 40 there, the view opens at 40 and returns to 70.
  const float ownHFov = hFov, ownVFov = vFov;
  hFov = camera->hFov;
  vFov = camera->vFov;
  SetFov(ownHFov, ownVFov, changeType, changeTime);
}

void CFCamera::Blend(CFTransform* destTransform, float blendFactor) {
  const float f = blendFactor;
  destTransform->flags.allFlags |= FTRANSFORMFLAG_SCALE | FTRANSFORMFLAG_ORIENTATION;
  const CFTransform* own = transform ? transform : &cameraTransform;
  // The source transform is read afresh for each view, so a previous camera that still moves is
  // followed. With no source both ends are this camera's own transform and the blend has no
  // effect.
  const CFTransform* from = blendCamera && blendCamera->transform ? blendCamera->transform : own;
  bmVanillaVectorCombine(destTransform->position, own->position, f, from->position, 1.0f - f);
  destTransform->position[3] = 1.0f;
  // The weight is reversed because the slerp starts from this camera's orientation: a factor of
  // 0.25 goes 0.75 of the way to the previous camera, matching the position above.
  bmVanillaQuatSlerp(destTransform->orientation, own->orientation, from->orientation, 1.0f - f);
  destTransform->flags.dirtyTransform = 1;
}

// --- The view ---

void CFCamera::SetupView(CFCameraContext* context) {
  CFTransform* view = transform ? transform : &cameraTransform;
  if (blendType != EFCHANGETYPE_NONE) {
    // blendTime is above 0 for every running blend (fBlendFrom starts none of no length).
    const float f = fuGetChangeFactor(blendType, blendTimeElapsed / blendTime);
    Blend(&tempTransform, f);
    view = &tempTransform;
  }
  TBMatrix viewMatrix;
  if (context && context->wobbleStyle != EFCAMERAWOBBLE_NONE) {
    TBMatrix rot;
    bmVanillaQuatToMatrix(rot, view->orientation);
    // A rotation's transpose is its inverse, so the matrix needed for the offset also yields the
    // view matrix.
    bmGCMatTranspose(viewMatrix, rot);
    // The wobble is an offset in camera space.
    TBVector offset;
    bmGCMatMultiplyVector2(offset, rot, context->wobbleVector);
    bdSetViewPosition(view->position[0] + offset[0], view->position[1] + offset[1], view->position[2] + offset[2]);
  } else {
    bmVanillaQuatInvToMatrix(viewMatrix, view->orientation);
    bdSetViewPosition(view->position[0], view->position[1], view->position[2]);
  }
  bdSetViewMatrix(viewMatrix);
  if (cameraFlags.setClip) bdSetViewClipPlanes(clipNearDist, clipFarDist);
  // Without the flag the back-end keeps the field of view it has; the context sets a default when
  // such a camera becomes active.
  if (cameraFlags.setFOV) bdSetFOV(hFov * kDegreesToRadians, vFov * kDegreesToRadians);
  bdSetupView();
}

// Fills dest, or a new camera if none is given. Blend state and list membership are not copied.
CFCamera* CFCamera::ReplicateCamera(CFCamera* dest) {
  if (!dest)
    dest = new ("File", 0, 0x100D)
        CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE);
  if (!dest) return nullptr;
  dest->cameraFlags = cameraFlags;
  dest->cameraType = cameraType;
  dest->hFovDesired = hFovDesired;
  dest->hFov = hFov;
  dest->vFovDesired = vFovDesired;
  dest->vFov = vFov;
  dest->fovChangeTime = fovChangeTime;
  dest->fovChangeType = fovChangeType;
  dest->fovTimeElapsed = fovTimeElapsed;
  // A replica made mid-change continues it from the same start as this camera.
  dest->hFovInitial = hFovInitial;
  dest->vFovInitial = vFovInitial;
  dest->clipNearDist = clipNearDist;
  dest->clipFarDist = clipFarDist;
  // An embedded transform belongs to its camera, so only its placement is copied. An external one
  // is shared, and the replica takes its own reference.
  if (transform == &cameraTransform) {
    if (dest->transform) dest->transform->CopyPlacement(&cameraTransform);
  } else {
    dest->SetTransform(transform);
  }
  return dest;
}
