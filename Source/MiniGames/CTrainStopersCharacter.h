// An onlooker of the train-stopping game: a character that faces the player and reacts to the
// train's position along its track (the variants say how). It plays its idle animation until the
// game starts it, and loads its own resources.
#pragma once
#include "Props/CPropCharacter.h"

class CECTrainStopersCharacter;

class CTrainStopersCharacter : public CPropCharacter {
 public:
  CTrainStopersCharacter();
  ~CTrainStopersCharacter() override;
  /// The character's; on the first pass the entity class.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  /// The character's, then its reaction while active.
  void Update() override;
  /// The character's load; its resources are in once it succeeded.
  int Load(_TBPackageIndex* pakIndex) override;

  // --- Own virtual operations, in slot order ---
  virtual void SetTarget(CPropBase* i_pxTarget) { m_pxTarget = i_pxTarget; }
  /// Idle, and reacting from now on.
  virtual void Initialise();
  /// Idle, and no longer reacting.
  virtual void Shutdown();
  virtual void EvaluateEmotion() {}
  /// Plays the animation (0: the idle one) unless it is the one last started or the resources are not
  /// in; the play's result, else 0.
  virtual int SetupCharacterAnim(unsigned int i_unAnimCRC, float i_fBlend, EFAnimLoopStyle i_eLoopStyle);

  /// The train's position along its track, 0 to 1.
  void SetEmotionPosition(float i_fPosition);

  CECTrainStopersCharacter* m_pxEntityInfo;
  CPropBase* m_pxTarget;
  unsigned int m_unCurrentAnimCRC;
  float m_fEmotionPosition;
  int m_boResourcesLoaded;
  int m_boActive;
};
