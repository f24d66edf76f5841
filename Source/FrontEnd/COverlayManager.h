// The overlay manager: the one place through which the HUD is shown and hidden. It keeps a record of
// every registered variable overlay set (its display state, home position, on-screen timer and state
// callback), starts the sets' slides and fades and completes them after the frame is drawn, runs
// their on-screen timers, hides and restores the whole HUD in nested pairs, holds the HUD objective
// table, and rescales overlay sets when the display aspect changes. The resident-data mode owns it.
#pragma once
#include "COverlayVariableSet.h"
#include "Game/Util_CList.h"

typedef void (*TOverlayStateChangedCallback)(EOverlayState, void*);

/// The record of one registered set.
class COverlayData : public Util_CListEntry {
 public:
  ~COverlayData() override {}
  COverlayVariableSet* pxOverlayData = nullptr;
  EOverlayState eOverlayState = EOVERLAYSTATE_ONSCREEN;
  float vOriginalPosition[4] = {0, 0, 0, 0};
  float fOnScreenTimer = 0.0f;
  TOverlayStateChangedCallback fnStateChangedCallback = nullptr;
  void* pxContext = nullptr;
};

enum EOverlayFindReason {
  EOVERLAYFINDREASON_DEFAULT = 0,  // any set of the variable
  EOVERLAYFINDREASON_SHOW = 1,     // a hidden set
  EOVERLAYFINDREASON_HIDE = 2,     // a visible set
  EOVERLAYFINDREASON_NOOF = 3,
};

/// One HUD objective group's entry.
struct THudObjective {
  COverlayVariableSet* pxOverlay;
  int boActive;
};

class COverlayManager {
 public:
  COverlayManager();
  virtual ~COverlayManager();
  void Update() {}
  /// Completes moves and fades and runs the on-screen timers.
  void PostUpdate();

  // --- Registration ---
  /// A set bound to no game variable (outside 0..80) is not registered (logged).
  void RegisterOverlay(COverlayVariableSet* pxOverlayData);
  void UnRegisterOverlay(COverlayVariableSet* pxOverlayData);
  COverlayData* FindOverlay(const COverlayVariableSet* pxOverlayData);
  void SetOverlayStateChangedCallback(COverlayVariableSet* pxOverlayData, TOverlayStateChangedCallback callback,
                                      void* context);

  // --- Lookup ---
  /// From the record after i_pxOverlayStartData (the first when null) to the end of the list.
  COverlayData* FindOverlayByGameType(EPSEGameVariable eOverlayType, EOverlayFindReason i_eReason,
                                      COverlayData* i_pxOverlayStartData = nullptr);
  int IsOverlayVisible(EPSEGameVariable eOverlayType);
  int DoesOverlayHaveExplicitControl(EPSEGameVariable eOverlayType);
  THudObjective* FindHudObjective(EPSEGameVariable i_eOverlayType);

  // --- Show and hide ---
  void ShowOverlay(EPSEGameVariable eOverlayType);
  void HideOverlay(EPSEGameVariable eOverlayType);
  /// A type above 80 means every variable.
  void ShowOverlayByType(EPSEGameVariable eOverlayType);
  void HideOverlayByType(EPSEGameVariable eOverlayType, int i_boInstantHide);
  void ShowAllNonExclusiveOverlays();
  void HideAllNonExclusiveOverlay(int i_boInstantHide);
  void HideHudComplete(int i_boInstantHide);
  void BackupVisibleHudItems();
  void RestoreHud(int i_boInstant);
  void RefreshHud() { m_nHudOnScreen_RefCount = 0; }

  // --- States ---
  void SetState(COverlayData* record, EOverlayState eState);
  void SetStateInstant(COverlayData* record, EOverlayState eState);
  static bool IsVisibleState(EOverlayState eState) {
    return eState == EOVERLAYSTATE_ONSCREEN || eState == EOVERLAYSTATE_MOVINGON || eState == EOVERLAYSTATE_FADINGON;
  }

  // --- Values ---
  void RefreshOverlay(EPSEGameVariable eOverlayType);
  void RefreshAllOverlays();
  void SetOverlayMinMax(EPSEGameVariable eOverlayType, float i_fMin, float i_fMax);

  // --- HUD objectives ---
  /// Groups outside 0..16 are ignored with a logged warning.
  void RegisterHUDObjective(int i_eGroup, COverlayVariableSet* i_pxOverlayNode, int i_boActive);
  void UnregisterHUDObjectives();
  void SetHUDObjectiveActive(int i_eGroup, int i_boActive);
  void ActivateHUDObjectiveOverlay(int i_eGroup);
  void DeactivateHUDObjectiveOverlay(int i_eGroup, int i_boInstant);

  // --- Aspect ---
  void SetAspectRatio(int i_nHorizontalAspect, int i_nVerticalAspect);

  // --- Time formatting ---
  static void ConvertSecondsToTime(unsigned short* i_pwszText, int i_nStringLength, int i_nTime,
                                   int boReformatForSeconds);
  static void ConvertSecondsToMinSeconds(int* o_nMins, int* o_nSeconds, float i_fTime);

  Util_CList m_axActiveOverlays;
  unsigned int m_unRegisteredOverlays;
  int m_nVerticalAspect, m_nHorizontalAspect;
  float m_fAspectRatio;
  int m_nHudOnScreen_RefCount;
  int m_aboOffScreenHudStates[EPSEGAME_VARIABLE_NOOF_ENTRIES];
  THudObjective m_xHudObjectives[EPSELEVEL_OBJECTIVE_GROUP_TYPE_NOOF_ENTRIES];

 private:
  /// The gate of SetState and SetStateInstant while the HUD is completely hidden; false ends the call.
  bool PassesCompleteHideGate(COverlayData* record, EOverlayState eState);
  /// The show or hide state of the set's appear method (NOOF for neither fade nor slide).
  static EOverlayState AppearState(const COverlayVariableSet* set, bool show);
  /// The automatic show (or hide) of every hidden (or visible) unlocked set of the variable.
  void ShowOrHideAutomatically(EPSEGameVariable eOverlayType, bool show);
  void ShowRecord(COverlayData* record);
  void HideRecord(COverlayData* record, int instant);
  /// The slide's off-screen position along its axis, and the fraction p of the way home.
  void SlideGeometry(const COverlayData* record, float* o_fOff, float* o_fHome, float* o_fNow, int* o_boAxisY) const;
  bool GroupInRange(int i_eGroup, const char* caller) const;
};
