// The world node that carries a chase camera ("CChaseCameraNode").
#pragma once
#include "CCameraBaseNode.h"
#include "CChaseCamera.h"

class CChaseCameraNode : public CCameraBaseNode {
 public:
  CFCamera* CreateCamera() override;
  /// First pass: the chase settings onto the camera, before the camera base node's fix-up.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  CChaseCamera* ChaseCamera() const { return m_pxCamera ? dynamic_cast<CChaseCamera*>(m_pxCamera) : nullptr; }
};

CFWorldNode* NodeFactory_CChaseCameraNode();
