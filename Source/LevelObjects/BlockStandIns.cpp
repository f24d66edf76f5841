// STAND-IN of the block manager's hand-out (see BlockStandIns.h).
#include "BlockStandIns.h"

#include "Game/LevelManagerStandIns.h"

CPropBlock* CBlockManager::GetFreeBlock(CFWorldNode*) {
  for (int i = 0; i < m_nNoofBlocks; ++i)
    if (m_apxBlocks[i] && !m_apxBlocks[i]->m_boBlockEnabled) return m_apxBlocks[i];
  return nullptr;
}
