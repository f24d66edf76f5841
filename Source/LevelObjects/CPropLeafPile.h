// A pile of leaves: when the player comes near it asks the leaf manager, once, for a falling-leaves
// effect of its type, which the effect later destroys (disables and hides) when the pile is kicked up.
#pragma once
#include "Props/CPropBase.h"
#include "qexp_LeafPile.h"

class CPropLeafPile : public CPropBase {
 public:
  CPropLeafPile();
  ~CPropLeafPile() override;

  void Update() override;
  /// Disables and hides the pile.
  void Destroy();

  /// The falling-leaves effect it holds; the leaf manager clears it when it hands the effect to
  /// another pile.
  CFWorldNode* m_pxLeavesEffect;

  /// How far beyond the pile's radius the player is noticed.
  static const float kNoticeDistance;
};
