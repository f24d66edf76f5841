// The block manager and the blocks (see the headers).
#include "CBlockManager.h"

#include "CPropBlock.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "frRuntime/TFAttachmentInfo.h"

// Keeps pools of cloned blocks, so that an owner can take one and give it back without cloning
// during play. Templates register themselves in their first fixup pass, and PostScriptParse, which
// must run after that, clones them one after another into a single shared array. GetFreeBlock
// returns a disabled copy but does not reserve it: the copy counts as free until EnableBlock
// enables its node.
CBlockManager::CBlockManager()
    : m_apxBlockPalette{}, m_anBlockTypeIndex{}, m_apxBlocks{}, m_nBlockTypes(0), m_anMaxBlocksOfType{} {}

void CBlockManager::AddBlockToPalette(CPropBlock* i_pxBlock) {
  if (!i_pxBlock || m_nBlockTypes >= BLOCK_MAX_TYPES) return;
  const CECBlockObject* info = i_pxBlock->entityClass ? dynamic_cast<const CECBlockObject*>(i_pxBlock->entityClass) : nullptr;
  // A template whose class is not a block class gets a pool size of 0, so no copies are made of
  // it.
  m_anMaxBlocksOfType[m_nBlockTypes] = info ? info->blockObjectPSD.copies : 0;
  m_apxBlockPalette[m_nBlockTypes++] = i_pxBlock;
  i_pxBlock->ExcludeFromSimulation(0);
}

void CBlockManager::PostScriptParse() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  int total = 0;
  for (int slot = 0; slot < m_nBlockTypes; ++slot) {
    m_anBlockTypeIndex[slot] = total;
    CPropBlock* source = m_apxBlockPalette[slot];
    // The limit is shared by the templates in order: two that ask for 50 copies each get entries 0
    // to 49 and 50 to 79.
    for (int n = 0; n < m_anMaxBlocksOfType[slot] && total < BLOCK_MAX_BLOCKS; ++n) {
      CPropBlock* copy = level ? dynamic_cast<CPropBlock*>(level->CloneNode(source, 1, nullptr, 0, nullptr, 0)) : nullptr;
      if (!copy) break;
      m_apxBlocks[total++] = copy;
      copy->ShowNode(0);
      copy->EnableNode(0);
      copy->ExcludeFromSimulation(1);
    }
  }
}

CPropBlock* CBlockManager::GetFreeBlock(CPropBlock* i_pxBlock) {
  for (int slot = 0; slot < m_nBlockTypes; ++slot) {
    if (m_apxBlockPalette[slot] != i_pxBlock) continue;
    const int first = m_anBlockTypeIndex[slot];
    for (int i = first; i < first + m_anMaxBlocksOfType[slot] && i < BLOCK_MAX_BLOCKS; ++i)
      if (m_apxBlocks[i] && !m_apxBlocks[i]->nodeFlags.enabled) return m_apxBlocks[i];
    return nullptr;
  }
  return nullptr;
}

void CPropBlock::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // Clones are left out, or the copies would register as templates themselves.
  if (i_nFixupPass == fFirstFixupPassNumber && !nodeFlags.cloned)
    if (CBlockManager* manager = g_globalData.m_pxBlockManager) manager->AddBlockToPalette(this);
}

int CPropBlock::Hit(EPSEHitType hitType, CPropBase* collidingObject, float*, float* impactPoint, float damage) {
  // A block without an owner ignores the hit; otherwise the owner takes it, with a fixed vector in
  // place of the unnamed one passed in.
  if (!m_pxOwner) return 0;
  float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  return m_pxOwner->Hit(hitType, collidingObject, none, impactPoint, damage);
}

void CPropBlock::EnableBlock(int i_boEnable, CPropBase* i_pxOwner) {
  ExcludeFromSimulation(!i_boEnable);
  EnableNode(i_boEnable);
  ShowNode(i_boEnable);
  m_pxOwner = i_boEnable ? i_pxOwner : nullptr;
}
