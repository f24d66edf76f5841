// The level's door to a stand-alone mini-game: activating the node loads the mini-game world it names
// on top of the level, hands that world's mode the level and the manager, and fades the level out.
// The mini-game world's mode ends the game by releasing it from the manager; the node itself never
// says it has finished, unless the world cannot be loaded at all.
#pragma once
#include "CMiniGameBase.h"

class CECWorldMiniGame;

class CMiniGame_WorldMiniGame : public CMiniGameBase {
 public:
  CMiniGame_WorldMiniGame();
  ~CMiniGame_WorldMiniGame() override;
  /// The base's; on the first pass the node's entity class.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The base's, then the running conversation ended and the mini-game world loaded and wired to this
  /// level and manager, the screen fading out. A name that is not a mini-game world's loads nothing:
  /// the game is over at once, unwon.
  int Activate(CMiniGameManager* i_pxManager, int i_boTransitionAfter) override;
  void Deactivate() override;

  CECWorldMiniGame* m_pxEntityInfo;
};
