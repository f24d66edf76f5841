// The wafting fan: a hidden screen-fade prop, registered in the global data while it lives, whose
// power drains away over time and which, when drawn, lays a grey quad of that opacity over the view.
#pragma once
#include "Props/CPropGameObject.h"
#include "Player/CPropMainCharacter.h"  // CCharacterControlData
#include "bMaths/mathsTypes.h"

#define PROPWAFTFAN_YRADIUS 200.0f
#define PROPWAFTFAN_POWERDISSIPATION 0.5f  // per second

class CPropWaftingFan : public CPropGameObject {
 public:
  CPropWaftingFan();
  ~CPropWaftingFan() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  CCharacterControlData m_xControllerData;
  float m_vScreenPosition[4];
  float m_vInput[4];
  TBMatrix m_mObjMatrix;
  float m_fButtonBashTimer;
  float m_fFanPower;  // 0 to 1
};
