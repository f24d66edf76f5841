// A camera-hint box: while the chase camera's target stands inside, the chase camera is asked every
// frame to turn to a node's orientation, to a distance, and to give up some of the player's control.
// A hint-once box the player took the camera over in stays silent until the target has left it.
#pragma once
#include "CChaseCamera.h"
#include "LevelObjects/CTriggerBoxBase.h"

class CECTriggerBoxCameraHint;

class CTriggerBoxCameraHint : public CTriggerBoxBase {
 public:
  ~CTriggerBoxCameraHint() override {}
  /// The trigger box's fix-up; first pass: the hint from the entity class.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The box's report, silenced while suppressed; a report of not-in-box lifts the suppression.
  ETriggerState IsNodeInTriggerBox(CFWorldNode* node, float* pfTimer) override;
  float GetTimer() override { return 0.0f; }

  int m_boWhileInTriggerSupress = 0;
  CCameraHintInfo m_xHintInfo;
  CECTriggerBoxCameraHint* m_pxEntityInfo = nullptr;
};

CFWorldNode* NodeFactory_CTriggerBoxCameraHint();
