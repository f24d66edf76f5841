// A projectile: a pooled clone of a kind's template that flies by its body's velocity, can home on a
// node and weave or spiral, reports a hit to whatever it touches (never its owner), and goes back to
// its pool when it hits, runs out of time or is told to go. A player's melee hit sends an enemy shot
// back at its owner as a player shot.
#pragma once
#include "Game/Util_CList.h"
#include "Props/CPropGameObject.h"
#include "bCollision/body.h"
#include "qexp_Projectile.h"

class CFWorldNodeEffect;
class CFSoundResource;
struct _TBSimulation;
struct _TBBody;
struct _TBSimulationCollision;

/// How a projectile homes.
enum EPSEProjectileTarget : int {
  EPSEPROJECTILE_TARGET_NONE = 0,
  EPSEPROJECTILE_TARGET_VERTICAL_LEFT = 1,
  EPSEPROJECTILE_TARGET_VERTICAL_MIDDLE = 2,
  EPSEPROJECTILE_TARGET_VERTICAL_RIGHT = 3,
  EPSEPROJECTILE_TARGET_HORIZONTAL_TOP = 4,
  EPSEPROJECTILE_TARGET_HORIZONTAL_MIDDLE = 5,
  EPSEPROJECTILE_TARGET_HORIZONTAL_BOTTOM = 6,
  EPSEPROJECTILE_TARGET_TARGET = 7,
  EPSEPROJECTILE_TARGET_UP_AND_AWAY = 8,
};

// The upper halves of a projectile's collision groups and excluded groups.
#define PROJECTILE_PLAYER_GROUPS 0x00200000u
#define PROJECTILE_PLAYER_EXCLUDED 0x08E80000u
#define PROJECTILE_BODY_COL_GROUPS 0x00400000u
#define PROJECTILE_BODY_COL_EXCLUDED 0xFFF70000u
#define PROJECTILE_ENEMY_GROUPS 0x00400000u
#define PROJECTILE_ENEMY_EXCLUDED 0x09E40000u

class CPropProjectile : public CPropGameObject, public Util_CListEntry {
 public:
  CPropProjectile();
  ~CPropProjectile() override;

  /// The first pass registers a template (a node that is not a copy) with the level's manager.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// A player's melee hit on an owned enemy shot sends it back at its owner; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override { return EPROPBASE_PROJECTILE; }

  /// One frame of flight; the projectile to update next (itself, or its former successor when it was
  /// destroyed, null at the end of its list).
  virtual CPropProjectile* UpdateProjectile();

  /// Places and launches it from i_vPos along i_qOrient.
  void SetProjectileMotion(const float* i_vPos, const float* i_qOrient);
  /// Turns it towards a point at its full speed.
  void FireAtPosition(const float* i_vPos);
  /// Scales its next transform by i_fSize and, above 0, sets its collision sphere's radius.
  void SetProjectileSphereSize(float i_fSize, float i_fColRadius);
  /// The body's collision callback: the hit reported, the owner never hit.
  static int CollisionCallback(_TBSimulation* sim, _TBBody* body1, _TBBody* body2, _TBSimulationCollision* collision,
                               int count);
  /// Told when an actor's hand lets it go up and away (the roof-top boss's kind tracks its flight from here).
  virtual void Launched() {}
  /// The collision callback the manager installs on the bodies of this kind's copies.
  virtual TBBodyCollisionCallback BodyCollisionCallback() const { return CollisionCallback; }

  /// The projectile settings of its class, or null.
  const _TFEProjectilePSD* ProjectileInfo() const;
  /// Whether it is in the simulation (a projectile out of it is idle or riding with collision off).
  int InSimulation() const { return !simObjectFlags.excludeFromSimulation; }
  /// The new collision groups of a player or non-player shot of its kind.
  void SetCollisionGroups(int i_bPlayerProjectile);
  /// The point its homing mode steers for: the target node's position, or a point of the flying
  /// player's path; 0 when the mode has none (or its node or player is missing).
  int HomingPoint(float* o_vPoint) const;
  /// The velocity per sixtieth (in the moving transform), or null without one.
  float* Velocity();
  /// The body takes the velocity (x 60, world space).
  void PushVelocity();

  float m_fTimeRunningSeconds;
  int m_nLocalType;
  float m_fDamage;
  int m_bDestroy;
  EPSEProjectileTarget m_eTarget;
  CFWorldNode* m_pxTarget;
  CFWorldNode* m_pxOwner;
  CFWorldNodeEffect* m_pxImpactEffect;
  CFWorldNodeEffect* m_pxBigImpactEffect;
  CFWorldNodeEffect* m_pxLaunchEffect;
  CFSoundResource* m_pxMovementSound;
  float m_vAngVel[4];
  float m_vOrigVel[4];
  float m_fWeaveFrequency;
  float m_fWeaveAmplitude;
  float m_fWeaveAmplitudeOrig;
};
