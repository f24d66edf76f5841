// Least stand-ins for the lighting and sound contexts, enough for the class registry and the modes to
// create, hold and delete them and for a mode's default operations to call them. Each call that the
// modes make does nothing here. The real classes replace this file.
#pragma once
#include "feCore/CFFactoryClass.h"

class CFMode;

class CFLightingContext : public CFFactoryClass {
 public:
  explicit CFLightingContext(const char* classNameIn);
  ~CFLightingContext() override;
  void fUpdate(float deltaT60ths);
  void fActivate();
  void fDeactivate();
};

class CFSoundContext : public CFFactoryClass {
 public:
  explicit CFSoundContext(const char* classNameIn);
  ~CFSoundContext() override;
  void fUpdate(float deltaT60ths);
  void fActivate();
  void fDeactivate();

  CFMode* modePtr;  // the owning mode, set when the mode takes the context
};
