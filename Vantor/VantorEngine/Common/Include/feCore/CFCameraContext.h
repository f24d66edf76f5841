// A mode's camera context: its cameras in a circular list, which one is active, switching between
// them with or without a blend, their input and update calls, a screen wobble (shake) and the view
// set-up from the active camera. The game replaces the class by one that overrides Wobble.
#pragma once
#include "feCore/CFCamera.h"

/// Wobble styles (the game's own enumeration uses the same values).
enum EFCameraWobbleStyle {
  EFCAMERAWOBBLE_NONE = 0,
  EFCAMERAWOBBLE_HORIZONTAL = 1,
  EFCAMERAWOBBLE_VERTICAL = 2,
  EFCAMERAWOBBLE_RANDOM = 3,
};

class CFCameraContext : public CFFactoryClass {
 public:
  explicit CFCameraContext(const char* classNameIn);
  /// Releases every camera of the list; a camera that others still hold leaves the list first.
  ~CFCameraContext() override;

  // --- Virtual operations, in slot order ---
  /// Input for the cameras that want it: updateAlways, or update and active.
  virtual void fInput(float deltaT60ths);
  /// The wobble, then Update for the cameras that want it.
  virtual void fUpdate(float deltaT60ths);
  /// Makes camera active (NULL: none), blending from the old one unless vChangeType is NONE.
  virtual void SetActiveCamera(CFCamera* camera, EFChangeType vChangeType, float vChangeTime);
  /// The active camera sets the view and becomes fCurrentCamera; nothing without one.
  virtual void SetupView();
  /// Starts a wobble of amplitude world units decaying to 0 over duration seconds. A duration of 0 or
  /// less ends any wobble at once.
  virtual void Wobble(float amplitude, float duration, int style, float wobblesPerSec);

  /// Appends the camera at the list's tail and takes a reference on it; returns it.
  CFCamera* AddCamera(CFCamera* camera);

  unsigned int contextFlags;
  CFCamera cameraList;  // the list head, used only for its links
  CFCamera* activeCamera;
  float wobbleAmplitude;
  float wobbleAmplitudeDecay;
  float wobblesPerSecond;
  float wobbleTimeRunning;
  int wobbleStyle;
  TBVector wobbleVector;
};
