// STAND-IN until the transition camera lands: the level's transition camera node and its camera, which
// records the blend it is asked to prepare and starts no blend of its own (the camera manager's blend
// then waits for a CompleteTransition the caller gives). Replaced by the transition camera's own files.
#pragma once
#include "CCameraManager.h"
#include "bKernel/heap.h"

class CTransitionCamera : public CCameraBase {
 public:
  CTransitionCamera() : CCameraBase("CameraBase") {}
  /// Keeps the blend's two ends, method, time and holds.
  void PrepareTransition(CCameraManager* manager, CCameraBaseNode* from, CCameraBaseNode* to, EPSEBlendMethod method,
                         float time, int holdGameObjects, int holdObjects, int holdPlayer, int holdEnemies,
                         int holdSplineManager) {
    m_pxManager = manager;
    m_pxFromCamera = from;
    m_pxToCamera = to;
    m_eMethod = method;
    m_fTime = time;
    m_pxHoldStateFlags.boHoldGameObjects = holdGameObjects ? 1 : 0;
    m_pxHoldStateFlags.boHoldObjects = holdObjects ? 1 : 0;
    m_pxHoldStateFlags.boHoldPlayer = holdPlayer ? 1 : 0;
    m_pxHoldStateFlags.boHoldEnemies = holdEnemies ? 1 : 0;
    m_pxHoldStateFlags.boHoldSplineManager = holdSplineManager ? 1 : 0;
    ++m_nPrepared;
  }
  CCameraManager* m_pxManager = nullptr;
  CCameraBaseNode* m_pxFromCamera = nullptr;  // the camera the running transition started from
  CCameraBaseNode* m_pxToCamera = nullptr;
  EPSEBlendMethod m_eMethod = EPSEBLEND_METHOD_CONSTANT;
  float m_fTime = 0.0f;
  int m_nPrepared = 0;
};

class CTransitionCameraNode : public CCameraBaseNode {
 public:
  CFCamera* CreateCamera() override { return new ("File", 0, 0x1001) CTransitionCamera(); }
  CTransitionCamera* TransitionCamera() { return m_pxCamera ? dynamic_cast<CTransitionCamera*>(m_pxCamera) : nullptr; }
};
