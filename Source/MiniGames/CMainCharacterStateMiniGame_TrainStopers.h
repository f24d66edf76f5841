// The player's state in the train-stopping game: held at the game's mark, breathing hard or pushing
// against the train, the animations growing confident or desperate with the train's position.
#pragma once
#include "Player/CMainCharacterState.h"

class CFWorldNode;

enum ETrainStopersState_Type : int {
  ETRAINSTOPERSSTATE_TYPE_BREATHE = 0,
  ETRAINSTOPERSSTATE_TYPE_PUSH = 1,
  ETRAINSTOPERSSTATE_TYPE_NOOF = 2,
};

enum ETrainStopersState_Anim : int {
  ETRAINSTOPERSSTATE_ANIM_NORMAL = 0,
  ETRAINSTOPERSSTATE_ANIM_WINNING = 1,
  ETRAINSTOPERSSTATE_ANIM_LOSING = 2,
  ETRAINSTOPERSSTATE_ANIM_NOOF = 3,
};

class CMainCharacterStateMiniGame_TrainStopers : public CMainCharacterState {
 public:
  CMainCharacterStateMiniGame_TrainStopers();
  ~CMainCharacterStateMiniGame_TrainStopers() override;
  /// The base's; then the character is held at the mark every frame.
  void Update() override;
  void Input() override {}
  /// Every overlay of the game stopped at once.
  void LoseFocus() override;
  /// Standing, breathing.
  void GainFocus() override;

  void SetTargetPositionNode(CFWorldNode* i_pxNode) { m_pxTargetPositionNode = i_pxNode; }
  /// Pushing or breathing, in the animation type's manner (a new type always restarts the overlay).
  void PushingTrain(int i_boPushing, ETrainStopersState_Anim i_eAnimType);
  /// Starts the overlay of the type (and the current animation type), stopping the one playing;
  /// nothing when that type plays already, unless forced.
  void SwitchAnim(ETrainStopersState_Type i_eType, int i_boForce);

  CFWorldNode* m_pxTargetPositionNode;
  ETrainStopersState_Type m_eCurrentAnim;
  ETrainStopersState_Anim m_eCurrentAnimType;
  int m_eLastAnim;

  static const int m_aeTrainStoperAnims[ETRAINSTOPERSSTATE_ANIM_NOOF][ETRAINSTOPERSSTATE_TYPE_NOOF];
};
