/*
 * Draws a coloured volume in two steps that share the frame buffer's alpha channel: back faces
 * write a mark there, and front faces, or a full-screen quad when the viewpoint is inside, tint by
 * it. The two meshes are taken in RegisterResourceClients, and their bounds are read in
 * TestVisibility once the front mesh has its actor instance. PostLoadFixup converts the colour
 * inside the shared tuning class, so a small table remembers which classes are done. Render states
 * are locked around the mesh draws and must be unlocked on both paths, and the batch callbacks set
 * up and restore the states around a whole group of volumes.
 */
#include "FxTintVolume.h"

#include <math.h>

#include "GameDisplay.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bActor/actorInstance.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTransform.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFMode_World.h"
#include "qexp_TintVolumeEffect.h"

int CFxTintVolume::s_drawnBatch = 0;

namespace {

/// Tint volumes draw between the batch callbacks of this foreground priority.
const int TINT_VOLUME_PRIORITY = 72;
/// Seconds between two measures of a volume's size on screen.
const float TINT_VOLUME_LOD_INTERVAL = 0.334f;

// The classes whose colour has been converted in this run, with the colour they hold since: volumes
// sharing a class convert it once. A ring, so that the classes of levels long gone give way.
struct TConvertedClass {
  const CECTintVolumeEffect* tuning;
  TFColour colour;
};
// Unused entries are zeroed and hold a null tuning pointer, so they match no real class.
TConvertedClass s_converted[64];
int s_nextConverted = 0;

// The colour is compared as well as the address, so a class found at a known address with a
// different colour counts as not yet converted.
bool AlreadyConverted(const CECTintVolumeEffect* t) {
  for (const TConvertedClass& c : s_converted)
    if (c.tuning == t && c.colour.r == t->colour.r && c.colour.g == t->colour.g && c.colour.b == t->colour.b &&
        c.colour.a == t->colour.a)
      return true;
  return false;
}

// Call this after the conversion, since it stores the colour the class holds now. The 65th class
// noted overwrites the first.
void NoteConverted(const CECTintVolumeEffect* t) {
  s_converted[s_nextConverted] = {t, t->colour};
  s_nextConverted = (s_nextConverted + 1) % (int)(sizeof s_converted / sizeof s_converted[0]);
}

// Only the upper end is limited: the callers pass a byte times 1 or 2, which cannot be negative. A
// channel of 100 doubled stays 200, while 150 doubled is 300 and becomes 255.
int Byte(int v) { return v > 255 ? 255 : v; }

/// A new actor resource of the mesh, registered with sharing; null for a mesh of CRC 0.
CFActorResource* NewMesh(CFMode_World* worldPtr, unsigned int packageCRC, unsigned int meshCRC, unsigned int flags) {
  if (!meshCRC) return nullptr;
  CFActorResource* mesh = new ("File", 0, 0x1001) CFActorResource(packageCRC, meshCRC, 0, (int)flags);
  if (!mesh) return nullptr;
  // The pointer that registration returns is the one to keep, not the one made above.
  return (CFActorResource*)fRegisterResourceClientEx(mesh, worldPtr, packageCRC, 0, EFDEPLOYLOCATION_WORLD, 1);
}

// Takes the pointer by reference so that the caller's member becomes null. A second call then does
// nothing, which lets the destructor run after UnregisterResourceClients without releasing a mesh
// twice.
void ReleaseMesh(CFActorResource*& mesh) {
  if (mesh) mesh->Release();
  mesh = nullptr;
}

}  // namespace

// The alpha clear and the back faces are on by default. The null meshes keep Render_Foreground
// from drawing until RegisterResourceClients has filled them.
CFxTintVolume::CFxTintVolume()
    : TGameNode<CFWorldNodeEffect>("CFxTintVolume", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_drawBackfaces(1),
      m_clearAlphaChannel(1),
      m_removeVolumeFromAlphaChannel(0),
      m_vpInside(0),
      m_colour2{0, 0, 0, 0},
      m_frontMesh(nullptr),
      m_backMesh(nullptr),
      m_strength256(0),
      m_scaleCopy(1.0f),
      m_overrideScale(0.0f),
      m_minScreenSize(0.0f),
      m_fadeSizeRange(0.0f),
      m_meshesLoaded(0) {
  pollFlags.renderForeground = 1;
}

CFxTintVolume::~CFxTintVolume() {
  ReleaseMesh(m_frontMesh);
  ReleaseMesh(m_backMesh);
}

// Null when the entity class is of another kind, so callers test the result before using it.
CECTintVolumeEffect* CFxTintVolume::Tuning() const { return dynamic_cast<CECTintVolumeEffect*>(entityClass); }

TFColour CFxTintVolume::ConvertedColour(const TFColour& c, int blendType) {
  TFColour out = c;
  switch (blendType) {
    case EPSETINT_VOLUME_BLEND_TYPE_ADDITIVE:
      // The colour is weighed by its alpha here, and the alpha becomes a fixed 127. A red of 200
      // with alpha 128 gives 200 * 128 / 255 = 100.
      out.r = (unsigned char)(c.r * c.a / 255), out.g = (unsigned char)(c.g * c.a / 255);
      out.b = (unsigned char)(c.b * c.a / 255), out.a = 127;
      break;
    case EPSETINT_VOLUME_BLEND_TYPE_SUBTRACTIVE:
    case EPSETINT_VOLUME_BLEND_TYPE_INVERTED_SUBTRACTIVE:
      // The complement is weighed instead: a red of 200 with alpha 128 gives 55 * 128 / 255 = 27,
      // so a bright channel in the class loses little on screen.
      out.r = (unsigned char)((255 - c.r) * c.a / 255), out.g = (unsigned char)((255 - c.g) * c.a / 255);
      out.b = (unsigned char)((255 - c.b) * c.a / 255), out.a = 127;
      break;
    default: break;
  }
  return out;
}

void CFxTintVolume::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  foregroundPriority = TINT_VOLUME_PRIORITY;
  if (CECTintVolumeEffect* t = Tuning()) {
    // The colour is converted in the class itself: a second volume of the class finds it converted.
    if (!AlreadyConverted(t)) {
      // Converting twice would darken the colour: an additive red of 200 with alpha 128 becomes
      // 100 with alpha 127, and a second pass would make it 49.
      t->colour = ConvertedColour(t->colour, t->blendType);
      NoteConverted(t);
    }
  }
  m_strength256 = 256;
  m_fadeSizeRange = 0.3f;
  m_minScreenSize = 0.0f;
  m_overrideScale = 0.0f;
}

void CFxTintVolume::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                            unsigned int localPackageCRC) {
  CFWorldNodeEffect::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  const CECTintVolumeEffect* t = Tuning();
  if (!t) return;
  // The back mesh is created with the alpha-pass flag and the front mesh with the solid-pass flag,
  // matching the solidFirst argument that Render_Foreground gives DrawMesh for each.
  if (m_backMesh)
    m_backMesh->AddRef();
  else
    m_backMesh = NewMesh(worldPtr, globalPackageCRC, t->backMesh.resourceCrc,
                         FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPALWAYS | FACTORFLAG_DOALPHAPASS);
  if (m_frontMesh)
    m_frontMesh->AddRef();
  else
    m_frontMesh = NewMesh(worldPtr, globalPackageCRC, t->frontMesh.resourceCrc,
                          FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPALWAYS | FACTORFLAG_DOSOLIDPASS);
}

void CFxTintVolume::UnregisterResourceClients() {
  CFWorldNodeEffect::UnregisterResourceClients();
  ReleaseMesh(m_backMesh);
  ReleaseMesh(m_frontMesh);
}

bool CFxTintVolume::TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) {
  // Runs once, when the front mesh has its actor instance, because the bounds come from that
  // instance. m_lod gets its radius last, after boundingRadius has been worked out; a node with a
  // custom bounding box keeps the radius it has.
  if (!m_meshesLoaded && m_frontMesh && m_frontMesh->actorInstance && transform) {
    m_meshesLoaded = 1;
    if (!nodeFlags.customBoundingBox) {
      const _TBActorInstance* inst = m_frontMesh->actorInstance;
      float m[3];
      for (int i = 0; i < 3; ++i) {
        bounds.min[i] = inst->boundsMin[i], bounds.max[i] = inst->boundsMax[i];
        // Takes the larger extent on each axis, so the radius about the node's origin covers the
        // farthest corner. Bounds of -1..3, -4..2 and 0..0 give 3, 4 and 0, a radius of 5; a
        // largest scale of 2 makes it 10.
        m[i] = fmaxf(fabsf(inst->boundsMin[i]), fabsf(inst->boundsMax[i]));
      }
      const float* s = transform->scale;
      boundingRadius = sqrtf(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) * fmaxf(s[0], fmaxf(s[1], s[2]));
    }
    m_lod.Init(TINT_VOLUME_LOD_INTERVAL);
    m_lod.m_fRadius = boundingRadius;
    m_minScreenSize = 0.0f;
    m_fadeSizeRange = 0.3f;
  }
  if (transform) m_lod.Update(transform->position, 0);
  // A negative size on screen hides the volume before the node's own visibility test is tried.
  if (m_lod.m_fSizeOnScreen < 0.0f) return false;
  return CFWorldNodeEffect::TestVisibility(frustum, roomView);
}

void CFxTintVolume::DrawMesh(CFActorResource* mesh, bool solidFirst) {
  // The mesh may be shared with other volumes, so this node's transform and visibility are put on
  // it for each draw, and the transform is taken off again at the end.
  mesh->SetTransform(transform);
  mesh->actorInstance->bbVisible = visibilityResult;
  mesh->actorFlags.hasDonePositionPrep = 0;
  mesh->PreparePosition();
  mesh->PrepareRenderModes();
  const bool shown = !mesh->actorFlags.hidden;
  if (solidFirst && mesh->actorFlags.doSolidPass && shown)
    mesh->fRenderSolid();
  else if (mesh->actorFlags.doAlphaPass && shown)
    mesh->fRenderAlpha();
  mesh->SetTransform(nullptr);
}

void CFxTintVolume::DrawFullScreen(const TFColour& c, int blendType) {
  // Doubled for the blend types other than BLEND, each channel kept within its byte.
  const int k = blendType == EPSETINT_VOLUME_BLEND_TYPE_BLEND ? 1 : 2;
  const unsigned char r = (unsigned char)Byte(k * c.r), g = (unsigned char)Byte(k * c.g), b = (unsigned char)Byte(k * c.b);
  const float w = bViewInfo.halfWidth, h = bViewInfo.halfHeight;
  // The corners go in left and right pairs, the order in which a strip of four vertices covers the
  // rectangle with two triangles.
  const float corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
  _TBPrimVertex quad[4] = {};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i][0], quad[i].y = corners[i][1], quad[i].z = 0.0f;
    quad[i].rgba[0] = r, quad[i].rgba[1] = g, quad[i].rgba[2] = b, quad[i].rgba[3] = 127;
  }
  // Render_Foreground locked both depth states before the back faces. They must be released before
  // the depth test can be set to ALWAYS, and this path has no other unlock for them.
  bdUnlockRenderState(EPSERENDERSTATE_ZTEST);
  bdUnlockRenderState(EPSERENDERSTATE_ZWRITE);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(EPSERENDERSTATE_WORLDMATRIX2D, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_ALWAYS, 0);
  bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, EPSECULLINGMODE_OFF, 0);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, quad, 4, BVERTTYPE_SINGLE);
  // Later drawing in the pass expects perspective, so the flat projection must not outlast the
  // quad.
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
}

void CFxTintVolume::Render_Foreground(TFRoomViewInfo*) {
  CECTintVolumeEffect* t = Tuning();
  // DrawMesh uses the actor instance without a test, so both meshes must have theirs before
  // anything is drawn.
  if (!t || !transform || !m_frontMesh || !m_backMesh || !m_frontMesh->actorInstance || !m_backMesh->actorInstance)
    return;
  // Both values hold for one draw only and are reset before the hook, so a viewpoint that has left
  // the volume does not keep the full-screen path.
  m_vpInside = 0;
  m_overrideScale = 0.0f;
  float remembered = 1.0f;
  if (t->handleViewpointInside) CheckAndHandleViewpointInside();
  if (m_clearAlphaChannel) bdClear(0, 0, 0, t->colour.a, 0.0f, 0, BDCLEARFLAG_ALPHA);
  bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, EPSECULLINGMODE_COUNTERCLOCKWISE, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  // The locks hold the depth states while the meshes prepare and set their own render modes.
  bdLockRenderState(EPSERENDERSTATE_ZTEST);
  bdLockRenderState(EPSERENDERSTATE_ZWRITE);

  // The back faces mark the alpha channel where the volume lies behind what is drawn.
  if (m_drawBackfaces) {
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_NONE, 0);
    bdSetRenderState(EPSERENDERSTATE_FRAMEWRITE, 16, 0);
    bdLockRenderState(EPSERENDERSTATE_ALPHABLENDMODE);
    bdLockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
    if (m_overrideScale != 0.0f) {
      remembered = transform->scale[0];
      transform->scale[0] = transform->scale[1] = transform->scale[2] = m_overrideScale;
      transform->scale[3] = 1.0f;
    }
    DrawMesh(m_backMesh, false);
    // The blend states are released here because the front faces need a blend mode of their own;
    // the depth locks stay on.
    bdUnlockRenderState(EPSERENDERSTATE_ALPHABLENDMODE);
    bdUnlockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
  }

  // The front faces tint by that mark.
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  switch (t->blendType) {
    case EPSETINT_VOLUME_BLEND_TYPE_BLEND:
      bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_INVERSEBLEND, 0);
      break;
    case EPSETINT_VOLUME_BLEND_TYPE_ADDITIVE:
    // Inverted subtractive shares its colour conversion with subtractive but its blend mode with
    // additive: the 27 converted from a red of 200 with alpha 128 is added here, not taken away.
    case EPSETINT_VOLUME_BLEND_TYPE_INVERTED_SUBTRACTIVE:
      bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_INVERSEADDITIVE, 0);
      break;
    case EPSETINT_VOLUME_BLEND_TYPE_SUBTRACTIVE:
      bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_INVERSESUBTRACTIVE, 0);
      break;
    default: break;
  }
  const CGameDisplay* display = g_globalData.m_pxGameDisplay;
  // The write mask used for the back faces has to be replaced before the tint is drawn, or the
  // tint would go where the mark went.
  bdSetRenderState(EPSERENDERSTATE_FRAMEWRITE, display ? display->m_nRgbFramewriteChannels : 14u, 0);
  const TFColour c = t->colour;
  if (m_vpInside) {
    DrawFullScreen(c, t->blendType);
  } else {
    bdLockRenderState(EPSERENDERSTATE_ALPHABLENDMODE);
    bdLockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
    bdLockRenderState(EPSERENDERSTATE_FRAMEWRITE);
    bdSetRenderState(EPSERENDERSTATE_LIGHTING, 1, 0);
    if (CFLightingContext* empty = g_globalData.m_pxEmptyLightingContext) {
      // The tint reaches the mesh as ambient light. The context is global and recoloured by each
      // volume, so the colour is set instantly and just before activation.
      empty->SetAmbientColour(c.r, c.g, c.b, EFCHANGETYPE_INSTANT, 0.0f);
      empty->fActivate();
    }
    DrawMesh(m_frontMesh, true);
    bdUnlockRenderState(EPSERENDERSTATE_FRAMEWRITE);
    bdUnlockRenderState(EPSERENDERSTATE_ALPHABLENDMODE);
    bdUnlockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
    bdUnlockRenderState(EPSERENDERSTATE_ZTEST);
    bdUnlockRenderState(EPSERENDERSTATE_ZWRITE);
  }
  if (m_overrideScale != 0.0f) {
    transform->scale[0] = transform->scale[1] = transform->scale[2] = remembered;
    transform->scale[3] = 1.0f;
  }
}

void CFxTintVolume::RenderCallback_StartBatch(CFMode_World*, void*) {
  // Set before the early return because RenderCallback_EndBatch changes the alpha test after every
  // batch.
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_ALWAYS, 0);
  if (s_drawnBatch) return;  // the set-up below runs only until the first batch has ended
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bSetGlobalAlpha(127);
  bGlobalActorAlphaScale = 127;
  bdSetTexture(0, nullptr);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdClear(0, 0, 0, 127, 0.0f, 0, BDCLEARFLAG_ALPHA);
}

void CFxTintVolume::RenderCallback_EndBatch(CFMode_World*, void*) {
  bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, EPSECULLINGMODE_OFF, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  // Volumes drawn from outside leave the shared context active with their tint as its ambient
  // colour, so the level's own lighting is activated again here when there is one.
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel)
    if (level->lightingContext) level->lightingContext->fActivate();
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
  s_drawnBatch = 1;
}
