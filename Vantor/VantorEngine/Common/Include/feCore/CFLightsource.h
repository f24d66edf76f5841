// A light of a lighting context: the actor library's light record with a reference count and the
// links of the context list that holds it (the context's lights that are on, or those that are off).
#pragma once
#include "bActor/actorLight.h"

class CFLightingContext;

/// Light flag masks (lightFlags).
#define FLIGHTFLAG_UPDATE 0x80000000u    // carried for derived lights
#define FLIGHTFLAG_SPECULAR 0x40000000u  // a specular light of the actor library
#define FLIGHTFLAG_ENABLED 0x20000000u   // in the context's list of lights that are on

union TFLightFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 29;
    unsigned int enabled : 1;
    unsigned int specular : 1;
    unsigned int update : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFLightFlags) == 4, "a flag word is 32 bits");

class CFLightsource : public _TBLightsource {
 public:
  /// One reference; outside any list; not yet a library light.
  CFLightsource();
  /// Deletes the library light (when it is one) and leaves its context list.
  virtual ~CFLightsource();
  /// Per-frame work of derived lights, called while the light is on in its context.
  virtual void Update(float deltaT60ths);

  void AddRef() { ++refCount; }
  /// One reference less; the last one deletes the light and returns 0.
  int Release();

  /// Takes the light out of the context list that holds it.
  void fUnlink();

  unsigned int refCount;
  CFLightsource* contextNext;
  CFLightsource* contextPrev;
  CFLightingContext* contextrPtr;
  TFLightFlags lightFlags;
};
