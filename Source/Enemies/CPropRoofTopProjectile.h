// The roof-top level's thrown car and its shadow. The boss's throwing animation launches the car from
// its hand straight up; out of sight it is moved above a drop point of the roof-top manager's left-hand
// or right-hand group (the sides alternate), falls faster and faster while its shadow grows on the roof
// below, lands with a camera shake, hits what it touches and fades away.
#pragma once
#include "LevelObjects/CPropProjectile.h"
#include "bDisplay/primitive.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_RefPointRoofTopShadow.h"
#include "qexp_RoofTopManager.h"
#include "qexp_RooftopProjectile.h"

enum EPropRoofTopProjectileState : int {
  EPROPROOFTOPPROJECTILESTATE_NONE = 0,
  EPROPROOFTOPPROJECTILESTATE_THROWN = 1,
  EPROPROOFTOPPROJECTILESTATE_DROP = 2,
  EPROPROOFTOPPROJECTILESTATE_FADE = 3,
};

enum EPropRoofTopShadowState : int {
  EPROPROOFTOPSHADOWSTATE_NONE = 0,
  EPROPROOFTOPSHADOWSTATE_FADE_IN = 1,
  EPROPROOFTOPSHADOWSTATE_FADE_OUT = 2,
};

extern const float ROOFTOP_PROJECTILE_DROP_SPEED_MUL;
extern const float ROOFTOP_PROJECTILE_FADE_SPEED;
extern const float ROOFTOP_PROJECTILE_RADIUS_MUL;
/// The car is moved over its drop point once it has risen this far above its launch.
extern const float ROOFTOP_PROJECTILE_RISE;
/// The shadow looks for ground this far below the drop point.
extern const float ROOFTOP_SHADOW_GROUND_RANGE;

/// The growing, fading square drawn on the ground under a falling car.
class CPropRoofTopShadow : public CFWorldNodeRefPoint {
 public:
  CPropRoofTopShadow();
  ~CPropRoofTopShadow() override {}
  /// The base update, then the fade in (growing) or out.
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* i_pxView) override;

  /// Placed 10 units above the ground below the position and faded in from nothing; with no ground
  /// within reach the shadow stays hidden.
  void SetupShadow(const float* i_vPosition);
  /// Hidden and idle.
  void Clear();
  CECRefPointRoofTopShadow* ShadowInfo() const;
  /// The four corners of the square as drawn: positions, UVs, colour (127, 127, 127) and the alpha.
  void BuildVerts();

  float m_fAlpha;
  float m_fShadowAlpha;
  float m_fShadowScale;
  _TBPrimVertex m_xVerts[4];
  EPropRoofTopShadowState m_eShadowState;
};

class CPropRoofTopProjectile : public CPropProjectile {
 public:
  CPropRoofTopProjectile();
  ~CPropRoofTopProjectile() override;

  /// Last pass: the manager, and the shadow (the first car takes the manager's own, later ones a clone).
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// Hiding also hides the shadow and returns the car to rest.
  void ShowNode(int i_boShow) override;
  /// A thrown car takes no hit.
  int Hit(EPSEHitType, CPropBase*, float*, float*, float) override { return 0; }
  CPropProjectile* UpdateProjectile() override;
  /// Its launch height is taken on the next update.
  void Launched() override { m_boRecordHeight = 1; }

  /// The drop point of the next throw (the side alternating on the owner); 0 when there is none.
  int FindDestinationDropPoint(float* o_vPoint);
  /// The car touched a body: it lands, and the body is hit.
  static int CollisionCallback(_TBSimulation* sim, _TBBody* body1, _TBBody* body2, _TBSimulationCollision* collision,
                               int count);
  TBBodyCollisionCallback BodyCollisionCallback() const override { return CollisionCallback; }
  /// The throwing boss, when the owner is one.
  class CPropRoofTopNimbrel* OwnerBoss() const;

  int m_boRecordHeight;
  int m_boCollision;
  float m_fOriginalHeight;
  CECRoofTopManager* m_pxRoofTopManager;
  CPropRoofTopShadow* m_pxShadow;
  EPropRoofTopProjectileState m_eState;
};
