// STAND-IN until the spline camera lands: the camera that carries a flight along its spline, with a
// save record of its own that the main character writes and reads after its own (the stand-in keeps
// its spline time). Replaced by the camera's own class files.
#pragma once
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"

class CSplineManager;

class CSplineCamera {
 public:
  virtual ~CSplineCamera() {}
  int UserFunction1(void*) {
    UtilWriteFloat(g_ppSaveDataPos, m_fSplineTime);
    return 0;
  }
  /// Refuses (logged) a record cut short.
  int UserFunction2(void*) {
    if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
      bkPrintf("CSplineCamera: the camera's snapshot record is cut short; it is not read\n");
      return 0;
    }
    UtilReadFloat(g_ppSaveDataPos, &m_fSplineTime);
    return 0;
  }
  float m_fSplineTime = 0.0f;
  CSplineManager* m_pxSplineManager = nullptr;  // the manager carrying the flight, or null
};
