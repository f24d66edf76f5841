// The block manager: pools of blocks cloned from the templates a world script places, taken while an
// enemy is frozen and given back when it thaws. A copy is free exactly while its node is disabled.
#pragma once

class CPropBlock;

#define BLOCK_MAX_TYPES 10
#define BLOCK_MAX_BLOCKS 80

class CBlockManager {
 public:
  CBlockManager();
  virtual ~CBlockManager() {}
  /// Makes the copies of every registered template, at most 80 in all.
  virtual void PostScriptParse();
  virtual void PreShutdown(int) {}
  /// Registers a template with its copies as pool size; templates past the tenth are ignored.
  void AddBlockToPalette(CPropBlock* i_pxBlock);
  /// A free copy of exactly this template, or null.
  CPropBlock* GetFreeBlock(CPropBlock* i_pxBlock);

  CPropBlock* m_apxBlockPalette[BLOCK_MAX_TYPES];
  int m_anBlockTypeIndex[BLOCK_MAX_TYPES];
  CPropBlock* m_apxBlocks[BLOCK_MAX_BLOCKS];
  int m_nBlockTypes;
  int m_anMaxBlocksOfType[BLOCK_MAX_TYPES];
};
