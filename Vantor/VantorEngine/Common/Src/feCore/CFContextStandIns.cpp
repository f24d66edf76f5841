// The least stand-in for the sound context (see the header).
#include "feCore/CFContextStandIns.h"

CFSoundContext::CFSoundContext(const char* classNameIn) : CFFactoryClass(classNameIn), modePtr(nullptr) {}
CFSoundContext::~CFSoundContext() {}
void CFSoundContext::fUpdate(float) {}
void CFSoundContext::fActivate() {}
void CFSoundContext::fDeactivate() {}
