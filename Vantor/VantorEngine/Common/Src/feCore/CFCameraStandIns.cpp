// Least stand-ins for the cameras and the camera context (see the header).
#include "feCore/CFCameraStandIns.h"

CFCamera::CFCamera(const char* classNameIn, unsigned int vCameraFlags)
    : CFFactoryClass(classNameIn), cameraFlags(vCameraFlags) {}
CFCamera::~CFCamera() {}

CFFlyAroundCamera::CFFlyAroundCamera(int) : CFCamera("CFFlyAroundCamera", 0) {}
CFPivotCamera::CFPivotCamera(int) : CFCamera("CFPivotCamera", 0) {}

CFCameraContext::CFCameraContext(const char* classNameIn) : CFFactoryClass(classNameIn) {}
CFCameraContext::~CFCameraContext() {}
void CFCameraContext::fInput(float) {}
void CFCameraContext::fUpdate(float) {}
void CFCameraContext::SetupView() {}
