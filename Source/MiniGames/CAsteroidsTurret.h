// The asteroids mini-game's laser turret: a prop that swings with the stick within its angle limit,
// fires a short beam on a button press (at most every quarter second, once the previous beam has
// ended) and tells the controller which item the beam hit and with which button.
#pragma once
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeProp.h"

class CAsteroidsController;
class CGameMode_MiniGame;
class CECAsteroidsTurret;
class CFController;
class CPropCharacter;
class CFWorldNodeEffect;
struct TITEM;

enum EASTEROIDTURRETINPUT {
  EASTEROIDTURRETINPUT_X1 = 0,
  EASTEROIDTURRETINPUT_CROSS = 1,
  EASTEROIDTURRETINPUT_CIRCLE = 2,
  EASTEROIDTURRETINPUT_SQUARE = 3,
  EASTEROIDTURRETINPUT_TRIANGLE = 4,
  EASTEROIDTURRETINPUT_START = 5,
  EASTEROIDTURRETINPUT_NOOF = 6,
};

class CAsteroidsTurret : public TGameNode<CFWorldNodeProp> {
 public:
  CAsteroidsTurret();
  ~CAsteroidsTurret() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// The first of cross, circle, square and triangle pressed this frame; 0 when none.
  int GetInput(EASTEROIDTURRETINPUT& eInput);
  /// The item in flight along the beam nearest the world origin, within the hit radius; null when none.
  TITEM* DetectLaserHit();

  CECAsteroidsTurret* m_pxEntityInfo;
  CPropCharacter* m_pxTobble;
  CAsteroidsController* m_pxAsteroidsController;
  CFController* m_pxInputController;
  CGameMode_MiniGame* m_pxWorld;
  unsigned int m_unBeamType;
  float m_fTurretRotation;
  float m_fTurretRotationSpeed;
  float m_fTurretAngleLimit;
  float m_fPlaneAngle;
  float m_fLaserLength;
  float m_fShootTimer;
  float m_fLaserTime;
  int m_boLaserActive;
  int m_boLaserHit;
  CFWorldNodeEffect* m_pxLaser;

 private:
  void PlayOverlay(int overlayId);
};
