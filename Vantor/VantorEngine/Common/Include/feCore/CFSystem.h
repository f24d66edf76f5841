// The engine's system object: display settings, the frame timer, target frame rates, the shared
// vertex buffers, and the frame times that every timed behaviour reads.
#pragma once
#include "bKernel/bTypes.h"
#include "feCore/CFSharedVertexBuffer.h"

class CFSystem {
 public:
  CFSystem();
  ~CFSystem();

  void fInitialise();
  /// Opens the display; 1 on success.
  int fStartup();
  void fShutdown();
  void fFree();
  void SingleFrameUpdate();
  void fUpdate();
  void fTogglePALMode();

  u8* vwtListData;
  int vwtListLength;
  u64 frameStart;
  u64 frameEnd;
  u64 framePreFlip;
  float minimumFPS;
  float targetFPS[8];
  int noofTargetFPS;
  int enableFrameLimit;
  int timeOut;
  float timeStretch;
  int enableTimeStretch;
  int enableTimeStep;
  int xRes, yRes, bpp, zDepth;
  u32 displayFlags;
  u32 displayEffects;
  int palMode;
  int nextPalMode;
  float halfXRes, halfYRes;
  const char* applicationName;
  int quit;
  int screenshotType;
  u32 screenshotID;
  int screenshotNoDebug;
  char cleanScreenshot, takingScreenshot, screenshotDelay, currentScreenshot, screenshotTile, debugCommsScreenshot;
  u32 recordingMovie, movieLength;
  float fCompensation;
  u32 languages;
  CFSharedVertexBuffer sharedVerts2D;
  CFSharedVertexBuffer sharedVerts3D;

  static float deltaTSeconds;
  static float deltaT60ths;
  static float timeRunningSeconds;
  static float timeRunning60ths;
  static float deltaTDebugSeconds;
  static float deltaTDebug60ths;
};

extern CFSystem* feSystem;

/// The platform's request to end the run (a headless run's frame budget spent, the window closed, an
/// interrupt or termination signal on the host); 1 to quit.
int fPlatformQuitRequested();
/// The run could not start: the program still ends as it does after a run, with a status that says it
/// failed.
void fPlatformRunFailed();
/// Ends the program after a fatal error, with a status that says the run failed; never returns.
void fPlatformFatalExit() __attribute__((noreturn));

void fMain(void* context);
void fMainLoop();
void ProcessEnvCommands();
void ProcessModeEnvCommands();
void VerifySharedTypeSizes();
/// Shows the formatted message on a dark blue screen and never returns.
void fuFatalError(const char* format, ...) __attribute__((noreturn, format(printf, 1, 2)));
