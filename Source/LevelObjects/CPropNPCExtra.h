// The background character: a townsperson who idles or walks a spline route, stops and turns to greet
// the player with a spoken line when the player comes within 250 units, and can be told by a script to
// turn to an object and play an interaction animation together with it. Four states (Idle, Greet,
// Interact, SplinePatrol) in its own state system; it moves through its transform velocity, which
// its physics character body follows.
#pragma once
#include "Game/Util_CStateSystem.h"
#include "Props/CPropCharacter.h"
#include "qexp_NPCExtra.h"

class CPropNPCExtra;
class CSplineManager;

/// A state machine whose changes are all refused while it is locked.
class CNPCExtraStateSystem : public Util_CStateSystem {
 public:
  int ChangeToState(Util_CState* newState) override;
  CPropCharacter* m_pxNPC = nullptr;
  int m_boLockState = 0;
};

class CNPCExtraState : public Util_CState {
 public:
  /// Names the state, links it into the system and takes the system's character.
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  void Update() override {}
  void LoseFocus() override {}
  void GainFocus() override {}
  /// Turns towards the point and eases the transform velocity towards it; the XZ distance to it.
  float TravelAndFacePosition(float* i_vPosition, float i_fSpeedModify);
  /// Turns towards the point in XZ; the angle that was still left before this turn.
  float FacePosition(float* i_vPosition);
  CPropNPCExtra* m_pxNPC = nullptr;
};

class CNPCExtraStateIdle : public CNPCExtraState {
 public:
  void Update() override;
  void GainFocus() override;
  float m_fIdleTime = 0.0f;  // seconds until the next decision
};

class CNPCExtraStateGreet : public CNPCExtraState {
 public:
  void Update() override;
  void GainFocus() override;
  int m_boTurnToGreet = 0;
  float m_vGreetLocation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CNPCExtraStateInteract : public CNPCExtraState {
 public:
  void Update() override;
  void GainFocus() override;
  int m_boTurnToInteract = 0;
  unsigned int m_unNPCInteractAnimCRC = 0;
  unsigned int m_unObjectInteractAnimCRC = 0;
  CPropBase* m_pxInteractNode = nullptr;

 private:
  void StartAnims();
};

class CNPCExtraStateSplinePatrol : public CNPCExtraState {
 public:
  void Update() override;
  void GainFocus() override;
  void LoseFocus() override;
  float m_fTimeTillIdleTest = 0.0f;  // seconds
};

struct CNPCExtraStates {
  CNPCExtraStateIdle xIdle;
  CNPCExtraStateGreet xGreet;
  CNPCExtraStateInteract xInteract;
  CNPCExtraStateSplinePatrol xSplinePatrol;
};

class CPropNPCExtra : public CPropCharacter {
 public:
  CPropNPCExtra();
  ~CPropNPCExtra() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void PostUpdate() override;
  EPropBaseType GetType() override;

  /// 1 while it waits for the greeted player to leave; otherwise 1 one time in five.
  int ShouldNPCEnterIdle();
  /// Back to its route (SplinePatrol) or, without one, to Idle.
  void ReturnToPatrolling();
  /// Greets the node (turning to it first) or, without one, at once.
  void Greet(CPropBase* i_pxNodeToGreet);
  /// Turns to the node (when given) and plays the two animations.
  void Interact(CPropBase* i_pxNodeToInteract, unsigned int i_unNPCInteractAnim, unsigned int i_unObjectInteractAnim);
  /// The greeting line of its class, spoken by itself.
  void SpeakGreeting();
  CECNPCExtra* NPCInfo() const;

  CNPCExtraStates m_xStates;
  CNPCExtraStateSystem m_xStateSystem;
  CSplineManager* m_pxSplineManager;
  EPSENPCPatrolTypes m_ePatrolType;
  float m_fPatrolVelocity;
  int m_boBounceOnSpline;
  int m_boStoppedToGreet;
  float m_fDistanceToPlayerSqr;
};
