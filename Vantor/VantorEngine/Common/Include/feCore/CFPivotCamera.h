// The orbiting debug camera: it turns about a pivot point in front of it at an adjustable distance.
// One stick turns it about the pivot (a fixed step per input poll), the other moves the pivot sideways
// and changes the distance, the pad's cross raises and lowers the pivot; "Turbo" (R) and "Slow" (L)
// scale the moves, Y switches the sticks off and on.
#pragma once
#include "feCore/CFCamera.h"
#include "feCore/CFController.h"

struct _TFInputBindingDesc;
struct _TFInputChannelDesc;

/// The pivot camera's channels (the fly camera's table) and its pad bindings.
extern _TFInputChannelDesc (&fPivotCameraInputs)[8];
extern _TFInputBindingDesc fPivotCameraInputBindingsGameCube[];

class CFPivotCamera : public CFCamera {
 public:
  explicit CFPivotCamera(int vPadId);
  ~CFPivotCamera() override;

  void Activate() override;
  void Deactivate() override;
  void Input(float timeStep) override;
  void GetName(char* name) override;
  CFCamera* ReplicateCamera(CFCamera* dest) override;
  virtual void SetupBindings(int vPadId);

  CFController controller;
  float speed;
  float rotateSpeed;
  int invertXAxis;
  int invertYAxis;
  int switchSticks;
  int allowInput;
  float distance;
  float minDistance, maxDistance;
  float xRot, yRot, zRot;
  int padId;
};
