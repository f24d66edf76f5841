// A mode's display context (minimal until display contexts are built).
#include "feCore/CFDisplayContext.h"

CFDisplayContext* feGlobalDisplayContext = nullptr;

CFDisplayContext::CFDisplayContext(unsigned int flags, const char* name)
    : CFFactoryClass(flags, name), rFlip(0), gFlip(0), bFlip(0), aFlip(127) {}
CFDisplayContext::~CFDisplayContext() {}
void CFDisplayContext::fUpdate(float) {}
