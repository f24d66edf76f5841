// One of the characters of the character selection: a game object that knows which pickup unlocks
// it, which world to load when it is chosen, and where the selection's light shaft stands for it. A
// character that cannot be chosen is drawn faded.
#pragma once
#include "Props/CPropGameObject.h"
#include "qexp_SelectableCharacter.h"

class CPropSelectableCharacter : public CPropGameObject {
 public:
  CPropSelectableCharacter();
  ~CPropSelectableCharacter() override;
  /// The game object's fix-up; the first pass stores the entity class.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// Stores whether it can be chosen and fades the model at once to full or a fifth.
  void SetActiveState(int i_boActive);
  /// The alternate position prop when it has one, else the character itself.
  CFWorldNode* GetPositionNode();

  CECSelectableCharacter* m_pxEntityInfo;
  int m_boActive;
};
