// The variable overlay set: the base of every HUD widget. An overlay set bound to one game variable,
// it reads the variable every frame, homes a displayed value towards it, tells the widget through
// ValueChanged when the displayed value moved, lights an optional highlight texture, and asks the
// overlay manager to bring it on screen when its value changes. Its display state (on, off, sliding,
// fading) lives in its record in the overlay manager, which registers it at fix-up pass 1.
#pragma once
#include "qexp_VariableOverlaySet.h"
#include "Game/CHomerInertia.h"
#include "Game/CVariablePointer.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"

class COverlayManager;
class CFWorldNodeTextureOverlay;
class CFWorldNodeStringOverlay;

/// The display states of a set (its record in the overlay manager keeps it).
enum EOverlayState {
  EOVERLAYSTATE_ONSCREEN = 0,
  EOVERLAYSTATE_OFFSCREEN = 1,
  EOVERLAYSTATE_MOVINGON = 2,
  EOVERLAYSTATE_MOVINGOFF = 3,
  EOVERLAYSTATE_FADINGON = 4,
  EOVERLAYSTATE_FADINGOFF = 5,
  EOVERLAYSTATE_NOOF = 6,
};

class COverlayVariableSet : public CFWorldNodeOverlaySet {
 public:
  COverlayVariableSet();
  ~COverlayVariableSet() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void Update() override;

  /// Re-resolves the binding and snaps the displayed value to the variable.
  virtual void Refresh();
  /// Advances the displayed value by a time step in sixtieths of a second.
  virtual void UpdateDisplayValue(float i_fDeltaT);
  /// Told by the manager when it shows (1) or hides (0) the set.
  virtual void VisibilityStateChanged(int i_boVisible);
  /// The displayed value has changed; widgets redraw.
  virtual void ValueChanged();
  /// Whether the widget counts as active (the WHEN_ACTIVE highlight).
  virtual int IsActive();

  /// The displayed value as a float, and as the raw word of a BITFIELD or CRC set.
  float DisplayValue() const { return m_xDisplayValue.m_value; }
  unsigned int DisplayWord() const;
  /// The bound variable (NONE without an entity class or for a number that is no game variable).
  EPSEGameVariable Variable() const {
    const int v = m_pxEntityInfo ? m_pxEntityInfo->variableType : 0;
    return v >= 0 && v < EPSEGAME_VARIABLE_NOOF_ENTRIES ? (EPSEGameVariable)v : EPSEGAME_VARIABLE_NONE;
  }
  /// The range fraction of a value: |value - min| / |max - min| (by the shortest angles for an angular
  /// set); false for a range of width 0.
  bool RangeFraction(float value, float* o_fFraction) const;
  /// The on/off state of a switch or texture widget: bit bitCheck (0 the most significant) of the word
  /// with bitfieldSwitch, else the value truncated, non-zero meaning on.
  int OnOffState() const;

  CVariablePointer m_xVarPointer;
  CECVariableOverlaySet* m_pxEntityInfo;
  COverlayManager* m_pxOverlayManager;
  CHomerInertia m_xDisplayValue;  // value, aim, factor, maximum speed; the value is a raw word for
                                  // BITFIELD and CRC sets
  CFWorldNodeTextureOverlay* m_pxHighlight;
  CFWorldNodeStringOverlay* m_pxInfoString;
  float m_fHighlightTimer;
  float m_fHighlightAlphaTimer;
  float m_fHighlightAlpha;
  int m_boHighlightActive;
  int m_boHighlightDisabled;
  int m_boDisplayValueCRC;
  int m_boForceHide;

 protected:
  /// The resident-data mode's overlay manager, or null.
  static COverlayManager* ResidentOverlayManager();
  /// Whether the value word is a raw word (BITFIELD variable or CRC set).
  bool HoldsRawWord() const;
  void SetDisplayWord(unsigned int word);
  /// Snaps value and aim to the variable (the raw word for BITFIELD and CRC sets).
  void SnapToVariable();
  void HomeDisplayValue(float i_fDeltaT);

 private:
  /// The highlight step of Update; false when it ends the update.
  bool UpdateHighlight(int valueChanged);
};

/// Plays a fire-and-forget sound of the current level (nothing without a level, its sound manager or
/// with a CRC of 0).
void OverlayPlaySound(unsigned int soundCRC);
