// STAND-IN until the actor library's shader selector lands: the parameter blocks of the render modes
// that render parameters hand to baSetActorRenderMode, with the library's names and field order. The
// shader selector's own header replaces this file.
#pragma once
#include "bActor/actor.h"

struct _TBLightsource;

struct _TBActRenderMode_Outlined {
  float thickness;
  int r, g, b, a;
  unsigned int alphaCtrlRef;
};
struct _TBActRenderMode_OutlinedVertexColour {
  float thickness;
  int a;
};
struct _TBActRenderMode_CartoonLit {
  _TBTexture* rampTexture;
  int rampNumber;
  _TBLightsource* lightsource;
};
struct _TBActRenderMode_Shell {
  float thickness;
  int r, g, b, a;
};
struct _TBActRenderMode_EnvironmentMap {
  _TBTexture* mapTexture;
  int alphaBlendMode;
  int alphaValue;
  int stage;
  int flags;
};
struct _TBActRenderMode_AlphaEdge {
  int min, max, method;
  float userVector[4];
};
