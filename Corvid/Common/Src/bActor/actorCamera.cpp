// Camera instances (the current one applied to the view on request) and extra systems.
#include "bActor/actorCamera.h"

#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"

// Keeps two circular lists, of cameras and of extra systems, and drives the view from the current
// camera. A static head node closes each list: a null next means not yet set up, and a head
// pointing at itself means empty. Adding sets a list up on first use, and deleting with null
// empties it. bUpdateViewFromCamera evaluates the current camera's source and target controls and
// writes the result to the display's view.
_TBCameraInstance cameraList;
_TBCameraInstance* currentCamera = nullptr;
_TBExtraSystem bExtraSystemList;

// --- Camera instances ---------------------------------------------------------------------------

int bInitCamera() {
  // Resets the head without visiting linked cameras, so a call while cameras are listed would lose
  // track of them.
  cameraList.next = cameraList.prev = &cameraList;
  currentCamera = nullptr;
  return 1;
}

void bShutdownCamera() {
  if (cameraList.next) baDeleteCameraInstance(nullptr);
  currentCamera = nullptr;
}

// Appends at the tail. The camera must not be in the list already, as its links are overwritten
// without unlinking it first.
void baAddCameraInstance(_TBCameraInstance* camera) {
  if (!camera) return;
  if (!cameraList.next) bInitCamera();
  camera->prev = cameraList.prev;
  camera->next = &cameraList;
  cameraList.prev->next = camera;
  cameraList.prev = camera;
}

// Does not add the camera to the list. The previous one is returned so that a caller can put it
// back; null leaves no camera, and view updates then return 0.
_TBCameraInstance* baSetCameraInstance(_TBCameraInstance* camera) {
  _TBCameraInstance* previous = currentCamera;
  currentCamera = camera;
  return previous;
}

static void DeleteOneCamera(_TBCameraInstance* camera) {
  // Without this, the next view update would read a camera that may have been freed.
  if (camera == currentCamera) currentCamera = nullptr;
  // A camera that was never added, with null links, skips the unlinking.
  if (camera->next && camera->prev) {
    camera->prev->next = camera->next;
    camera->next->prev = camera->prev;
  }
  camera->next = camera->prev = nullptr;
  if (camera->flags == BCAMERAFLAG_OWNED) bkHeapFree(camera);
}

void baDeleteCameraInstance(_TBCameraInstance* camera) {
  if (camera) {
    DeleteOneCamera(camera);
    return;
  }
  // On a list never set up, next is null and the loop below would follow it.
  if (!cameraList.next) return;
  while (cameraList.next != &cameraList) DeleteOneCamera(cameraList.next);
  currentCamera = nullptr;
}

// Writes the outputs just where the mode supplies a value, so callers must initialise them: a null
// tracking vector keeps the position but still sets the roll.
void EvalCameraControl(float* position, float* roll, const _TBCameraInstanceControl* control) {
  switch (control->ctrlMode) {
    case BCAMERACTRL_POSITION:
      position[0] = control->staticParms.x;
      position[1] = control->staticParms.y;
      position[2] = control->staticParms.z;
      *roll = control->staticParms.roll;
      break;
    case BCAMERACTRL_TRACKING_POSITION:
      if (const float* v = control->vectorParms.vector) {
        position[0] = v[0];
        position[1] = v[1];
        position[2] = v[2];
      }
      *roll = control->vectorParms.roll;
      break;
    case BCAMERACTRL_ACTOR: {
      const _TBCameraInstanceControlActor& a = control->actorParms;
      // w is 1 so that translations apply. The node's matrix comes first, then the actor's; a
      // missing instance skips its step. With no node and an actor moved by (10, 0, 5), the point
      // (1, 0, 0) becomes (11, 0, 5).
      float p[4] = {a.x, a.y, a.z, 1.0f}, q[4];
      if (a.nodeInstance) {
        bmGCMatMultiplyVector2(q, a.nodeInstance->nodeToLocalWorld, p);
        memcpy(p, q, sizeof p);
      }
      if (a.actorInstance) {
        bmGCMatMultiplyVector2(q, a.actorInstance->objectToWorld, p);
        memcpy(p, q, sizeof p);
      }
      position[0] = p[0];
      position[1] = p[1];
      position[2] = p[2];
      *roll = a.roll;
      break;
    }
    case BCAMERACTRL_CUSTOM:
      if (control->customParms.callback) control->customParms.callback(position, roll, control->customParms.context);
      break;
    default:
      break;
  }
}

// The target's mode decides how the view is turned: a point to look at, a quaternion or Euler
// angles. The source gives the position in all three. Returns 0 without a current camera, else 1.
int bUpdateViewFromCamera() {
  _TBCameraInstance* camera = currentCamera;
  if (!camera) return 0;
  float source[4] = {0, 0, 0, 1}, target[4] = {0, 0, 0, 1};
  float sourceRoll = 0.0f, targetRoll = 0.0f;
  const _TBCameraInstanceControl& t = camera->target;
  switch (t.ctrlMode) {
    case BCAMERACTRL_POSITION:
    case BCAMERACTRL_TRACKING_POSITION:
    case BCAMERACTRL_ACTOR:
    case BCAMERACTRL_CUSTOM:
      EvalCameraControl(target, &targetRoll, &t);
      EvalCameraControl(source, &sourceRoll, &camera->source);
      // The roll comes from the source; the target's roll is evaluated but not used.
      bdSetViewLookAt(source, target, sourceRoll);
      break;
    case BCAMERACTRL_QUATERNION:
    case BCAMERACTRL_TRACKING_QUATERNION: {
      EvalCameraControl(source, &sourceRoll, &camera->source);
      bdSetViewPosition(source[0], source[1], source[2]);
      const float* q = t.ctrlMode == BCAMERACTRL_QUATERNION ? t.quaternionParms.quaternion : t.tQuaternionParms.quaternion;
      // A null quaternion moves the view and keeps its former rotation.
      if (q) {
        bmVanillaQuatToMatrix(bViewInfo.rotMatrix, q);
        // The inverse of a pure rotation is its transpose, so both matrices must be written
        // together to stay a pair.
        bmGCMatTranspose(bViewInfo.invRotMatrix, bViewInfo.rotMatrix);
      }
      break;
    }
    case BCAMERACTRL_EULER:
    case BCAMERACTRL_TRACKING_EULER: {
      EvalCameraControl(source, &sourceRoll, &camera->source);
      bdSetViewPosition(source[0], source[1], source[2]);
      if (t.ctrlMode == BCAMERACTRL_EULER)
        bdSetViewOrientation(t.eulerParms.xr, t.eulerParms.yr, t.eulerParms.zr, t.eulerParms.order);
      else if (const float* a = t.tEulerParms.angle)
        bdSetViewOrientation(a[0], a[1], a[2], t.tEulerParms.order);
      break;
    }
  }
  // Field of view and clip planes are sent on just when they differ from the view's present
  // values.
  if (camera->xFov != bViewInfo.xFov || camera->yFov != bViewInfo.yFov) bdSetFOV(camera->xFov, camera->yFov);
  if (camera->nearClip != bViewInfo.nearClip || camera->farClip != bViewInfo.farClip)
    bdSetViewClipPlanes(camera->nearClip, camera->farClip);
  return 1;
}

// --- Extra systems ------------------------------------------------------------------------------

int bInitExtras() {
  bExtraSystemList.next = bExtraSystemList.prev = &bExtraSystemList;
  return 1;
}

void bShutdownExtras() {
  if (bExtraSystemList.next) baDeleteExtraSystem(nullptr);
}

void baAddExtraSystem(_TBExtraSystem* system) {
  if (!system) return;
  if (!bExtraSystemList.next) bInitExtras();
  system->prev = bExtraSystemList.prev;
  system->next = &bExtraSystemList;
  bExtraSystemList.prev->next = system;
  bExtraSystemList.prev = system;
}

static void ResetOneSystem(_TBExtraSystem* system) {
  // With no live instances nothing is touched, neither nextInstance nor the active flags.
  if (system->noofInstances <= 0) return;
  if (system->deleteFunc && system->dataPtrs)
    while (system->noofInstances > 0) {
      // Counts down before the callback, so a count of 3 deletes entries 2, 1 and 0, and the
      // callback sees a count that leaves out the one being deleted.
      --system->noofInstances;
      system->deleteFunc(system, system->dataPtrs[system->noofInstances]);
    }
  system->noofInstances = 0;
  system->nextInstance = 0;
  if (system->activeFlags)
    for (int i = 0; i < system->maxInstances; ++i) system->activeFlags[i] = 0;
}

void baResetExtraSystem(_TBExtraSystem* system) {
  if (system) {
    ResetOneSystem(system);
    return;
  }
  if (!bExtraSystemList.next) return;
  // next is read after the reset, so a deleteFunc must not unlink or free its system.
  for (_TBExtraSystem* s = bExtraSystemList.next; s != &bExtraSystemList; s = s->next) ResetOneSystem(s);
}

// Instances go first, while the system is still whole, then the system's own function hears of the
// deletion, then it is unlinked and freed. Neither callback may free the system, which is still
// used after they return. It must come from the kernel heap, as it is freed in every case.
static void DeleteOneSystem(_TBExtraSystem* system) {
  ResetOneSystem(system);
  if (system->sysInitFunc) system->sysInitFunc(system, BEXTRASYSINIT_DELETE);
  if (system->next && system->prev) {
    system->prev->next = system->next;
    system->next->prev = system->prev;
  }
  system->next = system->prev = nullptr;
  bkHeapFree(system);
}

void baDeleteExtraSystem(_TBExtraSystem* system) {
  if (system) {
    DeleteOneSystem(system);
    return;
  }
  if (!bExtraSystemList.next) return;
  while (bExtraSystemList.next != &bExtraSystemList) DeleteOneSystem(bExtraSystemList.next);
}
