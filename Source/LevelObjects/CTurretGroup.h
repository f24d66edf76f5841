// The turret group: a set of turrets run as one encounter. Once activated it waits, may play a random
// picker in which a light shaft hops from turret to turret and settles on the one that will fire,
// activates its chosen turrets with a set number of shots each, and then waits for them to finish and
// starts a new wave, or (replace mode) keeps a set number firing. When every turret is destroyed it
// runs its deactivate actions and is completed for good.
#pragma once
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_TurretGroup.h"

class CFxLightShaft;
class CPropTurret;

enum ETurretGroup_State {
  ETURRETGROUP_STATE_SETUPTURRETS = 0,
  ETURRETGROUP_STATE_IDLESTATE = 1,
  ETURRETGROUP_STATE_ACTIVATE_TURRETS = 2,
  ETURRETGROUP_STATE_RUNNING = 3,
  ETURRETGROUP_STATE_SHUTDOWN = 4,
  ETURRETGROUP_STATE_NOOF = 5,
};

/// The group's flags (the first the most significant bit).
union TTurretGroupFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 29;
    unsigned int boCompleted : 1;
    unsigned int boStartTurrets : 1;
    unsigned int boActive : 1;  // 0x80000000
  };
};
static_assert(sizeof(TTurretGroupFlags) == 4, "a flag word is 32 bits");

/// A turret chosen for the wave: its item index.
class CTurretData : public Util_CListEntry {
 public:
  explicit CTurretData(unsigned int index) : m_unTurretIndex(index) {}
  unsigned int m_unTurretIndex;
};

class CTurretGroup : public CFWorldNodeGroup {
 public:
  CTurretGroup();
  ~CTurretGroup() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void PostUpdate() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record cut short, with a state out of range or more entries than items;
  /// an index beyond the items is dropped, logged.
  int UserFunction2(void* i_pParms) override;

  void ActivateTurretGroup();
  void DeactivateTurretGroup();
  void ResetTurretGroup();

  void InitialiseTurrets();
  void ActivateTurrets();
  void CheckAndReplaceTurrets();
  int GroupFinished();
  int AllTurretsDestroyed();
  unsigned int GetNoofActiveTurrets();
  void InitialiseRandomPicker();
  int UpdateRandomPicker();
  void HighlightRandomTurret(int last);

  /// The item as a turret, or null.
  CPropTurret* Turret(int index) const;
  /// Whether the item is a turret that is not destroyed.
  int IsActive(int index) const;
  int IsListed(int index) const;

  Util_CList m_xTurretList;
  CFxLightShaft* m_pxHighlightEffect;
  CECTurretGroup* m_pxEntityInfo;
  unsigned int m_unNoofTurrets;
  unsigned int m_unTurretsActive;
  unsigned int m_unNoofPicks;
  int m_nFinalActiveTurret;
  int m_nLastHighlightedTurret;
  float m_fIdleTime;
  float m_fHighLightTime;
  ETurretGroup_State m_eTurretState;
  TTurretGroupFlags m_xTurretGroupFlags;

 private:
  /// Draws an item that qualifies (a fresh draw each try); -1 when none does, counted before drawing.
  template <class Fits>
  int DrawItem(Fits fits);
  void EmptyList();
  void ShaftOff();
  void MoveShaftTo(int index);
};

