// The projectile manager: the pools of projectiles of a level, one per kind whose template the world
// script places (at most ten kinds and 120 clones in all), each with a free and an active list; it
// hands projectiles out, updates the active ones every frame and takes them back.
#pragma once
#include "Game/Util_CList.h"

class CPropProjectile;
class CFWorldNode;
class CFWorldNodeAdvanced;
class CFWorldNodeRoom;

#define PROJECTILE_MAX_TYPES 10
#define PROJECTILE_MAX_PROJECTILES 120

class CProjectileManager {
 public:
  CProjectileManager();
  /// Unlinks every projectile from the lists (the sectors own the nodes).
  virtual ~CProjectileManager();
  /// Builds the pools of every registered template.
  virtual void PostScriptParse();
  virtual void PreShutdown(int) {}
  /// Updates every active projectile, kind by kind, oldest first.
  virtual void Update();

  /// Registers a template; an eleventh kind, or a second template of a kind, is ignored.
  void AddProjectileToPalette(CPropProjectile* i_pxProjectile);
  /// Launches a projectile of the kind from i_vPos along i_qOrient; null when none can be had.
  CPropProjectile* Create(int i_eProjectileType, CFWorldNodeRoom* i_pxRoom, const float* i_vPos, const float* i_qOrient,
                          int i_bAlwaysCreate, int i_bPlayerProjectile, int i_eTarget, CFWorldNode* pxOwner);
  /// A projectile that rides on a bone of an actor until it is launched; null when none can be had.
  CPropProjectile* CreateAndActorAttachProjectile(int i_eProjectileType, int i_boDisableCollision,
                                                  CFWorldNodeAdvanced* i_pxAttachNode, unsigned int i_nActorNodeCRC,
                                                  unsigned int i_bPlayerProjectile);
  /// Takes a projectile out of its pool (with i_bAlwaysCreate the oldest active one of a full pool).
  CPropProjectile* GetProjectile(int i_eProjectileType, int i_bAlwaysCreate);
  /// Back to its pool; a projectile already out of the simulation is left alone.
  void DestroyProjectile(CPropProjectile* i_pxProjectile);
  void DestroyAllProjectiles();

  int m_boDisableProjectileCreation;
  CPropProjectile* m_apxProjectilePalette[PROJECTILE_MAX_TYPES];
  CPropProjectile* m_apxProjectiles[PROJECTILE_MAX_PROJECTILES];
  int m_nProjectilesTypes;
  int m_anMaxProjectilesOfType[PROJECTILE_MAX_TYPES];
  Util_CList m_axActiveProjectiles[PROJECTILE_MAX_TYPES];
  Util_CList m_axFreeProjectiles[PROJECTILE_MAX_TYPES];

 private:
  int SlotOfType(int i_eProjectileType) const;
  int m_nProjectilesMade;
};
