// The rival onlooker: it turns to face the player, gloats as the train nears the end of its track
// and despairs as it is pushed back.
#pragma once
#include "CTrainStopersCharacter.h"

class CECDreadedTobbleCharacter;

enum EDreadedTobble_State : int {
  EDREADEDTOBBLE_STATE_IDLE = 0,
  EDREADEDTOBBLE_STATE_TAUNT = 1,
  EDREADEDTOBBLE_STATE_WINNING = 2,
  EDREADEDTOBBLE_STATE_LOOSING = 3,
  EDREADEDTOBBLE_STATE_NOOF = 4,
};

class CTrainStopersCharacter_DreadedTobble : public CTrainStopersCharacter {
 public:
  CTrainStopersCharacter_DreadedTobble();
  ~CTrainStopersCharacter_DreadedTobble() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The onlooker's update, then it faces its target on the ground plane while active.
  void Update() override;
  void Initialise() override;
  /// Gloating above three quarters (until below 0.7), despairing below a quarter (until above 0.3).
  void EvaluateEmotion() override;

  CECDreadedTobbleCharacter* m_pxEntityInfo;
  EDreadedTobble_State m_eCurrentState;
};
