// The shader selector: per draw pass of an actor instance, its render mode configures the texture
// stages, colour channels and lights, swaps the actor draw hooks where the mode draws differently,
// and the engine's extra stages (global alpha, specular, frame-write mask, depth texture) follow
// the stages the mode uses.
#pragma once
#include "bActor/actorInstance.h"
#include "bActor/actorLight.h"

class CBShaderFragment;

struct _TBActRenderMode_CartoonLit {
  _TBTexture* rampTexture;
  s32 rampNumber;
  _TBLightsource lightsource;
};
struct _TBActRenderMode_Outlined {
  float thickness;
  s32 r, g, b, a;
  u32 alphaCtrlRef;  // 0: no alpha test
};
struct _TBActRenderMode_OutlinedVertexColour {
  float thickness;
  s32 a;
};
struct _TBActRenderMode_Shell {
  float thickness;
  s32 r, g, b, a;
};
struct _TBActRenderMode_EnvironmentMap {
  _TBTexture* mapTexture;
  s32 alphaBlendMode;
  s32 alphaValue;  // 0 to 127
  s32 stage;
  s32 flags;       // BENVMAPFLAG_*
};
struct _TBActRenderMode_Custom {
  CBShaderFragment* shaderFragment;
  void* context;
};
struct _TBActRenderMode_Shadow {
  s32 r, g, b, a;
};
struct _TBActRenderMode_OutlinedTexture {
  s32 thickness;  // its low byte is the threshold
  s32 r, g, b, a;
};
struct _TBActRenderMode_LineDraw {
  s32 r, g, b, a;
};
struct _TBActRenderMode_NormalVector {
  float length;
};
struct _TBActRenderMode_AlphaEdge {
  s32 min, max;
  s32 method;  // 0 to 4
  float userVector[4];
};

#define BENVMAPFLAG_PREVALPHA 0x1
#define BENVMAPFLAG_PREVALPHACOMPARE 0x2
#define BENVMAPFLAG_INTEV 0x4
#define BENVMAPFLAG_DLTEXGEN 0x8  // set by the selector

/// The scale the inflating modes draw with.
extern float bShaderScale[3];
/// 1 while a mode needs the skinned draw to skin on the processor (normals for the environment).
extern int bForceCPUSkinning;
/// The light the outline-texture, shell and alpha-edge modes load into hardware light 7.
extern GXLightObj outlineLight;

int baShaderSelect(_TBActorInstance* instance, int pass);
int baGenerateShader(_TBActorInstance* instance, int pass);
int baShaderDeselect(_TBActorInstance* instance, int pass);
/// The scaled draw hook: vertCount vertices from firstVertex when they lie inside the buffer.
void bDrawPrimitiveVBShaderScaled(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount);
/// One stage combining the texture with the previous colour by an alpha-blend mode (0 to 6).
void bSetupTexureStageForBlending(int stage, int mode, GXTevColorArg blendValue, GXTevAlphaArg alphaValue,
                                  int alphaZeroToOne);
int bSetGlobalAlphaStage(int stage);
int bSetSpecularLightingStage(int stage);
int bSetZTextureStage(int stage);
