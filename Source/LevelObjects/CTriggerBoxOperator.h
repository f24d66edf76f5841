// An operator box: where the player stands to operate an object mover; the main character reads the
// mover and the activation point when it starts operating.
#pragma once
#include "CTriggerBoxBase.h"

class CFWorldNodeRefPoint;

class CTriggerBoxOperator : public CTriggerBoxBase {
 public:
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  float GetTimer() override { return 0.0f; }

  CFWorldNode* m_pxObjectMover = nullptr;  // the object mover operated from this box
  CFWorldNodeRefPoint* m_pxActivationPoint = nullptr;
};

CFWorldNode* NodeFactory_CTriggerBoxOperator();
