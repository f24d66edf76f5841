// What the four narrated transition worlds share: the screen stays faded out with the loading text
// until the next level has fixed up and two seconds have passed, then the world's speech group is
// loaded and its narration pre-seeked (a stream that stops while seeking is ended and started
// again); once the narration can play the world fades in, the narration starts with the variant's
// picture animation, and when the narration is over and the next level is ready the continue
// prompt shows and the first button of the world's controller hands over. The music is paused
// for the transition and resumed on the hand-over.
#pragma once
#include "CGameMode_TransitionWorld.h"
#include "EntityClasses/SectorEntityClasses.h"

class CFWorldNodeController;

class CGameMode_NarratedTransWorld : public CGameMode_TransitionWorld {
 public:
  CGameMode_NarratedTransWorld(const char* world, const char* nextWorld, EPSETransitionType type, int fromFrontEnd);

  /// The fade in waits for the narration.
  void InitBeforeTransition() override;
  void SetupTransition() override;
  /// On gaining render visibility before input is polled: the controller is debounced and input
  /// polling switched on.
  void GainedVisibility(TFModeStackFocusFlags flags) override;
  void Input(int deviceStatus) override;
  void Update() override;
  int TransitionFinished() override { return m_uFlags.boCanUnload && m_boContinuePressed; }
  void DeactivateAndRunNextWorld() override;
  int ShowScreenFadeWaitText() override { return 1; }

  /// The narration's speech id.
  virtual unsigned int NarrationCRC() const = 0;

  CECTransitionSector* m_pxSettings;  // the sector's settings, as the variant's class takes them
  CFWorldNodeController* m_pxController;
  CFWorldNode* m_pxContinueString;
  CFWorldNode* m_pxLoadingIcon;
  int m_boSpeechLoading;
  int m_boSpeechCompleted;
  int m_boContinuePressed;
  int m_boCanStart;
  int m_boStartTransworld;
  int m_boSpeechGroupLoaded;
  int m_boCheckLoadingIconFade;
  float m_fStartTimer;

 protected:
  /// The first fix-up pass's common part: the settings, the controller, the continue string
  /// (hidden) and the sector's "loading icon".
  void TakeCommonNodes(CECTransitionSector* settings, CFWorldNode* controller, CFWorldNode* continueString);
  /// The variant's picture animation: started with the narration, advanced every frame after.
  virtual void StartAnimation() {}
  virtual void UpdateAnimation() {}
  /// While the animation runs the continue prompt waits.
  virtual int AnimationHoldsPrompt() const { return 0; }
  /// Without a controller or a continue string: whether to go on now (at once unless the variant
  /// waits).
  virtual int ContinueWithoutPrompt() { return 1; }
};
