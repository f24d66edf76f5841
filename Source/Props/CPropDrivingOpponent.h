// A rival car of a driving level: it drives along its travel spline, led by the spline manager's point,
// at a speed the script sets or that keeps it near the player. It waits still until the race starts.
#pragma once
#include "CPropCharacter.h"
#include "qexp_DrivingOpponent.h"

class CSplineManager;

enum EVelocityMode {
  EVELOCITYMODE_LEAD = 0,        // slows when far from the player, speeds up as the player closes in
  EVELOCITYMODE_FIXED = 1,       // the speed stays as set
  EVELOCITYMODE_ACCELERATE = 2,  // towards a target speed at a set acceleration
};

class CPropDrivingOpponent : public CPropCharacter {
 public:
  /// First pass: the entity settings; last pass: onto the start of its spline, the collision groups,
  /// the waiting animation and the character body.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// Writes the opponent's record (after the graphic status, before the character's).
  int UserFunction1(void* i_pParms) override;
  /// Reads it back; the body is held until the level has loaded.
  int UserFunction2(void* i_pParms) override;
  void PostUpdate() override;
  EPropBaseType GetType() override { return EPROPBASE_DRIVING_ENEMY; }

  void StartOpponent();
  /// The LEAD speed from the along-track distance to the player (the direction given in x, z).
  void ScaleVelocityFromPerpDistance(float* dir);
  /// Puts the opponent onto another spline, at its start.
  void SetTravelSpline(CSplineManager* i_pxSpline);

  int m_boStarted = 0;
  float m_fVelocity = 0.0f;  // per sixtieth of a second
  float m_fTargetVelocity = 0.0f;
  float m_fAcceleration = 0.0f;  // per second
  float m_fDistanceFromPlayer = 0.0f;
  float m_fDesiredRange = 0.0f;
  float m_fMinimumVelocity = 0.0f;
  float m_fMaximumVelocity = 0.0f;
  int m_boReengageGravity = 1;
  EVelocityMode m_eVelocityMode = EVELOCITYMODE_FIXED;
  CSplineManager* m_pxSplineManager = nullptr;
};

CFWorldNode* NodeFactory_CPropDrivingOpponent();
