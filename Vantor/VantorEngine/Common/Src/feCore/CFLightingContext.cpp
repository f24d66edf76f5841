// Lighting contexts: lights on and off, the current context, and the ambient colour over time.
#include "feCore/CFLightingContext.h"

#include "bKernel/heap.h"

// Keeps a context's lights in two rings, one for lights that are on and one for lights that are
// off, and hands them to the lighting back end while the context has focus. fActivate takes focus
// from the context that held it and enables the lights of the active ring; fDeactivate disables
// them but leaves them in that ring, ready for the next activation. fUpdate steps the active
// lights and fades the ambient colour, which reaches the back end in fActivate. A light in either
// ring holds a reference that the destructor releases.
CFLightingContext* fCurrentLightingContext = nullptr;

static const float LIGHTINGCONTEXT_AMBIENT = 100.0f;

// Puts the light at the head of a list.
static void LinkAtHead(CFLightsource& head, CFLightsource* light) {
  light->contextNext = head.contextNext;
  light->contextPrev = &head;
  head.contextNext->contextPrev = light;
  head.contextNext = light;
}

CFLightingContext::CFLightingContext(const char* classNameIn)
    : CFFactoryClass(classNameIn),
      hasFocus(0),
      ambientDesired{LIGHTINGCONTEXT_AMBIENT, LIGHTINGCONTEXT_AMBIENT, LIGHTINGCONTEXT_AMBIENT, 0.0f},
      ambientInitial{LIGHTINGCONTEXT_AMBIENT, LIGHTINGCONTEXT_AMBIENT, LIGHTINGCONTEXT_AMBIENT, 0.0f},
      ambientChangeTime(0.0f),
      ambientTimeElapsed(0.0f),
      ambientChangeType(EFCHANGETYPE_NONE),
      ambient{LIGHTINGCONTEXT_AMBIENT, LIGHTINGCONTEXT_AMBIENT, LIGHTINGCONTEXT_AMBIENT, 0.0f} {}

CFLightingContext::~CFLightingContext() {
  // Done while the active ring is still full, because fDeactivate walks it to turn the lights off.
  if (hasFocus) {
    fDeactivate();
    fCurrentLightingContext = nullptr;
  }
  CFLightsource* heads[2] = {&inactiveList, &activeList};
  for (CFLightsource* head : heads) {
    while (head->contextNext != head) {
      CFLightsource* light = head->contextNext;
      // Out of the list first: a light that others still hold must not point into this context.
      light->fUnlink();
      light->Release();
    }
  }
}

CFLightsource* CFLightingContext::AddLight(CFLightsource* lightPtr, unsigned int vFlags, int dontTurnOnNow) {
  if (lightPtr) {
    lightPtr->AddRef();
  } else {
    // The new light's first reference belongs to the context; a caller that wants to keep the
    // light has to add its own.
    lightPtr = new ("File", 0, 0x100D) CFLightsource();
    if (!lightPtr) return nullptr;
  }
  // The enabled bit is left out because Enable returns at once for a light already marked enabled,
  // which would leave this one in the inactive ring.
  lightPtr->lightFlags.allFlags = vFlags & ~FLIGHTFLAG_ENABLED;
  lightPtr->fUnlink();
  LinkAtHead(inactiveList, lightPtr);
  baCreateLight(lightPtr, (vFlags & FLIGHTFLAG_SPECULAR) ? BLIGHTFLAG_SPECULAR : 0);
  if ((vFlags & FLIGHTFLAG_ENABLED) && !dontTurnOnNow) Enable(lightPtr, 1);
  return lightPtr;
}

void CFLightingContext::Enable(CFLightsource* light, int enable) {
  if (!light) return;
  if (light->lightFlags.enabled && enable) return;
  light->lightFlags.enabled = enable ? 1 : 0;
  light->fUnlink();
  LinkAtHead(enable ? activeList : inactiveList, light);
  // Without focus just the flag and the ring change; fActivate enables the light later.
  if (hasFocus) baEnableLight(light, enable);
}

// Ends because Enable moves the first light of the active ring to the inactive one on each pass.
void CFLightingContext::DisableAllLights() {
  while (activeList.contextNext != &activeList) Enable(activeList.contextNext, 0);
}

void CFLightingContext::SetAmbientColour(int r, int g, int b, EFChangeType changeType, float changeTime60ths) {
  if (changeType == EFCHANGETYPE_NONE) return;
  if (changeType == EFCHANGETYPE_INSTANT) {
    ambient[0] = (float)r;
    ambient[1] = (float)g;
    ambient[2] = (float)b;
    ambientChangeType = EFCHANGETYPE_NONE;
    return;
  }
  // A fade starts from the colour shown now, so a new request in the middle of another fade causes
  // no jump.
  for (int i = 0; i < 4; ++i) ambientInitial[i] = ambient[i];
  ambientDesired[0] = (float)r;
  ambientDesired[1] = (float)g;
  ambientDesired[2] = (float)b;
  ambientDesired[3] = ambient[3];
  ambientChangeTime = changeTime60ths;
  ambientTimeElapsed = 0.0f;
  ambientChangeType = changeType;
}

void CFLightingContext::fUpdate(float deltaT60ths) {
  for (CFLightsource* light = activeList.contextNext; light != &activeList;) {
    // The next one first: a light's update may take it out of the list.
    CFLightsource* following = light->contextNext;
    light->Update(deltaT60ths);
    light = following;
  }
  if (ambientChangeType == EFCHANGETYPE_NONE) return;
  ambientTimeElapsed += deltaT60ths;
  // A change of no length finishes at the first step that moves time on.
  const float fraction = ambientChangeTime > 0.0f ? ambientTimeElapsed / ambientChangeTime
                                                  : (ambientTimeElapsed > 0.0f ? 1.0f : 0.0f);
  const float f = fuGetChangeFactor(ambientChangeType, fraction);
  // Copying the target ends the fade on the exact colour, even if the last step overshot.
  if (f >= 1.0f) {
    for (int i = 0; i < 4; ++i) ambient[i] = ambientDesired[i];
    ambientChangeType = EFCHANGETYPE_NONE;
    return;
  }
  // Going from 100 to 200 with f at 0.25 gives 200 * 0.25 + 100 * 0.75 = 125.
  for (int i = 0; i < 4; ++i) ambient[i] = ambientDesired[i] * f + ambientInitial[i] * (1.0f - f);
}

void CFLightingContext::fActivate() {
  // Sent before the focus test: CFMode::Render calls this on each render, and that is how a fading
  // colour gets through while focus stays put.
  baSetAmbientLight((int)ambient[0], (int)ambient[1], (int)ambient[2]);
  if (hasFocus) return;
  // Must come before the pointer is set, or this context would deactivate itself.
  if (fCurrentLightingContext) fCurrentLightingContext->fDeactivate();
  fCurrentLightingContext = this;
  hasFocus = 1;
  for (CFLightsource* light = activeList.contextNext; light != &activeList; light = light->contextNext)
    baEnableLight(light, 1);
}

void CFLightingContext::fDeactivate() {
  if (fCurrentLightingContext == this) fCurrentLightingContext = nullptr;
  hasFocus = 0;
  for (CFLightsource* light = activeList.contextNext; light != &activeList; light = light->contextNext)
    baEnableLight(light, 0);
}
