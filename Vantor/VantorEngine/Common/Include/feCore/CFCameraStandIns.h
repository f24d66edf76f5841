// Least stand-ins for the cameras and the camera context, enough for the class registry and the modes
// to create, hold and delete them and for a mode's default operations to call them. Each call that
// the modes make does nothing here. The real classes replace this file.
#pragma once
#include "feCore/CFFactoryClass.h"

class CFCameraContext;

class CFCamera : public CFFactoryClass {
 public:
  CFCamera(const char* classNameIn, unsigned int vCameraFlags);
  ~CFCamera() override;

  unsigned int cameraFlags;
};

class CFFlyAroundCamera : public CFCamera {
 public:
  explicit CFFlyAroundCamera(int vPadId);
};

class CFPivotCamera : public CFCamera {
 public:
  explicit CFPivotCamera(int vPadId);
};

class CFCameraContext : public CFFactoryClass {
 public:
  explicit CFCameraContext(const char* classNameIn);
  ~CFCameraContext() override;
  virtual void fInput(float deltaT60ths);
  virtual void fUpdate(float deltaT60ths);
  virtual void SetupView();
};
