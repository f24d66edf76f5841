// The world node that carries the level's transition camera ("CTransitionCameraNode"); it registers
// with the current level's camera manager, which blends through the first one registered.
#pragma once
#include "CCameraBaseNode.h"
#include "CTransitionCamera.h"

class CTransitionCameraNode : public CCameraBaseNode {
 public:
  /// The camera base node's; the node stays disabled until a blend activates it.
  void ParseNode(CFMode_World* world) override;
  CFCamera* CreateCamera() override;
  /// First pass: registers with the current level's camera manager.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void PreShutdown(int passNumber) override;
  CTransitionCamera* TransitionCamera() const {
    return m_pxCamera ? dynamic_cast<CTransitionCamera*>(m_pxCamera) : nullptr;
  }
};

CFWorldNode* NodeFactory_CTransitionCameraNode();
