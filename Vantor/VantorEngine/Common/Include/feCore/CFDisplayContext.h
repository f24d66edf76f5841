// A mode's display context: fog colour and distances, the flip (clear) colour with its alpha, and the
// viewport, each set at once or moved to a new value over a time (sixtieths of a second) along a
// change curve. Colours are on the engine's 0 to 127 scale. The mode stack applies a mode's context
// when the mode's render begins (fSetupDisplay), and the frame's flip clears to the flip colour in use
// of the first visible mode's context, or of feGlobalDisplayContext.
#pragma once
#include "feCore/CFFactoryClass.h"
#include "feCore/fChangeFactor.h"

/// The bits of TFDisplayContextFlags, numbered from the most significant.
enum EFDisplayContext {
  EFDISPLAYCONTEXTFLAG_FOG = 0,
  EFDISPLAYCONTEXTFLAG_FLIP = 1,
  EFDISPLAYCONTEXTFLAG_CLEARZ = 2,
  EFDISPLAYCONTEXTFLAG_VIEWPORT = 3,
  EFDISPLAYCONTEXTFLAG_CLEARALPHAISTRANSPARENCY = 4,
};

/// Display context flag masks.
#define FDISPLAYCONTEXTFLAG_FOG 0x80000000u       // apply fog
#define FDISPLAYCONTEXTFLAG_FLIP 0x40000000u      // clear the screen to the flip colour
#define FDISPLAYCONTEXTFLAG_CLEARZ 0x20000000u    // clear the depth buffer
#define FDISPLAYCONTEXTFLAG_VIEWPORT 0x10000000u  // set the viewport
#define FDISPLAYCONTEXTFLAG_CLEARALPHAISTRANSPARENCY 0x08000000u  // the flip alpha is a transparency

union TFDisplayContextFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int clearAlphaIsTransparency : 1;
    unsigned int viewport : 1;
    unsigned int clearZ : 1;
    unsigned int flip : 1;
    unsigned int fog : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFDisplayContextFlags) == 4, "a flag word is 32 bits");

class CFDisplayContext : public CFFactoryClass {
 public:
  /// Fog 10 to 10000 in grey (127, 127, 127), flip colour (0, 0, 0, 127), the full screen, no change
  /// running, no flags; the values in use are filled by one update.
  explicit CFDisplayContext(const char* classNameIn);
  /// The same, for callers that still pass a flag word first (it is not used).
  CFDisplayContext(unsigned int flags, const char* classNameIn);
  /// Clears feCurrentDisplayContext when it is this context.
  ~CFDisplayContext() override;

  // --- Starting a change: NONE does nothing; INSTANT or a time of 0 or less sets at once ---
  void SetFlipColour(int r, int g, int b, int a, EFChangeType changeType, float changeTime60ths);
  void SetFogColour(int r, int g, int b, EFChangeType changeType, float changeTime60ths);
  void SetFogDistance(float nearDist, float farDist, EFChangeType changeType, float changeTime60ths);
  /// A negative width or height means the full screen width or height, followed at every update.
  void SetViewport(int x, int y, int w, int h, EFChangeType changeType, float changeTime60ths);

  /// Advances the four changes by timeStep sixtieths and refreshes the values in use.
  virtual void fUpdate(float timeStep);
  /// Applies the context to the display back-end: viewport, fog, depth clear, flip-colour clear (or a
  /// see-through quad when the flip alpha is a transparency); makes it feCurrentDisplayContext.
  void fSetupDisplay();

  float fogNearDistDesired, fogFarDistDesired;
  float fogNearDistInitial, fogFarDistInitial;
  float fogDistChangeTime60ths, fogDistTimeElapsed60ths;
  EFChangeType fogDistChangeType;
  float rfFog, gfFog, bfFog;
  int rFogDesired, gFogDesired, bFogDesired;
  int rFogInitial, gFogInitial, bFogInitial;
  float fogColourChangeTime60ths, fogColourTimeElapsed60ths;
  EFChangeType fogColourChangeType;
  float rfFlip, gfFlip, bfFlip, afFlip;
  int rFlipDesired, gFlipDesired, bFlipDesired, aFlipDesired;
  int rFlipInitial, gFlipInitial, bFlipInitial, aFlipInitial;
  float flipChangeTime60ths, flipTimeElapsed60ths;
  EFChangeType flipChangeType;
  float viewportXf, viewportYf, viewportWf, viewportHf;
  int viewportXDesired, viewportYDesired, viewportWDesired, viewportHDesired;
  int viewportXInitial, viewportYInitial, viewportWInitial, viewportHInitial;
  float viewportChangeTime60ths, viewportTimeElapsed60ths;
  EFChangeType viewportChangeType;
  int rFlip, gFlip, bFlip, aFlip;
  int rFog, gFog, bFog;
  float fogNearDist, fogFarDist;
  int viewportX, viewportY, viewportW, viewportH;
  TFDisplayContextFlags flags;
};

/// The engine's own display context, updated once a frame by CFSystem::SingleFrameUpdate.
extern CFDisplayContext* feGlobalDisplayContext;
/// The context applied last by fSetupDisplay, or NULL.
extern CFDisplayContext* feCurrentDisplayContext;
