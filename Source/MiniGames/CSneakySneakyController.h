// The sneaking mini-game: the player shuffles along one line in front of a sleeping guard, catching
// four pickups that fall from above (more points the higher the catch) and a vase now and then. An
// awareness meter fills while the guard sleeps; full, the guard wakes, turns and watches, and a
// player who moves fast while it watches is leapt on and loses points. The game ends when its clock
// runs out and is won when the points reach the target. The controller is a data-table node.
#pragma once
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECSneakySneakyManager;
class CFController;
class CFWorldNodeStringOverlay;
class CGameMode_MiniGame;
class CMainCharacterStateMiniGame_SneakySneaky;
class CPropBase;
class CPropGameObject;
class CPropMainCharacter;
class CPropSneakyBunlet;
struct _TFNodeInstancePtr;

#define SNEAKY_NOOF_PICKUPS 4
#define SNEAKY_NOOF_PICKUP_MESHES 9

extern const float SNEAKYSNEAKY_PICKUP_Y_DISTANCE_VASE;
extern const float SNEAKYSNEAKY_PICKUP_XZ_DISTANCE_VASE;

enum ESneakyBunletState : int {
  ESNEAKYBUNLETSTATE_NONE = 0,
  ESNEAKYBUNLETSTATE_SEARCH = 1,
  ESNEAKYBUNLETSTATE_AWARE = 2,
  ESNEAKYBUNLETSTATE_JUMPUP = 3,
  ESNEAKYBUNLETSTATE_LAND = 4,
  ESNEAKYBUNLETSTATE_HUNT = 5,
  ESNEAKYBUNLETSTATE_WAIT = 6,
  ESNEAKYBUNLETSTATE_TURNAROUND = 7,
  ESNEAKYBUNLETSTATE_RESET = 8,
};

enum ESneakyPickupState : int {
  ESNEAKYPICKUPSTATE_WAIT = 0,
  ESNEAKYPICKUPSTATE_RESET = 1,
  ESNEAKYPICKUPSTATE_DISAPPEARED = 2,
  ESNEAKYPICKUPSTATE_DROP = 3,
};

enum ESneakyVaseState : int {
  ESNEAKYVASESTATE_INIT = 0,
  ESNEAKYVASESTATE_WAIT = 1,
  ESNEAKYVASESTATE_DROP = 2,
  ESNEAKYVASESTATE_COLLECT = 3,
  ESNEAKYVASESTATE_SMASH = 4,
};

/// One pickup; pickups 0 to 2 fall vertically, pickup 3 flies in sideways.
struct CPickupData {
  CPropGameObject* pxPickupObject;  // null: the pickup is skipped
  TBVector vPickupDestPoint;
  float fSinAngle;
  float fSingleAngleInc;  // degrees a sixtieth
  float fPickupTimer;
  ESneakyPickupState ePickupState;
  float fRotation;  // degrees a sixtieth
  float fAlphaTimer;
  float fTimeBeforeFade;
};

class CSneakySneakyController : public TGameNode<CFWorldNodeDataTable> {
 public:
  CSneakySneakyController();
  ~CSneakySneakyController() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;

  void PrepareState(ESneakyBunletState i_eState);
  void WaitState(ESneakyBunletState i_eNext, float i_fSeconds);
  /// 0 still, 1 fast (or jumping), 2 sneaking.
  int IsPlayerMoving();
  void ShowReducedScore(int i_boShow);
  void CollectPickup(int i_nIndex);
  void UpdateAwareness();
  void UpdateBunlet();
  void UpdatePickups();
  void UpdateVase();

  CECSneakySneakyManager* Info() const { return m_pxEntityInfo; }

  CMainCharacterStateMiniGame_SneakySneaky* m_pxMiniGameState;
  CGameMode_MiniGame* m_pxWorld;
  CPropMainCharacter* m_pxNimbrel;
  CPropSneakyBunlet* m_pxBunlet;
  CFWorldNodeStringOverlay* m_pxExclamationOverlay;
  CFWorldNodeStringOverlay* m_pxStopOverlay;
  CFWorldNodeStringOverlay* m_pxVaseOverlay;
  CFWorldNodeStringOverlay* m_pxScoreOverlay;
  CFWorldNodeStringOverlay* m_pxReducedScoreOverlay;
  int m_boDisableAwarenessTimer;
  ESneakyBunletState m_eBunletState;
  ESneakyBunletState m_eNextState;
  float m_fWaitTime;
  float m_fQuestionTime;
  float m_fQuestionAlpha;
  float m_fReducedScoreTimer;
  CPickupData m_pxPickupData[SNEAKY_NOOF_PICKUPS];
  float m_fPulseTimer;
  float m_fVasePulseTimer;
  int m_boSetController;
  TBQuaternion m_qOriginalRotation;
  TBQuaternion m_qDestRotation;
  TBVector m_vStartPosition;
  _TFNodeInstancePtr* m_pxNeckNode;
  _TFNodeInstancePtr* m_pxBunletBunNode;
  int m_boDoneCameraWobble;
  unsigned int m_unTurnAroundFlipCount;
  CFTransform m_xDisguiseOffset;
  CPropBase* m_pxVase;
  TBVector m_vVaseControlPoint;
  float m_fTimeBeforeVaseDrop;
  float m_fVaseDropTimer;
  ESneakyVaseState m_eVaseState;
  short m_bunletShadowAlpha;
  float m_fHuntTimer;
  CECSneakySneakyManager* m_pxEntityInfo;
  CFController* m_pxController;
  CPropBase* m_pxDisguise;
  CPropBase* m_pxDisguiseLid;
  union {
    unsigned int unAllFlags;
    struct {
      unsigned int : 28;
      unsigned int VaseHitTheFloor : 1;
      unsigned int SquashedByBunlet : 1;
      unsigned int PickupCollectedBeforeHittingTheFloor : 1;
      unsigned int NotDetectedByTheBunlet : 1;  // the most significant flag
    };
  } m_pxInfoFlags;

  static float m_fAwarenessTimer;
  static float m_fGameTimer;
  static float m_fMaxTimer;
  static int m_nPickupsCollected;
  static int m_nTargetPickups;

  static const char xPickupMeshes[SNEAKY_NOOF_PICKUP_MESHES][32];

  /// Set when the world lacks the player, the guard or the input controller: only the clock runs and
  /// the game cannot be won.
  int m_boMissingCast;

 private:
  void UpdateWorldLinks();
  void PlayAnim(const char* i_szName, int i_nLoopStyle, unsigned int i_unFlags, float i_fBlend);
  int BunletAnimPlaying(const char* i_szName);
  void SmoothBunletTowards(const float* i_qTarget);
  float BunHeight();
  void SetBunletShadowAlpha();
  void StartCollectedEffect(CFWorldNode* i_pxAt);
  int m_boFirstUpdateDone;
  int m_boEnded;
};
