// STAND-IN until the spline camera lands: the camera node that carries a flight along its spline, with
// the first spline of the flight, the turn it made this frame, and a save record of its own that the
// main character writes and reads after its own (the stand-in keeps its spline time). Replaced by the
// camera's own class files.
#pragma once
#include "CCameraBaseNode.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"

class CSplineManager;

class CSplineCamera : public CCameraBaseNode {
 public:
  ~CSplineCamera() override {}
  int UserFunction1(void*) override {
    UtilWriteFloat(g_ppSaveDataPos, m_fSplineTime);
    return 0;
  }
  /// Refuses (logged) a record cut short.
  int UserFunction2(void*) override {
    if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
      bkPrintf("CSplineCamera: the camera's snapshot record is cut short; it is not read\n");
      return 0;
    }
    UtilReadFloat(g_ppSaveDataPos, &m_fSplineTime);
    return 0;
  }
  float m_fSplineTime = 0.0f;
  CSplineManager* m_pxSplineManager = nullptr;  // the manager carrying the flight, or null
  CSplineManager* targetSpline = nullptr;       // the first spline of the flight, or null
  float m_qAngularChange[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // the camera's turn this frame
};
