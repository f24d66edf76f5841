// A mode's lighting context: its lights, in a list of those that are on and a list of those that are
// off, and its ambient colour, which can move to a new value over a time (sixtieths of a second).
// One context is current at a time (fCurrentLightingContext): making another current switches the
// previous one's lights off in the actor library and its own on.
#pragma once
#include "feCore/CFFactoryClass.h"
#include "feCore/CFLightsource.h"
#include "feCore/fChangeFactor.h"

class CFLightingContext : public CFFactoryClass {
 public:
  /// No lights, ambient (100, 100, 100), no change running, without focus.
  explicit CFLightingContext(const char* classNameIn);
  /// Gives up the focus when it has it, then releases every light.
  ~CFLightingContext() override;

  /// Adds a light (a new one when lightPtr is NULL) with the flags vFlags; it is switched on when
  /// vFlags has enabled and dontTurnOnNow is 0. Returns it, NULL when out of memory.
  CFLightsource* AddLight(CFLightsource* lightPtr, unsigned int vFlags, int dontTurnOnNow);
  /// Turns a light of the context on or off; with the focus, in the actor library too.
  void Enable(CFLightsource* light, int enable);
  void DisableAllLights();
  /// NONE does nothing; INSTANT sets at once; a timed type moves the colour over changeTime60ths (a
  /// time of 0 finishes at the first update).
  void SetAmbientColour(int r, int g, int b, EFChangeType changeType, float changeTime60ths);

  /// Updates the lights that are on and advances the ambient change.
  void fUpdate(float deltaT60ths);
  /// Sends the ambient colour to the actor library and, when not yet current, makes the context current.
  void fActivate();
  /// No context is current; the context's lights are switched off in the actor library.
  void fDeactivate();

  int hasFocus;
  CFLightsource activeList;    // list heads, used only for their links
  CFLightsource inactiveList;
  float ambientDesired[4];
  float ambientInitial[4];
  float ambientChangeTime;
  float ambientTimeElapsed;
  EFChangeType ambientChangeType;
  float ambient[4];
};

/// The current lighting context, or NULL.
extern CFLightingContext* fCurrentLightingContext;
