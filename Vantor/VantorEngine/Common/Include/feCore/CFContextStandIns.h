// The lighting context, and the least stand-in for the sound context: enough for the class registry
// and the modes to create, hold and delete it and for a mode's default operations to call it (each
// call does nothing). The real sound context replaces the stand-in.
#pragma once
#include "feCore/CFFactoryClass.h"
#include "feCore/CFLightingContext.h"

class CFMode;

class CFSoundContext : public CFFactoryClass {
 public:
  explicit CFSoundContext(const char* classNameIn);
  ~CFSoundContext() override;
  void fUpdate(float deltaT60ths);
  void fActivate();
  void fDeactivate();

  CFMode* modePtr;  // the owning mode, set when the mode takes the context
};
