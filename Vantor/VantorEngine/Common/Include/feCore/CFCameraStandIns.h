// The cameras, the camera context and the debug cameras, for the files that include them under this
// older name.
#pragma once
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFFlyAroundCamera.h"
#include "feCore/CFPivotCamera.h"
