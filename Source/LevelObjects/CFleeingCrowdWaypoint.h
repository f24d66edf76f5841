// A fleeing-crowd waypoint: a point crowds move between, and the home of one crowd of up to 255
// characters that move together as the crowd's average position (each character adds only a fixed
// placement and a bob). The crowd idles, now and then wanders to a neighbouring waypoint, and flees
// along waypoints from scare points until it hides, finishes at an end point, or has nowhere left to go.
// Its characters exist while the waypoint's sector is loaded.
#pragma once
#include "CFleeingCrowdManager.h"
#include "feCore/CFResourceClient.h"
#include "qexp_FleeingCrowdWaypoint.h"

struct TCROWDINFO {
  float vAverageCrowdPosition[4];
  TCROWDSTATE** apxCharacterState;
  float fRunningTime;
  unsigned int un32NoofCharacters;
  EPSEFleeingCrowdState eCrowdState;
  int boCrowdFinished;
  int boLoaded;
};

class CFleeingCrowdWaypoint : public CFWorldNodeRefPoint, public CFResourceClient {
 public:
  CFleeingCrowdWaypoint();
  ~CFleeingCrowdWaypoint() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nPass) override;
  void RegisterResourceClients(CFMode_World* i_pxWorld, unsigned int i_uGlobalPackageCRC,
                               unsigned int i_uLocalPackageCRC) override;
  void UnregisterResourceClients() override;
  /// The crowd's state, its movement and its characters' bob.
  void Update() override;
  /// The crowd's characters are queued for drawing.
  void PostUpdate() override;
  /// With the sector: listed with the manager (when active) and the characters placed.
  int Load(_TBPackageIndex* i_pxPakIndex) override;
  void Unload() override;

  int IsEndPoint() const;
  int IsHidePoint() const;
  /// Switches the waypoint on or off as a destination (listed with the manager while loaded).
  void Activate(int i_boActive);
  /// Releases the crowd's characters.
  void RemoveCharacterData();
  /// The crowd's characters are placed from the shared random sequence (a block each).
  void CreateCharacterData();

  TWAYPOINT* m_pxWaypointData;
  TCROWDINFO* m_pxCrowdInfo;
  CFleeingCrowdWaypoint* m_pxLastWaypoint;
  int m_boActive;

 private:
  const _TFEFleeingCrowdWaypointPSD* Settings() const;
  static CFleeingCrowdManager* Manager();
  void SetCrowdPolls(int on);
  void FinishCrowd();
  void MoveCrowd(float i_fScareDistance);
  int m_boRegistered;
};
