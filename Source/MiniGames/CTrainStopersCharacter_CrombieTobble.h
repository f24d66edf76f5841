// The onlooker who worries as the train nears the end of its track and relaxes as it is pushed back.
#pragma once
#include "CTrainStopersCharacter.h"

class CECCrombieTobbleCharacter;

enum ECrombieTobble_State : int {
  ECROMBIETOBBLE_STATE_IDLE = 0,
  ECROMBIETOBBLE_STATE_WORRY = 1,
  ECROMBIETOBBLE_STATE_RELAXED = 2,
  ECROMBIETOBBLE_STATE_NOOF = 3,
};

class CTrainStopersCharacter_CrombieTobble : public CTrainStopersCharacter {
 public:
  CTrainStopersCharacter_CrombieTobble();
  ~CTrainStopersCharacter_CrombieTobble() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void Initialise() override;
  /// Worried above three quarters (until below 0.7), relaxed below a quarter (until above 0.3).
  void EvaluateEmotion() override;

  CECCrombieTobbleCharacter* m_pxEntityInfo;
  ECrombieTobble_State m_eCurrentState;
};
