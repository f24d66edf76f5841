// The game's one full-screen fade to and from black: pushed first of all at boot and kept for the
// whole run, drawn above the other modes, blocking input below it while a fade runs. It can wait
// for the level's packages before fading in, fade the music with the picture, and call back when a
// fade completes.
#pragma once
#include "feCore/CFMode.h"

enum EFadeType {
  EFADETYPE_NONE = 0,
  EFADETYPE_FADEOUT,
  EFADETYPE_FADEIN,
  EFADETYPE_PACKAGEDELAYED_FADEIN,
};

enum EScreenFadeReason {
  ESCREENFADEREASON_COMPLETED = 0,
  ESCREENFADEREASON_PACKAGES_LOADED = 1,
};

typedef void (*TScreenFadeCallback)(EScreenFadeReason reason, void* context);

class CGameMode_ScreenFade : public CFMode {
 public:
  /// Polled for input, update, render and post-render; opaque for input while a fade runs; above
  /// everything (update priority -20, render 74) and always visible.
  CGameMode_ScreenFade();
  void Pushed(void* context) override;
  /// Starts a fade of the given length (0: at once). During a reset only fade-outs are taken. With
  /// fadeMusic a fade-out stops the music over the same time and the next fade-in restarts it.
  void StartFade(EFadeType type, float seconds, TScreenFadeCallback callback, void* context, int showWaitText,
                 int fadeMusic);
  void Update() override;
  /// Keeps input from the modes below while a fade runs, and draws the black quad.
  void Render() override;

  float m_fFade;       // 0 clear, 1 black
  float m_fFadeDelta;  // change per sixtieth of a second
  EFadeType m_eFadeType;
  int m_boShowWaitText;
  float m_fDelayedFadeDelta;
  float m_fPackageCheckDelay;  // seconds
  int m_boFadingMusic;
  unsigned int m_unStoppedTrackCRC;
  int m_boRenderLoadingText;
  TScreenFadeCallback m_pxCallback;
  void* m_pxContext;
};
