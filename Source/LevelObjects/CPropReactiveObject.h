// The reactive object: a breakable prop that counts the damage of chosen hit types through up to five
// stages, each with its own hit count, mesh, hit animation and idle animation. It can show the hits
// left as a floating text, step through the frames of an animated texture as it takes damage, sway
// when struck, start a hit effect and regain hits after a pause. When its last stage is used up it
// plays its destruction animation, runs its destroy actions, may swap to a destroyed mesh and drop its
// collision, and on the next frame calls CanDestroy, which subclasses use to remove themselves.
#pragma once
#include "Props/CPropGameObject.h"
#include "qexp_ReactiveObject.h"
#include "qexp_ReactiveObjectBossFlasher.h"

class COverlayFloatingText;

enum EReactiveObjectState {
  EREACTIVEOBJECTSTATE_STATE1 = 0,
  EREACTIVEOBJECTSTATE_STATE2 = 1,
  EREACTIVEOBJECTSTATE_STATE3 = 2,
  EREACTIVEOBJECTSTATE_STATE4 = 3,
  EREACTIVEOBJECTSTATE_STATE5 = 4,
  EREACTIVEOBJECTSTATE_DESTRUCTION = 5,
  EREACTIVEOBJECTSTATE_POST_DESTRUCTION = 6,
  EREACTIVEOBJECTSTATE_NOOF = 7,
};

enum EObjectState {
  EOBJECTSTATE_INITIALISE = 0,  // waiting for the actor
  EOBJECTSTATE_ACTIVE = 1,
  EOBJECTSTATE_NOOF = 2,
};

/// The most stages an object has (the entity class's five stage arrays).
#define REACTIVE_OBJECT_MAX_STAGES 5

/// The reactive object's flags (the first the most significant bit).
union TReactiveObjectFlags {
  unsigned int unAllFlags;
  struct {
    unsigned int : 25;
    unsigned int boStopSwaying : 1;
    unsigned int boSwaying : 1;
    unsigned int boAnimatedTexture : 1;
    unsigned int m_boCanHit : 1;  // not used
    unsigned int m_boDestroyed : 1;
    unsigned int m_boHit : 1;
    unsigned int boActive : 1;  // 0x80000000: the object updates
  };
};
static_assert(sizeof(TReactiveObjectFlags) == 4, "a flag word is 32 bits");

class CPropReactiveObject : public CPropGameObject {
 public:
  CPropReactiveObject();

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override { CPropGameObject::PreShutdown(i_nShutdownPass); }
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  /// The simulation object's load; then the texture animation held still.
  int Load(_TBPackageIndex* pakIndex) override;
  /// The game object's frame, then (while active) the pending hit, the regained hits and the end.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record cut short or holding a state or stage out of range.
  int UserFunction2(void* i_pParms) override;
  /// The pre-render pass: the sway leans the actor's instance matrices.
  int UserFunction3(void* i_pParms) override;
  void PostUpdate() override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// 1 when the hit is taken (its type in the class's mask while active), else 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;

  // --- Own virtual operations, in slot order ---
  /// The current stage's mesh and texture frames.
  virtual void InitStage();
  virtual void SetupDestroyMesh();
  /// Called once the object has finished being destroyed; nothing here.
  virtual void CanDestroy();

  void UpdateNextState();
  /// One hit back: the current stage refilled by one, or a step back to the stage before when full.
  void RestoreHits();
  /// The actor instance whose matrices the sway overwrites, or null.
  _TBActorInstance* GetObjectMatrix();
  float GetCurrentStateHitCounts(EReactiveObjectState eState);
  unsigned int GetCurrentStateAnimCRC(int i_bInStateAnims);
  unsigned int GetCurrentStateMeshCRC();
  CECReactiveObject* ReactiveInfo() const;

  TBVector m_vHitDirection;
  TBVector m_vMovementLastFrame;
  TBVector m_vCurrentSway;
  CECReactiveObject* m_pxEntityInfo;
  COverlayFloatingText* m_pxMessageString;
  unsigned int m_unReactiveStages;
  unsigned int m_unCurrentStage;
  float m_fCurrentStateHits;
  EReactiveObjectState m_eCurrentState;
  EObjectState m_eObjectState;
  float m_timeTillRegainHit;
  float m_timeTillHitAgain;
  float m_fLastHitDamage;
  float m_fFrameChange;
  float m_fLastFrameChange;
  float m_fHitEffectDelay;
  float m_fSwayTimerMax;
  float m_fSwayTimer;
  float m_fSwayBoundingFactor;
  float m_fSwayHitResetTimer;
  float m_fSwayPower;
  float m_fSwayHitMax;
  float m_fHitCount;
  float m_fMaxHits;
  float m_fHitsLeft;
  unsigned int m_unFrameCount;
  unsigned int m_unTextureNoofFrames;
  unsigned int m_unCurrentTextureFrame;
  int m_boResourcesLoaded;
  int m_boInstantDestroy;
  int m_boDestroyMesh;
  TReactiveObjectFlags m_uObjectFlags;

 private:
  /// The pending hit: sway start, damage, hit effect, stage changes, text, texture frame, animation.
  void TakeHit(CECReactiveObject* ec);
  void Destruct(CECReactiveObject* ec);
  void ShowHitsText(CECReactiveObject* ec);
  void StepTextureFrame();
  void PlayStageAnims(int boHitAnim);
  void RemoveText();
  int ActorInMemory() const;
  int HasAnimQueue() const;
  void RenderSwaying(TFRoomViewInfo* roomView, bool foreground);
};

/// The string-table text of the key formatted with one whole number into 16 UTF-16 characters; 0
/// (logged) when the key has no text or its text holds anything but plain characters and one "%d".
int ReactiveFormatCount(unsigned short* out, const char* key, int value);
