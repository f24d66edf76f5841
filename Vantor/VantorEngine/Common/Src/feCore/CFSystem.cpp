// The system object: display settings, frame timing and the 50/60 Hz switch.
#include "feCore/CFSystem.h"

#include <string.h>
#include <strings.h>

#include "bDisplay/display.h"
#include "bDisplay/font.h"
#include "bInput/input.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFHandlers.h"
#include "feCore/CFModeStack.h"

// Holds the display settings, measures and limits the frame time, and drives the updates of one
// frame. fInitialise reads the settings that fStartup then opens the display with, so it has to
// run first. fUpdate turns the time since its previous call into the static deltas, which
// SingleFrameUpdate passes to the input devices and the display context. A new nextPalMode takes
// effect at the end of SingleFrameUpdate, where the display is closed and reopened.
CFSystem* feSystem = nullptr;

float CFSystem::deltaTSeconds = 1.0f / 60.0f;
// The 60ths values are seconds times 60, so a frame of 1/30 second counts as 2.
float CFSystem::deltaT60ths = 1.0f;
float CFSystem::timeRunningSeconds = 0.0f;
float CFSystem::timeRunning60ths = 0.0f;
float CFSystem::deltaTDebugSeconds = 1.0f / 60.0f;
float CFSystem::deltaTDebug60ths = 1.0f;

CFSystem::CFSystem()
    : vwtListData(nullptr),
      vwtListLength(0),
      frameStart(0),
      frameEnd(0),
      framePreFlip(0),
      minimumFPS(25.0f),
      targetFPS{50.0f},
      noofTargetFPS(1),
      enableFrameLimit(1),
      timeOut(0),
      timeStretch(1.0f),
      enableTimeStretch(0),
      enableTimeStep(0),
      xRes(640),
      yRes(512),
      bpp(32),
      zDepth(32),
      displayFlags(0),
      displayEffects(0),
      palMode(1),
      nextPalMode(1),
      halfXRes(320.0f),
      halfYRes(256.0f),
      applicationName("VantorEngine"),
      quit(0),
      screenshotType(0),
      screenshotID(0),
      screenshotNoDebug(1),
      cleanScreenshot(0),
      takingScreenshot(0),
      screenshotDelay(0),
      currentScreenshot(0),
      screenshotTile(1),
      debugCommsScreenshot(0),
      recordingMovie(0),
      movieLength(0),
      fCompensation(1.0f),
      languages(0xC1F) {
  // These are statics, so constructing another system object also sets the running time back to
  // zero.
  deltaTSeconds = 1.0f / 60.0f;
  deltaT60ths = 1.0f;
  timeRunningSeconds = 0.0f;
  timeRunning60ths = 0.0f;
  deltaTDebugSeconds = 1.0f / 60.0f;
  deltaTDebug60ths = 1.0f;
}

CFSystem::~CFSystem() {}

void CFSystem::fInitialise() {
  targetFPS[0] = (float)feGetVarInt("fps", "f", 50);
  noofTargetFPS = 1;
  minimumFPS = (float)feGetVarInt("minfps", "m", 25);
  xRes = feGetVarInt("xres", "x", 640);
  yRes = feGetVarInt("yres", "y", 512);
  bpp = feGetVarInt("bpp", "b", 32);
  zDepth = feGetVarInt("zdepth", "z", 32);
  displayFlags = (u32)feGetVarInt("dispflags", "df", 0);
  BMAX_PRINT_CHARS = feGetVarInt("fontbuffersize", "fntbs", 1024);
  if (feGetVarInt("pspclipping", "pspclip", 0)) displayFlags |= 0x400000;
  vwtListData = nullptr;
  vwtListLength = 0;
  timeOut = feGetVarInt("timeout", "to", 0);
  halfXRes = xRes * 0.5f;
  halfYRes = yRes * 0.5f;
  if (feGetVarInt("refraster", "ref", 0)) displayFlags |= 0x10000000;
  palMode = feGetVarInt("palmode", "pal", 1);
  // Bit 4 stands for a set palMode and bit 2 for a cleared one; fTogglePALMode swaps the same two
  // bits.
  displayFlags |= palMode ? 4 : 2;
  // Equal values mean that no switch is pending, so the first frame does not reopen the display.
  nextPalMode = palMode;
  languages = (u32)feGetVarInt("langs", "langs", 0xC1F);
  const char* lang = feGetVarString("language", "lang", "us");
  // Stays -1 when no language code matches, and the system language is used then. The comparison
  // ignores case.
  int chosen = -1;
  for (int i = 0; i < BLANGUAGEID_NOOF; ++i) {
    if (!strcasecmp(lang, bLanguageCode[i])) {
      chosen = i;
      break;
    }
  }
  bkSetLanguage(chosen >= 0 ? (EBLanguageID)chosen : bkGetSystemLanguage());
  // Both marks start at the present time, so the first fUpdate measures from here and not from
  // zero.
  frameStart = frameEnd = bkTimerRead();
  fCompensation = 1.0f;
}

int CFSystem::fStartup() {
  if (!bdOpenDisplay(xRes, yRes, bpp, zDepth, displayFlags)) return 0;
  // The members take over what the open display reports; SingleFrameUpdate sizes the viewport from
  // them.
  bdGetDisplayInfo(&xRes, &yRes, &bpp, &zDepth);
  return 1;
}

void CFSystem::fShutdown() { bdCloseDisplay(); }

void CFSystem::fFree() {
  if (vwtListData) {
    bkHeapFree(vwtListData);
    vwtListData = nullptr;
  }
  sharedVerts2D.Destroy();
  sharedVerts3D.Destroy();
}

void CFSystem::SingleFrameUpdate() {
  // Input gets the unstretched delta, so timeStretch does not slow it down, whereas the display
  // context below gets the stretched one.
  int deviceStatus = biReadDevices(deltaTDebugSeconds);
  feGlobalDisplayContext->fUpdate(deltaT60ths);
  feModeStack->Poll(deviceStatus);
  bdSetViewport(0, 0, xRes, yRes);
  // Package fix-ups, streams and sound never allocate from the active pool.
  _TBHeapPool* pool = bHeap.currPool;
  // The pool is remembered so that the same one is made active again afterwards; without an active
  // pool both steps are skipped.
  if (pool) bkHeapDeactivatePool(pool, 0);
  fePackageHandler->fUpdate();
  feStreamHandler->fUpdate();
  bsUpdate();
  if (pool) bkHeapActivatePool(pool);
  if (nextPalMode != palMode) fTogglePALMode();
}

void CFSystem::fUpdate() {
  sharedVerts2D.Flip();
  sharedVerts3D.Flip();
  // The old end becomes the new start, so no time between two calls is lost, the limiter's wait
  // included.
  frameStart = frameEnd;
  frameEnd = bkTimerRead();
  float measured = bkTimerToFPS(bkTimerDelta(frameStart, frameEnd));
  // The first target below the measured rate wins, so the list must run from high to low. With 60
  // and 30, a measured 45 gives 30; a measured 20 is above neither and keeps the last entry, which
  // causes no wait. noofTargetFPS must be at least 1.
  float target = targetFPS[noofTargetFPS - 1];
  for (int i = 0; i < noofTargetFPS; ++i) {
    if (measured > targetFPS[i]) {
      target = targetFPS[i];
      break;
    }
  }
  if (enableFrameLimit) {
    // Waiting lengthens the frame and so lowers the rate: at a target of 50, a frame of 10 ms
    // measures 100 and is held until about 20 ms have passed.
    while (measured > target) {
      bkSleep(0, 1);
      frameEnd = bkTimerRead();
      measured = bkTimerToFPS(bkTimerDelta(frameStart, frameEnd));
    }
  }
  float rate = measured;
  // A fixed step ignores the measurement. Otherwise minimumFPS caps the step: at 25 a frame of 200
  // ms still advances by 0.04 seconds before stretching, so the running time falls behind the
  // clock.
  if (enableTimeStep)
    rate = targetFPS[0];
  else if (rate < minimumFPS)
    rate = minimumFPS;
  deltaTSeconds = 1.0f / rate;
  deltaTDebugSeconds = 1.0f / rate;
  // A stretch of 0.5 halves the step, but 0 counts as no stretch and does not stop time.
  if (enableTimeStretch && timeStretch != 0.0f) deltaTSeconds *= timeStretch;
  deltaT60ths = deltaTSeconds * 60.0f;
  timeRunning60ths += deltaT60ths;
  timeRunningSeconds += deltaTSeconds;
  deltaTDebug60ths = deltaTDebugSeconds * 60.0f;
  // The limit is compared with stretched running time, not clock time; a timeOut of 0 turns it
  // off.
  if (timeOut > 0 && timeRunningSeconds > (float)timeOut) quit = 1;
  if (fPlatformQuitRequested()) quit = 1;
}

void CFSystem::fTogglePALMode() {
  if (nextPalMode == palMode) return;
  bdFlip(0, 0, 0, 127, 1);
  bdFlip(0, 0, 0, 127, 1);
  bdCloseDisplay();
  // The mode and its flag bits must change before the reopening below, which passes displayFlags
  // on.
  palMode = nextPalMode;
  if (palMode)
    displayFlags = (displayFlags & ~2u) | 4u;
  else
    displayFlags = (displayFlags & ~4u) | 2u;
  if (bdOpenDisplay(xRes, yRes, bpp, zDepth, displayFlags)) bdGetDisplayInfo(&xRes, &yRes, &bpp, &zDepth);
}
