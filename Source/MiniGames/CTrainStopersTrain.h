// The train of the train-stopping game: it drives along its track towards the end in random surges
// and slips, and every push shoves it back a fixed step. Pushed back to the start it breaks down;
// at the end it has won. Sparks fly at the wheels while it slips, smoke rises while it runs.
#pragma once
#include "CMiniGameBase.h"
#include "Props/CPropGameObject.h"

class CECTrainStopersTrain;
class CFSplineTransform;
class CFWorldNodeEffect;
class CFWorldNodeGroup;
class CFWorldNodeSpline;
class CPropBase;

enum ETrainGrip_State : int {
  ETRAINGRIP_STATE_GRIP = 0,
  ETRAINGRIP_STATE_SLIP = 1,
  ETRAINGRIP_STATE_NOOF = 2,
};

class CTrainStopersTrain : public CPropGameObject {
 public:
  CTrainStopersTrain();
  ~CTrainStopersTrain() override;
  /// The first pass takes the entity class and the references; the last builds the track's evaluator
  /// and puts the train half way along it.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The smoke and the sparks off.
  void GlobalPackageLoaded() override;
  /// The first pass destroys the track's evaluator.
  void PreShutdown(int i_nShutdownPass) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  /// The drive, the pushes and the animations while active.
  void Update() override;
  /// The prop's graphic record (place and animation).
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// The base's; the body follows the train while it is kept out of the simulation.
  void PostUpdate() override;
  /// The simulation object's load; the train's resources are in once it succeeded.
  int Load(_TBPackageIndex* pakIndex) override;

  /// Half way along the track.
  void InitialiseTrain();
  /// Running (smoke on, the push's step for the difficulty) or stopped (smoke and sparks off).
  void ActivateTrain(int i_boActive, EPSEMiniGameDifficulty i_eDifficulty);
  /// A push arrives for the next update.
  void PushTrain() { m_boPushed = 1; }
  /// At the start: whether the breakdown has played through; otherwise whether it is at the end.
  int CanComplete();
  void ActivateSparkEffects(int i_boOn);

  CECTrainStopersTrain* m_pxEntityInfo;
  CFSplineTransform* m_pxSourceSplineTrans;
  CFWorldNodeSpline* m_pxSpline;
  CFWorldNodeGroup* m_pxSparkGroup;
  CFWorldNodeEffect* m_pxSmokeEffect;
  CPropBase* m_pxTrainWheels;
  float m_fSplineLength;
  float m_fDistance;
  float m_fSpeed;
  float m_fJerkSpeed;
  float m_fJerkTimer;
  float m_fSlipTimer;
  float m_fPushTrainMultiplier;
  unsigned int m_unNoofSparkNodes;
  unsigned int m_unCurrentAnimCRC;
  unsigned int m_unWheelSpeed;
  int m_boPushed;
  int m_boActive;
  int m_boAtStart;
  int m_boAtEnd;
  int m_boResourcesLoaded;
  ETrainGrip_State m_eGripState;

 private:
  void DrawSurge();
  void UpdateTrainAnim();
  void Play(CPropBase* i_pxProp, unsigned int i_unAnim, EFAnimLoopStyle i_eLoop);
};
