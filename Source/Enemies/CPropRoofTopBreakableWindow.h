// A window of the roof-top level: a script breaks it (a breaking animation with a glass-shatter effect),
// then it stays broken.
#pragma once
#include "Props/CPropGameObject.h"

class CFWorldNodeEffect;

enum ERoofTopBreakableWindowState {
  EROOFTOPBREAKABLEWINDOWSTATE_NORMAL = 0,
  EROOFTOPBREAKABLEWINDOWSTATE_BREAKING = 1,
  EROOFTOPBREAKABLEWINDOWSTATE_BROKEN = 2,
  EROOFTOPBREAKABLEWINDOWSTATE_NOOF = 3,
};

class CPropRoofTopBreakableWindow : public CPropGameObject {
 public:
  CPropRoofTopBreakableWindow();
  ~CPropRoofTopBreakableWindow() override;

  /// Last pass: the world's "EFE_GlassShatter" effect, and the whole window's animation.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The game object's update; a breaking window is broken once its "destroy" animation has ended.
  void Update() override;
  /// The graphic status and the state.
  int UserFunction1(void* i_pParms) override;
  /// Reads that record (no animation is replayed); a record cut short or a state out of range is
  /// refused with a logged error.
  int UserFunction2(void* i_pParms) override;

  /// Only a whole window breaks: "destroy" plays and the shatter effect starts on it.
  void Break();
  /// Broken: the shatter effect off and detached, "destroyed" shown, out of the simulation.
  void FinishedBreakingState();

  ERoofTopBreakableWindowState m_eState;
  unsigned int m_anAnimCRCS[EROOFTOPBREAKABLEWINDOWSTATE_NOOF];
  CFWorldNodeEffect* m_pxGlassShatterEffect;
};
