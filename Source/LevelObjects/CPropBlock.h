// A block: a prop that encases another, such as the ice block around a frozen enemy. While in use it
// sits in the world, collides and passes every hit it takes on to its owner, without knock-back.
#pragma once
#include "Game/Util_CList.h"
#include "Props/CPropBase.h"
#include "qexp_BlockObject.h"

class CPropBlock : public CPropBase, public Util_CListEntry {
 public:
  CPropBlock() : m_pxOwner(nullptr) {}
  ~CPropBlock() override {}
  /// The first pass registers a template (a node that is not a copy) with the level's block manager.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The owner's Hit with the same type, object, point and damage but no force; 0 without an owner.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  /// Into use for the owner (in the simulation, enabled, shown) or back (out, disabled, hidden).
  void EnableBlock(int i_boEnable, CPropBase* i_pxOwner);
  CPropBase* m_pxOwner;
};
