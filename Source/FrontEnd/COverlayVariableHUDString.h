// The HUD string widget: an objective counter of a level's objective group, switched on and off per
// level through the overlay manager's objective table; its on/off state is kept in level saves.
#pragma once
#include "COverlayVariableString.h"

class COverlayVariableHUDString : public COverlayVariableString {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void ValueChanged() override;
  /// Writes the objective entry's active flag (1 without an entry or a manager).
  int UserFunction1(void*) override;
  /// Reads the flag back and applies it to the objective group.
  int UserFunction2(void*) override;
  /// Sets every overlay child of the set to the alpha at once.
  void SetAllAlpha(unsigned char nAlpha);
};
