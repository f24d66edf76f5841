// The attract movie: played full screen while the front end stands idle, inside the mode's push so
// that the frame loop waits for it. Any button stops it; then the front end's controller is
// debounced, the owner is called back and the mode takes itself off the stack.
#pragma once
#include "bDisplay/movie.h"
#include "feCore/CFMode.h"

class CFController;

#define GAME_NOOF_ATTRACT_VIDEOS 1
/// The attract movies, played in order, relative to the home directory.
extern const char* const g_aszAttractVideoName[GAME_NOOF_ATTRACT_VIDEOS];
/// The length of the movie path built from the home directory.
#define ATTRACT_VIDEO_PATH_LENGTH 1024

class CGameMode_Attract : public CFMode {
 public:
  /// The controller (may be null) is debounced when the movie is over.
  explicit CGameMode_Attract(CFController* controller);
  ~CGameMode_Attract() override;
  /// Plays the movies, debounces the controller, calls the callback and asks to be extracted.
  void Pushed(void* context) override;
  void PostPop(void* context) override;
  /// The quit test: 0 (stop) at the first GameCube input held on pad 0, else 1 (go on).
  static int VideoCallback(EBVideoReasonCode reason, int frame, void* data, void* context);

  void (*m_pfnCallback)(void* context);
  void* m_pxContext;
  CFController* m_pxController;
};
