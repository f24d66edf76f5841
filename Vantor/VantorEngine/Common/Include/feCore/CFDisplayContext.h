// A mode's display context (minimal until display contexts are built: a fixed flip colour).
#pragma once
#include "feCore/CFFactoryClass.h"

class CFDisplayContext : public CFFactoryClass {
 public:
  CFDisplayContext(unsigned int flags, const char* name);
  ~CFDisplayContext() override;
  virtual void fUpdate(float deltaT60ths);

  int rFlip, gFlip, bFlip, aFlip;
};

extern CFDisplayContext* feGlobalDisplayContext;
