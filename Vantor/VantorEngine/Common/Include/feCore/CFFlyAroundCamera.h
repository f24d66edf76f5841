// The free-flying debug camera: one stick turns it, the other moves it, the pad's cross moves it up
// and down; "Turbo" (R) speeds it up the longer it is held, "Slow" (L) slows it, Y switches the
// sticks off and on. Its controller is enabled only while the camera is active.
#pragma once
#include "feCore/CFCamera.h"
#include "feCore/CFController.h"

struct _TFInputBindingDesc;
struct _TFInputChannelDesc;

/// The debug cameras' channels and the fly camera's pad bindings (the list ends with channel -1).
extern _TFInputChannelDesc fCameraInputs[8];
extern _TFInputBindingDesc fCameraInputBindingsGameCube[];

class CFFlyAroundCamera : public CFCamera {
 public:
  explicit CFFlyAroundCamera(int vPadId);
  ~CFFlyAroundCamera() override;

  void Activate() override;
  void Deactivate() override;
  /// Steers from the controller by the unstretched frame time; the argument is not used.
  void Input(float timeStep) override;
  void GetName(char* name) override;
  /// With dest NULL a new fly camera for the same pad; copies the speeds and the stick settings.
  CFCamera* ReplicateCamera(CFCamera* dest) override;
  /// Makes the controller's map for the pad, disabled until the camera is active.
  virtual void SetupBindings(int vPadId);

  CFController controller;
  float xRot, yRot, zRot;
  float speed;
  float rotateSpeed;
  int invertYAxis;
  int switchSticks;
  int allowInput;
  int padId;
};
