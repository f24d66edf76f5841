/*
 * Keeps a fixed array of registered pool managers and passes a start request to them in turn until
 * one returns an effect. A request made with a template node is reduced to that node's CRC, so
 * both start methods take the same path. The filled entries stay packed at the front in order of
 * registration, which also decides who is asked first. The pointers are borrowed, so a pool
 * manager has to be removed before it is destroyed.
 */
#include "CEffectManager.h"

#include "CEffectPoolManager.h"

CEffectManager::CEffectManager() : m_apxEffectPoolManagers(), m_nNumPoolManagers(0) {}

void CEffectManager::AddPoolManager(CEffectPoolManager* i_pxPoolManager) {
  // With five registered, a sixth is dropped without a message and its effects cannot be started
  // from here.
  if (m_nNumPoolManagers < EFFECT_MANAGER_MAX_POOL_MANAGERS)
    m_apxEffectPoolManagers[m_nNumPoolManagers++] = i_pxPoolManager;
}

void CEffectManager::RemovePoolManager(CEffectPoolManager* i_pxPoolManager) {
  for (int i = 0; i < m_nNumPoolManagers; ++i) {
    if (m_apxEffectPoolManagers[i] != i_pxPoolManager) continue;
    // Closing the gap keeps the entries packed, as the search reads just the first
    // m_nNumPoolManagers; with A, B, C, removing A leaves B, C and a null.
    for (int j = i + 1; j < m_nNumPoolManagers; ++j) m_apxEffectPoolManagers[j - 1] = m_apxEffectPoolManagers[j];
    m_apxEffectPoolManagers[--m_nNumPoolManagers] = nullptr;
    return;
  }
}

void CEffectManager::ShutdownAtLevelEnd() {
  for (CEffectPoolManager*& pool : m_apxEffectPoolManagers) pool = nullptr;
  m_nNumPoolManagers = 0;
}

CFWorldNodeEffect* CEffectManager::StartEffect(CFWorldNode* i_pxEffect, const float* i_vPos, const float* i_qOrient,
                                               CFWorldNode* i_pxParentNode, int i_boMaintainRelativePositions,
                                               int i_boMaintainRelativeOrientations, int i_boHighPriority,
                                               int i_boOnlyHighPriorityIfNearer) {
  if (!i_pxEffect) return nullptr;
  return StartEffectByCRC(i_pxEffect->crc, i_vPos, i_qOrient, i_pxParentNode, i_boMaintainRelativePositions,
                          i_boMaintainRelativeOrientations, i_boHighPriority, i_boOnlyHighPriorityIfNearer);
}

CFWorldNodeEffect* CEffectManager::StartEffectByCRC(unsigned int i_nEffectCRC, const float* i_vPos,
                                                    const float* i_qOrient, CFWorldNode* i_pxParentNode,
                                                    int i_boMaintainRelativePositions,
                                                    int i_boMaintainRelativeOrientations, int i_boHighPriority,
                                                    int i_boOnlyHighPriorityIfNearer) {
  // A null answer can mean an unknown CRC or a pool with nothing to give, so the next manager is
  // asked in both cases.
  for (int i = 0; i < m_nNumPoolManagers; ++i)
    if (CFWorldNodeEffect* started = m_apxEffectPoolManagers[i]->StartEffectByCRC(
            i_nEffectCRC, i_vPos, i_qOrient, i_pxParentNode, i_boMaintainRelativePositions,
            i_boMaintainRelativeOrientations, i_boHighPriority, i_boOnlyHighPriorityIfNearer))
      return started;
  return nullptr;
}
