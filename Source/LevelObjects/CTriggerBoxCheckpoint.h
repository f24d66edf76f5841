// A checkpoint: a trigger box that, when the main character walks into it, becomes the level's current
// checkpoint, starts its own script actions and takes a level snapshot, so that a restart finds the
// level as it was. A primary checkpoint (one with a checkpoint model, or forced) also opens its model
// and refills the health the first time it is reached, and its snapshot becomes the primary one.
#pragma once
#include "CTriggerBoxBase.h"

class CRefPointSpawn;
class CPropBase;

class CTriggerBoxCheckpoint : public CTriggerBoxBase {
 public:
  /// First pass: the spawn point; every pass: the actions wait until the checkpoint fires.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Inside: fires once (until a test finds the node outside) and always reports PERFORMACTION.
  ETriggerState IsNodeInTriggerBox(CFWorldNode* node, float* pfTimer) override;
  float GetTimer() override { return 0.0f; }
  /// The snapshot record: the latch, the active flag and the node flags, one int each.
  int UserFunction1(void* params) override;
  int UserFunction2(void* params) override;

  /// The checkpoint model's prop, or null.
  CPropBase* Model() const;
  /// A model or the forced flag makes the checkpoint primary.
  int IsPrimary() const;

  int m_boCheckpointOpen = 0;
  CRefPointSpawn* m_pxSpawnPosition = nullptr;
  int m_boIgnore = 0;
};

CFWorldNode* NodeFactory_CTriggerBoxCheckpoint();
