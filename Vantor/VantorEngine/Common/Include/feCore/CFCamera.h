// A camera: a point of view through a transform, with a horizontal and vertical field of view that
// can change over time, clip distances, and an optional blend from the camera that was active before
// it. Cameras live in a camera context's list (CFCameraContext.h), which switches between them and
// sets the display back-end's view from the active one.
//
// Time units: a blend counts in seconds (CFSystem::deltaTSeconds); a field-of-view change counts in
// the units of the time step given to Update, which the context passes in sixtieths of a second.
#pragma once
#include "feCore/CFFactoryClass.h"
#include "feCore/CFTransform.h"
#include "feCore/fChangeFactor.h"

class CFCameraContext;

/// Camera flag masks.
#define FCAMERAFLAG_SETFOV 0x80000000u        // sets the field of view in SetupView and runs FOV changes
#define FCAMERAFLAG_SETCLIP 0x40000000u       // sets the clip planes
#define FCAMERAFLAG_UPDATE 0x20000000u        // takes input and updates while active
#define FCAMERAFLAG_UPDATEALWAYS 0x10000000u  // takes input and updates even when not active

union TFCameraFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int updateAlways : 1;
    unsigned int update : 1;
    unsigned int setClip : 1;
    unsigned int setFOV : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFCameraFlags) == 4, "a flag word is 32 bits");

class CFCamera : public CFFactoryClass {
 public:
  CFCamera(const char* classNameIn, unsigned int vCameraFlags);
  /// Lets go of the blend camera and the transform, leaves the context (switching its active camera
  /// off first when it is this one) and clears fCurrentCamera when it is this one.
  ~CFCamera() override;

  // --- Virtual operations, in slot order ---
  virtual void Activate();
  virtual void Deactivate();
  virtual void SetAsCurrentCamera();
  virtual void UnsetAsCurrentCamera();
  virtual void Input(float timeStep);
  /// Advances the blend (seconds) and the FOV change (timeStep).
  virtual void Update(float timeStep);
  /// Sets the display back-end's view from this camera; cameraContext (may be NULL) adds its wobble.
  virtual void SetupView(CFCameraContext* cameraContext);
  virtual void ResetCamera();
  /// destTransform = this camera's view blended with the blend camera's: factor 1 is this camera's own.
  virtual void Blend(CFTransform* destTransform, float blendFactor);
  /// Copies the camera's name ("Default Camera") into the caller's buffer.
  virtual void GetName(char* name);
  /// Copies the camera's settings into dest (a new CFCamera when NULL); returns dest, NULL when out of
  /// memory.
  virtual CFCamera* ReplicateCamera(CFCamera* dest);

  /// Starts a blend from camera (the one that was active) over changeTime seconds. A change time of 0
  /// or less with a timed type completes the blend at once: no blend runs.
  void fBlendFrom(CFCamera* camera, EFChangeType changeType, float changeTime);
  /// Changes the field of view (degrees; a negative vertical value takes the one the back-end derives
  /// from the horizontal). A change time of 0 or less with a timed type completes at once.
  void SetFov(float setHFov, float setVFov, EFChangeType changeType, float changeTime);
  void SetClipPlanes(float nearClip, float farClip) {
    clipNearDist = nearClip;
    clipFarDist = farClip;
  }
  /// Looks through another transform (held by a hard reference); NULL for none.
  void SetTransform(CFTransform* vTransform);
  /// The transform the view comes from: the blended one while a blend runs, else transform (or the
  /// camera's own when it looks through none).
  CFTransform* GetViewTransform();

  int cameraType;
  int activeCount;
  CFCameraContext* cameraContext;
  CFCamera* prev;
  CFCamera* next;
  CFCamera* blendCamera;
  EFChangeType blendType;
  float blendTime;
  float blendTimeElapsed;
  float hFov, vFov;
  float hFovDesired, vFovDesired;
  float hFovInitial, vFovInitial;
  float fovChangeTime;
  float fovTimeElapsed;
  EFChangeType fovChangeType;
  float clipNearDist, clipFarDist;
  TFCameraFlags cameraFlags;
  CFTransform cameraTransform;
  CFTransform* transform;

  /// The blended view of the camera whose SetupView ran last while blending.
  static CFTransform tempTransform;
};

/// The camera of the last CFCameraContext::SetupView, or NULL.
extern CFCamera* fCurrentCamera;
