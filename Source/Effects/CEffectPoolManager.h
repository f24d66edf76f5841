// An effect-pool node: a data table whose rows each name a template effect placed in the level and a
// pool size. On the world's first fix-up pass it registers with the effect manager and makes the
// template's copies, hidden, disabled and finished; a start request switches on a free copy or, at
// high priority, takes over the copy farthest from the viewpoint. Starting allocates nothing.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CFWorldNodeEffect;

/// One row's pool: entry 0 the template, then its copies. The entry array is owned, the nodes not.
struct CEffectPool {
  CFWorldNodeEffect** m_apxEffects;
  int m_nNumEffects;
};

class CEffectPoolManager : public CFWorldNodeDataTable {
 public:
  CEffectPoolManager();
  /// Unregisters from the effect manager and frees the pools; the nodes go with their sector.
  ~CEffectPoolManager() override;
  /// The table's own fix-up, then on the first pass registration and the building of the pools.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPassNumber) override;
  /// Starts an entry of the first pool whose template has the CRC; null when none can be started.
  CFWorldNodeEffect* StartEffectByCRC(unsigned int i_nEffectCRC, const float* i_vPos, const float* i_qOrient,
                                      CFWorldNode* i_pxParentNode, int i_boMaintainRelativePositions,
                                      int i_boMaintainRelativeOrientations, int i_boHighPriority,
                                      int i_boOnlyHighPriorityIfNearer);

  CEffectPool* m_axEffectPools;  // one per row, owned; null until the pools are built

 private:
  void BuildPools();
  void BuildPool(int row);
  void Attach(CFWorldNodeEffect* entry, CFWorldNode* parent);
};
