// The one game-wide effect manager: gameplay code starts pooled copies of a level's template effects
// through it. It asks the registered effect-pool nodes in their order of registration; it owns none.
#pragma once

class CEffectPoolManager;
class CFWorldNode;
class CFWorldNodeEffect;

#define EFFECT_MANAGER_MAX_POOL_MANAGERS 5

class CEffectManager {
 public:
  CEffectManager();
  /// Appends the pool node while fewer than five are registered; later ones are ignored.
  void AddPoolManager(CEffectPoolManager* i_pxPoolManager);
  /// Removes the first entry equal to the pointer, the later ones moving down in order.
  void RemovePoolManager(CEffectPoolManager* i_pxPoolManager);
  /// Forgets every pool node, touching none.
  void ShutdownAtLevelEnd();
  /// Null for a null template, else StartEffectByCRC with its name CRC.
  CFWorldNodeEffect* StartEffect(CFWorldNode* i_pxEffect, const float* i_vPos, const float* i_qOrient,
                                 CFWorldNode* i_pxParentNode, int i_boMaintainRelativePositions,
                                 int i_boMaintainRelativeOrientations, int i_boHighPriority,
                                 int i_boOnlyHighPriorityIfNearer);
  /// The first copy a registered pool node started, or null.
  CFWorldNodeEffect* StartEffectByCRC(unsigned int i_nEffectCRC, const float* i_vPos, const float* i_qOrient,
                                      CFWorldNode* i_pxParentNode, int i_boMaintainRelativePositions,
                                      int i_boMaintainRelativeOrientations, int i_boHighPriority,
                                      int i_boOnlyHighPriorityIfNearer);

  CEffectPoolManager* m_apxEffectPoolManagers[EFFECT_MANAGER_MAX_POOL_MANAGERS];
  int m_nNumPoolManagers;
};
