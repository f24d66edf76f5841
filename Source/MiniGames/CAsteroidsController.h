// The asteroids mini-game: a data table whose rows schedule asteroids, bombs and bonus craft flying
// towards a shielded station in four lanes. It owns four pooled models of each of the nine item
// types, moves the items in a flat frame (y: distance to the station, z: the lane) turned by the play
// plane's tilt, keeps the station's health and the score, and ends the game when the shield fails,
// when the time is survived or when the last scheduled item is gone.
#pragma once
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexpEntityClassTypes.h"

class CAsteroidsTurret;
class CGameMode_MiniGame;
struct TFRoomViewInfo;
class CECAsteroidsController;
class CECAsteroidItemData;
class CFActionListEntry;
class CFWorldNodeTextureOverlay;
class CFxAsteroidsShield;

#define ASTEROIDS_NOOF_TYPES 9
#define ASTEROIDS_ITEMS_PER_TYPE 4

/// One flying item.
struct TITEM {
  TBVector vFlatPosition;
  TBVector vFlatVelocity;
  TBVector vWorldPosition;
  CFWorldNode* pxItem;
  void* pxItemButtonDecal;
  TITEM* pxNextVisible;
  TBQuaternion qAngularVelocity;  // axis x, y, z and spin speed (radians per second) in w
  float fAccuracy;
  EPSEAsteroidType eType;
  short wHitPoints;
  unsigned char boUsed, boDestroyed, boBonusItem, ucZPoints;
  float fScale;
};

class CAsteroidsController : public TGameNode<CFWorldNodeDataTable>, public CFResourceClient {
 public:
  CAsteroidsController();
  ~CAsteroidsController() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int passNumber) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void Update() override;
  /// Draws nothing.
  void Render_Foreground(TFRoomViewInfo*) {}
  /// Fills the pools from the item-data table; 0 when the client's own load fails.
  int Load(_TBPackageIndex* pakIndex) override;
  /// Deletes the pools' copies.
  void Unload() override;

  CECAsteroidItemData* GetItemDataForItemType(EPSEAsteroidType eType) const;
  CFWorldNode* GetItemForItemType(EPSEAsteroidType eType) const;
  CFWorldNode* ReplicateItemForItemType(EPSEAsteroidType eType);
  /// The first free pool entry of the type; null when all four fly, or for a type outside 0..8.
  TITEM* GetFreeItemOfType(EPSEAsteroidType eType);
  static EPSEAsteroidType GetRegularAsteroidTypeFromNumber(unsigned char n);
  static int GetFrameNumberFromAsteroidType(EPSEAsteroidType eType);
  void UpdateTimer();
  void StartExplosion(const float* i_vPos, int i_boBig);
  void SpawnItem(TITEM* pxItemToSpawn, unsigned char ucSpawnPosition);

  CECAsteroidsController* Info() const;

  TITEM m_axItems[ASTEROIDS_NOOF_TYPES][ASTEROIDS_ITEMS_PER_TYPE];
  TITEM* m_pxVisibleItemList;
  CGameMode_MiniGame* m_pxWorld;
  CAsteroidsTurret* m_pxTurret;
  CFWorldNodeDataTable* m_pxItemInfo;
  TBQuaternion m_qPlaneTilt;
  CFWorldNodeTextureOverlay* m_pxShieldBar;
  int m_nCurrentRow;
  float m_fTimeProgressed;
  float m_fPlaneAngle;
  float m_fPlaneOffset;
  float m_fAsteroidSpeed;
  float m_fInitialDistance;
  float m_fBombExplosionRadiusSquared;
  float m_fAsteroidDecalOffset;
  float m_fAsteroidHitRadius;
  float m_fShieldOverlayOriginalWidth;
  float m_fLastAsteroidEndDelayTimer;
  unsigned int m_uAccumulatedZPoints;
  unsigned int m_uScoredUFOs;
  unsigned int m_uScoredSatellites;
  unsigned int m_uScoredRockets;
  int m_boLastAsteroidSpawned;
  int m_boWon;
  CFxAsteroidsShield* m_pxShield;
  CFActionListEntry* m_pxCurrentActionList;
  union {
    unsigned int allFlags;
    struct {
      unsigned int : 30;
      unsigned int boShieldHit : 1;
      unsigned int boAsteroidDestroyed : 1;  // the most significant flag
    };
  } m_pxInfoFlags;

  static float ms_fStationHealth;
  static float ms_fMaxStationHealth;
  static float ms_fTimeRemaining;
  static float ms_fGameDuration;

 private:
  void EndWithResult(int won);
  void ReleaseRows();
  void ExplodeBombs();
  void SplitCracks();
  void MoveItems(float f);
  void RemoveDestroyedItems();
  void StartActionList(CFActionListEntry* list);
  /// A schedule row's type outside 0..8, or a type without a model, logged once per type.
  int m_boBadTypeLogged[ASTEROIDS_NOOF_TYPES + 1];
  int m_boRegistered;
};
