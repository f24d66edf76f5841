// Least stand-ins for the lighting and sound contexts (see the header).
#include "feCore/CFContextStandIns.h"

CFLightingContext::CFLightingContext(const char* classNameIn) : CFFactoryClass(classNameIn) {}
CFLightingContext::~CFLightingContext() {}
void CFLightingContext::fUpdate(float) {}
void CFLightingContext::fActivate() {}
void CFLightingContext::fDeactivate() {}

CFSoundContext::CFSoundContext(const char* classNameIn) : CFFactoryClass(classNameIn), modePtr(nullptr) {}
CFSoundContext::~CFSoundContext() {}
void CFSoundContext::fUpdate(float) {}
void CFSoundContext::fActivate() {}
void CFSoundContext::fDeactivate() {}
