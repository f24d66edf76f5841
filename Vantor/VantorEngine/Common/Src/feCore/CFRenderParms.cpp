// Render parameters: the stage setters, the environment-map merge into the normal pass, applying the
// stages to an instance and the once-per-frame copy of environment textures.
#include "feCore/CFRenderParms.h"

#include <string.h>

#include "bDisplay/display.h"
#include "feCore/CFLightsource.h"
#include "feCore/CFTextureResource.h"

// Holds up to three render stages and applies them to actor instances. The setters go through
// Begin, which drops what the stage held and records the new mode, and then fill in that stage's
// parameters. An environment map may be folded into the normal pass straight away.
// PrepareRenderModes passes the stages to an instance, and UpdateTexturePtrs refreshes the map
// pointers at most once per frame. The object is reference counted and owns a reference to each
// texture it holds.
CFRenderParms::CFRenderParms() : refCount(1), noofActiveStages(1), stagesWithTextures(0), lastFrameUpdated(0) {
  valid.Refresh();
  memset((void*)renderParms, 0, sizeof renderParms);
  renderModes[0] = BACTRENDERMODE_NORMAL;
  renderModes[1] = renderModes[2] = BACTRENDERMODE_NONE;
  for (int i = 0; i < 3; ++i) {
    renderLight[i] = nullptr;
    renderTexture[i] = nullptr;
  }
}

CFRenderParms::~CFRenderParms() {
  for (int i = 0; i < 3; ++i) fClearRenderStateInfo(i);
}

// The count starts at 1 for the creator. The last release deletes the object, so it has to come
// from new.
int CFRenderParms::Release() {
  if (--refCount > 0) return refCount;
  delete this;
  return 0;
}

// Returns what the texture's Release gave, or 0 without a texture. Mode and parameters are left
// alone.
int CFRenderParms::fClearRenderStateInfo(int pass) {
  if (pass < 0 || pass > 2) return 0;
  if (renderLight[pass]) {
    renderLight[pass]->Release();
    renderLight[pass] = nullptr;
  }
  int result = 0;
  if (renderTexture[pass]) {
    // Has to match the number of stages holding a texture, since UpdateTexturePtrs does nothing at
    // zero.
    --stagesWithTextures;
    result = renderTexture[pass]->Release();
    renderTexture[pass] = nullptr;
  }
  return result;
}

// False means the pass is outside 0 to 2, and the setters then write no parameters.
bool CFRenderParms::Begin(int pass, EBActRenderMode mode) {
  if (pass < 0 || pass > 2) return false;
  fClearRenderStateInfo(pass);
  renderModes[pass] = mode;
  // The count only grows here: setting pass 2 first makes it 3, with stage 1 still at its own
  // mode.
  if (noofActiveStages < pass + 1) noofActiveStages = (char)(pass + 1);
  valid.Refresh();
  return true;
}

void CFRenderParms::SetRenderMode_None(int pass) {
  if (!Begin(pass, BACTRENDERMODE_NONE)) return;
  // Counted again from the top, so gaps below a used stage remain. With NORMAL, NONE, ENVIRONMENT,
  // clearing pass 2 takes the count from 3 to 1, but clearing pass 1 leaves it at 3.
  noofActiveStages = 0;
  for (int i = 2; i >= 0; --i)
    if (renderModes[i] != BACTRENDERMODE_NONE) {
      noofActiveStages = (char)(i + 1);
      break;
    }
}

void CFRenderParms::SetRenderMode_Normal(int pass) { Begin(pass, BACTRENDERMODE_NORMAL); }

void CFRenderParms::SetRenderMode_ZOnly(int pass) { Begin(pass, BACTRENDERMODE_ZONLY); }

void CFRenderParms::SetRenderMode_Outlined(int pass, float thickness, int r, int g, int b, int a,
                                           unsigned int alphaCtrlRef) {
  if (!Begin(pass, BACTRENDERMODE_OUTLINED)) return;
  _TBActRenderMode_Outlined& o = renderParms[pass].outlined;
  o.thickness = thickness, o.r = r, o.g = g, o.b = b, o.a = a, o.alphaCtrlRef = alphaCtrlRef;
}

void CFRenderParms::SetRenderMode_Shell(int pass, float thickness, int r, int g, int b, int a) {
  if (!Begin(pass, BACTRENDERMODE_SHELL)) return;
  _TBActRenderMode_Shell& s = renderParms[pass].shell;
  s.thickness = thickness, s.r = r, s.g = g, s.b = b, s.a = a;
}

void CFRenderParms::SetRenderMode_AlphaEdge(int pass, int min, int max, int method, const float* userVector) {
  if (!Begin(pass, BACTRENDERMODE_ALPHAEDGE)) return;
  _TBActRenderMode_AlphaEdge& e = renderParms[pass].alphaEdge;
  e.min = min, e.max = max, e.method = method;
  // A null userVector stores zeros rather than leaving old values.
  for (int i = 0; i < 4; ++i) e.userVector[i] = userVector ? userVector[i] : 0.0f;
}

void CFRenderParms::SetRenderMode_EnvironmentMap(int pass, CFTextureResource* texture, int alphaBlendMode,
                                                 int alphaValue, int textureStage, int flags) {
  if (!Begin(pass, BACTRENDERMODE_ENVIRONMENT)) return;
  _TBActRenderMode_EnvironmentMap& e = renderParms[pass].environmentMap;
  e.alphaBlendMode = alphaBlendMode, e.alphaValue = alphaValue, e.stage = textureStage, e.flags = flags;
  if (texture) {
    texture->AddRef();
    renderTexture[pass] = texture;
    ++stagesWithTextures;
  }
  // Flag 32 keeps the map as a stage of its own.
  if (!(flags & 32)) MergeEnvironmentMap();
}

void CFRenderParms::MergeEnvironmentMap() {
  // Merging needs exactly normal, environment, none. Setting pass 0 again after a merge discards
  // the merged map, because it now lives there.
  if (renderModes[0] != BACTRENDERMODE_NORMAL || renderModes[1] != BACTRENDERMODE_ENVIRONMENT ||
      renderModes[2] != BACTRENDERMODE_NONE)
    return;
  _TBActRenderMode_EnvironmentMap& e = renderParms[1].environmentMap;
  // This blend mode keeps two stages and changes only the base pass. Flag 1 wins over flag 2, so
  // flags of 3 pick the texture and vertex mode; with neither, nothing changes.
  if (e.alphaBlendMode == 2) {
    if (!(e.flags & 3)) return;
    e.stage = 1;
    renderModes[0] = (e.flags & 1) ? BACTRENDERMODE_SOLIDTEXTUREANDVERTEX : BACTRENDERMODE_SOLIDTEXTURE;
    return;
  }
  e.stage = 1;
  e.flags |= 4;
  renderModes[0] = BACTRENDERMODE_ENVIRONMENT;
  renderModes[1] = BACTRENDERMODE_NONE;
  // Copied after stage and flags are changed, so that stage 0 receives the new values.
  renderParms[0].environmentMap = e;
  noofActiveStages = 1;
  // The texture client moves with its reference.
  renderTexture[0] = renderTexture[1];
  // Left set, the one reference would be released twice. stagesWithTextures stays the same, as one
  // stage still holds the texture.
  renderTexture[1] = nullptr;
}

void CFRenderParms::PrepareRenderModes(_TBActorInstance* instance) {
  if (!instance) return;
  for (int stage = 0; stage < 3; ++stage) {
    // Unused stages are set to none explicitly, which clears modes the instance kept from earlier
    // parameters.
    if (stage < noofActiveStages)
      baSetActorRenderMode(instance, stage, renderModes[stage], &renderParms[stage]);
    else
      baSetActorRenderMode(instance, stage, BACTRENDERMODE_NONE, nullptr);
  }
}

void CFRenderParms::UpdateTexturePtrs() {
  if (!stagesWithTextures || lastFrameUpdated == bFlipCount) return;
  lastFrameUpdated = bFlipCount;
  for (int stage = 0; stage < noofActiveStages && stage < 3; ++stage)
    if (renderTexture[stage]) renderParms[stage].environmentMap.mapTexture = renderTexture[stage]->texturePtr;
}
