// The camera context: the camera list, switching, input and update, wobble and the view set-up.
#include "feCore/CFCameraContext.h"

#include <math.h>

#include "bDisplay/display.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"

// 70 degrees: the back-end's field of view for cameras that set none.
static const float kDefaultHFovRadians = 1.2217305f;
// Turns wobbles into radians for the sine: 2 wobbles per second after 0.125 seconds gives a
// quarter turn, the full amplitude.
static const float kTwoPi = 6.2831855f;

// cameraList is itself a camera, used only as the head of the circular list. It starts linked to
// itself, which is the empty list, and the loops below stop on reaching it.
CFCameraContext::CFCameraContext(const char* classNameIn)
    : CFFactoryClass(classNameIn),
      contextFlags(3),
      cameraList("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE),
      activeCamera(nullptr),
      wobbleAmplitude(0.0f),
      wobbleAmplitudeDecay(0.0f),
      wobblesPerSecond(0.0f),
      wobbleTimeRunning(0.0f),
      wobbleStyle(EFCAMERAWOBBLE_NONE),
      wobbleVector{0.0f, 0.0f, 0.0f, 1.0f} {}

CFCameraContext::~CFCameraContext() {
  // The active camera is switched off while it is whole, even when others keep it.
  CFCameraContext::SetActiveCamera(nullptr, EFCHANGETYPE_NONE, 1.0f);
  CFCamera* camera = cameraList.next;
  while (camera != &cameraList) {
    // The next link is read first, because the camera is relinked to itself below and Release may
    // free it.
    CFCamera* following = camera->next;
    // A camera that others still hold must not keep pointing at this context or its list.
    camera->prev->next = camera->next;
    camera->next->prev = camera->prev;
    camera->prev = camera->next = camera;
    camera->cameraContext = nullptr;
    camera->Release();
    camera = following;
  }
}

// Appends at the tail, so cameras get input and updates in the order they were added. The list
// takes its own reference, given back in the destructor. The camera must not be in a list already,
// since its old neighbours are not relinked.
CFCamera* CFCameraContext::AddCamera(CFCamera* camera) {
  if (!camera) return nullptr;
  camera->next = &cameraList;
  camera->prev = cameraList.prev;
  cameraList.prev->next = camera;
  cameraList.prev = camera;
  camera->cameraContext = this;
  camera->AddRef();
  return camera;
}

// Switches cameras, or switches the current one off when given null. The context takes no
// reference to the active camera; a camera being destroyed clears the pointer itself. Choosing the
// camera that is already active does nothing, so a running blend is not restarted.
void CFCameraContext::SetActiveCamera(CFCamera* camera, EFChangeType vChangeType, float vChangeTime) {
  if (camera == activeCamera) return;
  // The blend is set up while the old camera is still active and intact, since its transform and
  // angles are the starting point.
  if (vChangeType != EFCHANGETYPE_NONE && camera && activeCamera)
    camera->fBlendFrom(activeCamera, vChangeType, vChangeTime);
  CFCamera* old = activeCamera;
  if (old) {
    old->UnsetAsCurrentCamera();
    old->Deactivate();
    // The outgoing camera drops its own blend source. When switching back midway through a blend,
    // that source is the incoming camera, and the two would otherwise hold references to each
    // other.
    if (old->blendCamera) old->blendCamera->Release();
    old->blendCamera = nullptr;
    old->blendType = EFCHANGETYPE_NONE;
  }
  activeCamera = camera;
  if (camera) {
    camera->Activate();
    camera->SetAsCurrentCamera();
    camera->ResetCamera();
    if (!camera->cameraFlags.setFOV) bdSetFOV(kDefaultHFovRadians, 0.0f);
  }
}

void CFCameraContext::fInput(float deltaT60ths) {
  for (CFCamera* camera = cameraList.next; camera != &cameraList; camera = camera->next) {
    // Without updateAlways, a camera gets input only while it is the active one.
    if (camera->cameraFlags.updateAlways || (camera->cameraFlags.update && camera == activeCamera))
      camera->Input(deltaT60ths);
  }
}

void CFCameraContext::fUpdate(float deltaT60ths) {
  if (wobbleStyle != EFCAMERAWOBBLE_NONE) {
    const float dt = CFSystem::deltaTSeconds;
    wobbleTimeRunning += dt;
    wobbleAmplitude -= wobbleAmplitudeDecay * dt;
    // Amplitude falls in a straight line and the wobble ends on dropping below zero. The style is
    // cleared before the switch, so the last pass leaves a zero offset.
    if (wobbleAmplitude < 0.0f) {
      wobbleAmplitude = 0.0f;
      wobbleStyle = EFCAMERAWOBBLE_NONE;
    }
    // Each style writes only its own components, so the rest are cleared first to keep nothing
    // from an earlier style.
    wobbleVector[0] = wobbleVector[1] = wobbleVector[2] = 0.0f;
    wobbleVector[3] = 1.0f;
    switch (wobbleStyle) {
      case EFCAMERAWOBBLE_HORIZONTAL:
        wobbleVector[0] = sinf(wobblesPerSecond * wobbleTimeRunning * kTwoPi) * wobbleAmplitude;
        break;
      case EFCAMERAWOBBLE_VERTICAL:
        wobbleVector[1] = sinf(wobblesPerSecond * wobbleTimeRunning * kTwoPi) * wobbleAmplitude;
        break;
      case EFCAMERAWOBBLE_RANDOM:
        wobbleVector[0] = bmVanillaRandfSigned() * wobbleAmplitude;
        wobbleVector[1] = bmVanillaRandfSigned() * wobbleAmplitude;
        break;
    }
  }
  for (CFCamera* camera = cameraList.next; camera != &cameraList; camera = camera->next) {
    // An active camera in a blend is updated even without its update flag, because Update is what
    // ends the blend and releases the previous camera.
    const int wants = camera->cameraFlags.updateAlways ||
                      (camera->activeCount != 0 &&
                       (camera->cameraFlags.update || camera->blendType != EFCHANGETYPE_NONE));
    if (wants) camera->Update(deltaT60ths);
  }
}

void CFCameraContext::SetupView() {
  if (!activeCamera) return;
  activeCamera->SetupView(this);
  // This is a plain pointer without a reference; the camera's destructor resets it.
  fCurrentCamera = activeCamera;
}

void CFCameraContext::Wobble(float amplitude, float duration, int style, float wobblesPerSec) {
  // A wobble of no length is over before it starts (and would decay at an undefined rate).
  if (duration <= 0.0f) {
    wobbleAmplitude = 0.0f;
    wobbleAmplitudeDecay = 0.0f;
    wobbleStyle = EFCAMERAWOBBLE_NONE;
    wobbleTimeRunning = 0.0f;
    wobbleVector[0] = wobbleVector[1] = wobbleVector[2] = 0.0f;
    wobbleVector[3] = 1.0f;
    return;
  }
  wobbleAmplitude = fabsf(amplitude);
  // The decay is per second: amplitude 10 over 2 seconds loses 5 a second and stands at 7.5 after
  // half a second. The sign of the amplitude is dropped, as a negative one would end the wobble at
  // the first update.
  wobbleAmplitudeDecay = fabsf(amplitude) / duration;
  wobbleStyle = style;
  wobbleTimeRunning = 0.0f;
  wobblesPerSecond = wobblesPerSec;
}
