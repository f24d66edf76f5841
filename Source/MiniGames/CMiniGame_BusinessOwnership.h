// The business-ownership mini-game node: the giant walks up to a business's sign and wrenches it until
// it snaps, against the clock. Activation takes the giant and the burger NPC out of their normal
// behaviour, stops projectiles and hands the giant its ownership state; the node shows the damage bar
// and the info text, and finishes when the state says the game is over.
#pragma once
#include "CMiniGameBase.h"

class CECMiniGameBusinessOwnership;
class CPropMainCharacter;
class CPropSplineBunletNPC;
enum EGameState_InfoState : int;

class CMiniGame_BusinessOwnership : public CMiniGameBase {
 public:
  CMiniGame_BusinessOwnership();
  ~CMiniGame_BusinessOwnership() override;
  /// The base's; on the first pass the entity class, the giant and the burger NPC.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The base's; the HUD on the first frame after activation, then the info text and whether the
  /// game is over, from the giant's state.
  void Update() override;
  /// The giant in its ownership state. Without a giant the game cannot be played: it ends at once,
  /// unwon.
  int Activate(CMiniGameManager* i_pxManager, int i_boTransitionAfter) override;
  /// Projectiles, the burger NPC, the giant's own behaviour and the HUD back as they were.
  void Deactivate() override;

  /// The info text's key for the state of the game.
  void SetInfoString(EGameState_InfoState i_eInfoState);

  CECMiniGameBusinessOwnership* m_pxEntityInfo_Ownership;
  CPropMainCharacter* m_pxNimbrel;
  CPropSplineBunletNPC* m_pxBunlet;
  int m_boShowMiniGameHud;

  /// The key of the info text the HUD shows.
  static unsigned int ms_unInfoStringCRC;
};
