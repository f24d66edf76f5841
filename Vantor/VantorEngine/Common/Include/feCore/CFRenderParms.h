// Render parameters: a small reference-counted record telling actor resources how to draw their
// instance in up to three stages, each a render mode of the actor library with its parameter block.
// Its validation handle changes with every change, so each holder re-applies the modes only then.
// An environment-map stage holds a texture client whose texture is copied into the mode's block once
// per displayed frame, as the texture may come and go at any time.
#pragma once
#include "bActor/actor.h"
#include "bActor/actorShader.h"
#include "feCore/TFValidationHandle.h"

class CFLightsource;
class CFTextureResource;

union TFActorRenderParms {
  _TBActRenderMode_Outlined outlined;
  _TBActRenderMode_OutlinedVertexColour outlinedVertexColour;
  _TBActRenderMode_CartoonLit cartoonLit;
  _TBActRenderMode_Shell shell;
  _TBActRenderMode_EnvironmentMap environmentMap;
  _TBActRenderMode_AlphaEdge alphaEdge;
};

class CFRenderParms {
 public:
  /// Stage 0 NORMAL, stages 1 and 2 NONE, one active stage, one reference, a fresh handle.
  CFRenderParms();
  /// Releases every stage's light and texture client.
  ~CFRenderParms();

  void AddRef() { ++refCount; }
  /// The references left; at 0 the record is destroyed and freed.
  int Release();

  /// Applies the active stages to the instance and switches the others off.
  void PrepareRenderModes(_TBActorInstance* instance);
  /// Copies each environment stage's texture into its block, at most once per displayed frame.
  void UpdateTexturePtrs();

  void SetRenderMode_None(int pass);
  void SetRenderMode_Normal(int pass);
  void SetRenderMode_ZOnly(int pass);
  void SetRenderMode_Outlined(int pass, float thickness, int r, int g, int b, int a, unsigned int alphaCtrlRef);
  void SetRenderMode_Shell(int pass, float thickness, int r, int g, int b, int a);
  void SetRenderMode_AlphaEdge(int pass, int min, int max, int method, const float* userVector);
  /// Holds texture (a reference taken) on the stage; over a NORMAL stage 0 the environment map merges
  /// into the normal pass unless flags has bit 5.
  void SetRenderMode_EnvironmentMap(int pass, CFTextureResource* texture, int alphaBlendMode, int alphaValue,
                                    int textureStage, int flags);
  /// Releases the stage's light and texture client; the texture client's Release result (0 for none).
  int fClearRenderStateInfo(int pass);

  int refCount;
  TFValidationHandle valid;
  char noofActiveStages;
  char stagesWithTextures;
  unsigned int lastFrameUpdated;
  EBActRenderMode renderModes[3];
  TFActorRenderParms renderParms[3];
  CFLightsource* renderLight[3];
  CFTextureResource* renderTexture[3];

 private:
  /// Clears the stage, stores the mode and raises the active count; false for a pass outside 0..2.
  bool Begin(int pass, EBActRenderMode mode);
  void MergeEnvironmentMap();
};
