// The world node that carries one game camera in the world script. On its own ("CCameraBaseNode") it
// is a fixed camera that can look at a target; every other game camera node derives from it.
#pragma once
#include "CCameraBase.h"
#include "frRuntime/CFWorldNodeCamera.h"

class CECCameraBase;

class CCameraBaseNode : public CFWorldNodeCamera {
 public:
  CCameraBaseNode();
  ~CCameraBaseNode() override;
  /// The camera node's record; the node starts disabled.
  void ParseNode(CFMode_World* world) override;
  /// First pass: the settings of the entity class onto the camera; every pass: the camera's own.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void PreShutdown(int passNumber) override;
  /// A node made at run time gets its camera here.
  void InitialiseFromStructure(void* params) override;
  CFCamera* CreateCamera() override;

  CECCameraBase* m_pxEntityInfo;
  CCameraBase* m_pxCamera;
};

CFWorldNode* NodeFactory_CCameraBaseNode();
