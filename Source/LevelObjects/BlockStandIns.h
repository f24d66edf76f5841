// STAND-IN until the block manager and its blocks land: a block that an owner takes from the level's
// block manager and gives back, with the shatter effect of its class and an enabled flag that says
// whether it is taken. The manager hands out the blocks added to it, the first one not taken.
#pragma once
#include "Props/CPropGameObject.h"

class CPropBlock : public CPropGameObject {
 public:
  CPropBlock() : m_pxOwner(nullptr), m_boBlockEnabled(0), m_pxShatterEffect(nullptr) {}
  ~CPropBlock() override {}
  /// Takes (1, with its owner) or gives back (0) the block; it shows and runs only while taken.
  void EnableBlock(int i_boEnable, CFWorldNode* i_pxOwner) {
    m_boBlockEnabled = i_boEnable ? 1 : 0;
    m_pxOwner = i_boEnable ? i_pxOwner : nullptr;
    EnableNode(m_boBlockEnabled);
    ShowNode(m_boBlockEnabled);
  }
  CFWorldNode* m_pxOwner;
  int m_boBlockEnabled;
  CFWorldNode* m_pxShatterEffect;  // the "Block Object" class's shatterEffect
};
