// A death box: a trigger box that lets a node stay inside for its time to die before it reports that
// the listener should act.
#pragma once
#include "CTriggerBoxBase.h"

class CTriggerBoxDeathbox : public CTriggerBoxBase {
 public:
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Inside: WAITING while the countdown runs (it falls by the frame time), then PERFORMACTION.
  ETriggerState IsNodeInTriggerBox(CFWorldNode* node, float* pfTimer) override;
  float GetTimer() override { return m_fDeathTime; }

  float m_fDeathTime = 0.0f;
};

CFWorldNode* NodeFactory_CTriggerBoxDeathbox();
