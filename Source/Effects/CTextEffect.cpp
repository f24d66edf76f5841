// The text effect node (see the header).
#include "CTextEffect.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "qexp_TextEffect.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"

// Runs one caption as a world node, from set-up through its swing to its wind-down and optional
// restart. Tuning() supplies the settings, and PostCloneFixup turns them into m_xUseFlags, which
// later decide the layers that are updated and drawn. A step first writes m_mObjectMatrix in view
// space and then updates the layers, which hold a reference to it and build their own matrices on
// top. Reset rerolls the word and the swing; Shutdown starts the wind-down that IsFinished then
// watches. Drawing goes between BeginDraw and EndDraw, which lend the level the captions' shared
// lighting context.
int g_boTextEffectZipatone = 1;
float TEXT_EFFECT_BOUNDS = 100.0f;
// The three counts matter when a list is first allocated; a caption that already has its sprites
// keeps their number.
unsigned int TEXTEFFECT_NOOF_SPRITES = 10;
unsigned int TEXTEFFECT_NOOF_SPARKLES = 6;
unsigned int TEXTEFFECT_NOOF_BLOBS = 6;

// --- Tuning ---
static const float TEXT_EFFECT_Z_LIMIT = 200.0f;
static const float TEXT_EFFECT_FULL_SCREEN_DEPTH = 300.0f;
static const int TEXT_EFFECT_FOREGROUND_PRIORITY_ZIPATONE = 92;
static const int TEXT_EFFECT_FOREGROUND_PRIORITY = 90;
static const int TEXT_EFFECT_FULL_SCREEN_PRIORITY = 99;
static const float TEXT_EFFECT_SWING_FACTOR = 0.002f;
static const float TEXT_EFFECT_SWING_INERTIA = 0.95f;
// In radians, like m_xZAngle itself: 100 is nearly 16 full turns, so a swing of some degrees stays
// far inside it.
static const float TEXT_EFFECT_SWING_LIMIT = 100.0f;

CFLightingContext* CTextEffect::s_pxLightingContext = nullptr;
// Indexed directly by EPSEStockTextEffect in StandardSource, so the entries must stay in the
// enum's order.
CTextEffect::SStandardSourceNodeInfo CTextEffect::s_axStandardSourceNodes[EPSESTOCK_TEXT_EFFECT_NOOF_ENTRIES] = {
    {"gfxTextPow", nullptr},  {"gfxTextWhack", nullptr}, {"gfxTextZap", nullptr},
    {"gfxTextPoof", nullptr}, {"gfxTextPop", nullptr},   {"gfxTextExplode", nullptr},
};

namespace {

const float kDegrees = 3.14159265f / 180.0f;

float U() { return (float)bmVanillaRand() / 32767.0f; }

// A reference counts as set by its CRC alone, so a layer can be planned before its asset pointer
// is filled in.
bool Names(const TFAssetRef& ref) { return ref.resourceCrc != 0 || ref.clientPtr != nullptr; }

}  // namespace

// --- Shared state ---------------------------------------------------------------------------------------

void CTextEffect::GlobalInit() {
  if (!s_pxLightingContext) s_pxLightingContext = new ("File", 0, 0x1001) CFLightingContext("CFLightingContext");
}

void CTextEffect::GlobalShutdown() {
  if (s_pxLightingContext) s_pxLightingContext->Release();
  // With the pointer null TintSharedLight does nothing, and a later GlobalInit makes a new
  // context.
  s_pxLightingContext = nullptr;
}

void CTextEffect::GlobalInitAtLevelStart() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFWorldSector* worldSector = level ? level->worldSector : nullptr;
  for (SStandardSourceNodeInfo& info : s_axStandardSourceNodes) {
    // Each entry is rewritten, so without a level or world sector the table goes back to null
    // instead of keeping an earlier level's nodes.
    info.m_pxNode = worldSector ? worldSector->FindNode(info.m_sNodeName) : nullptr;
    // The node is given the address of the table's own slot, which is why the loop must run by
    // reference: the address of a local copy would not outlive the loop.
    if (info.m_pxNode) info.m_pxNode->SetPtrToMe(&info.m_pxNode);
  }
}

CTextEffect* CTextEffect::StandardSource(EPSEStockTextEffect which) {
  // The unsigned compare also turns away negative values: -1 becomes the largest unsigned number.
  if ((unsigned int)which >= (unsigned int)EPSESTOCK_TEXT_EFFECT_NOOF_ENTRIES) return nullptr;
  return dynamic_cast<CTextEffect*>(s_axStandardSourceNodes[which].m_pxNode);
}

// --- The node -----------------------------------------------------------------------------------------------

CTextEffect::CTextEffect()
    : TGameNode<CFWorldNodeEffect>("CTextEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fZOffset(0.0f),
      m_fZLimit(TEXT_EFFECT_Z_LIMIT),
      m_boDontDecay(0),
      m_nNumStringVariants(0),
      m_mObjectMatrix{},
      m_xFlash(m_mObjectMatrix),
      m_xText(m_mObjectMatrix),
      m_xSprites(m_mObjectMatrix),
      m_boFullScreenPosition{0.0f, 0.0f, TEXT_EFFECT_FULL_SCREEN_DEPTH, 1.0f},
      m_fScaleFactor(1.0f) {
  m_xFlags.m_unAllFlags = 0;
  m_xFlags.m_boZTest = 1;
  m_xUseFlags.m_unAllFlags = 0;
  memcpy(m_mObjectMatrix, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(m_mScaleMat, bIdentityMatrix, sizeof(TBMatrix));
  m_xZAngle.Init(0.0f, 0.0f, 0.0f, FLT_MAX, 0.0f, TEXT_EFFECT_SWING_LIMIT, -TEXT_EFFECT_SWING_LIMIT);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  const unsigned int extra = g_boTextEffectZipatone ? FFLAGBIT(6) : 0u;
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | extra, FWORLDPOLLFLAG_RENDERFOREGROUND | FFLAGBIT(6));
}

CTextEffect::~CTextEffect() {}

CECTextEffect* CTextEffect::Tuning() const {
  // The node's own parameter block wins over its entity class. The result is null when neither is
  // there or the type does not match, so callers test it before use.
  return dynamic_cast<CECTextEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

unsigned short* CTextEffect::StringAt(unsigned int key, int offset) const {
  unsigned short* s = g_globalData.GetStringByCRC(key, offset, 0);
  return s ? s : g_globalData.GetString(-1);
}

void CTextEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != 0) return;
  const CECTextEffect* s = Tuning();
  m_fZOffset = s ? s->zOffset : 0.0f;
  if (!nodeFlags.cloned) PostCloneFixup();
}

void CTextEffect::InitSprites(bool byResolved) {
  const CECTextEffect* s = Tuning();
  // PostCloneFixup accepts a texture that is merely named, Reset just one whose pointer is filled
  // in. A count of 0 makes the sprite layer skip that list. The caller must have checked Tuning()
  // first.
  const auto has = [byResolved](const TFAssetRef& ref) { return byResolved ? ref.clientPtr != nullptr : Names(ref); };
  m_xSprites.Init(this, has(s->spriteTexture) ? TEXTEFFECT_NOOF_SPRITES : 0u,
                  has(s->sparkleTexture) ? TEXTEFFECT_NOOF_SPARKLES : 0u, has(s->blobTexture) ? TEXTEFFECT_NOOF_BLOBS : 0u,
                  s->borderWidth, s->width, s->height);
}

void CTextEffect::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeEffect::fReplicateNodeData(destPtr);
  CTextEffect* dest = dynamic_cast<CTextEffect*>(destPtr);
  if (!dest) return;
  dest->m_xFlags.m_unAllFlags = m_xFlags.m_unAllFlags;
  // A copied flag would make the new caption's first shutdown step skip Shutdown() and go straight
  // to polling IsFinished().
  dest->m_xFlags.m_boStartedShutdown = 0;
  dest->m_fZOffset = m_fZOffset;
  dest->m_fZLimit = m_fZLimit;
  dest->m_fScaleFactor = m_fScaleFactor;
  memcpy(dest->m_mScaleMat, m_mScaleMat, sizeof(TBMatrix));
  // Must follow the copies above: the fix-up reads the full-screen flag and the scale factor.
  dest->PostCloneFixup();
}

void CTextEffect::PostCloneFixup() {
  foregroundPriority = (signed char)(g_boTextEffectZipatone ? TEXT_EFFECT_FOREGROUND_PRIORITY_ZIPATONE : TEXT_EFFECT_FOREGROUND_PRIORITY);
  extraRenderPriority = (signed char)(foregroundPriority + 1);
  const CECTextEffect* s = Tuning();
  if (!s) return;
  m_xUseFlags.m_unAllFlags = 0;
  m_xUseFlags.m_boText = s->string.attributeCRC != 0;
  m_xUseFlags.m_boFlash = Names(s->flashForegroundTexture);
  m_xUseFlags.m_boSprites = Names(s->spriteTexture) || Names(s->sparkleTexture) || Names(s->blobTexture);
  // The same global decides in Render_Foreground whether the word is drawn there, so it must not
  // change between the two or the word is drawn twice or not at all.
  pollFlags.renderExtra = g_boTextEffectZipatone && m_xUseFlags.m_boText;
  if (m_xUseFlags.m_boSprites) InitSprites(false);
  if (m_xUseFlags.m_boFlash) m_xFlash.Init(this);
  if (m_xUseFlags.m_boText) m_xText.Init(this, StringAt(s->string.attributeCRC, 0), s->textStyle, s->amplitude);
  // Comes after the priorities at the top, because it replaces the foreground one with 99.
  if (m_xFlags.m_boFullScreen) SetFullScreen();
  CalculateBounds();
}

void CTextEffect::SetFullScreen() {
  m_xFlags.m_boFullScreen = 1;
  m_boFullScreenPosition[0] = m_boFullScreenPosition[1] = 0.0f;
  m_boFullScreenPosition[2] = TEXT_EFFECT_FULL_SCREEN_DEPTH;
  m_boFullScreenPosition[3] = 1.0f;
  midgroundPriority = foregroundPriority = (signed char)TEXT_EFFECT_FULL_SCREEN_PRIORITY;
  // A full-screen caption ignores the node's position, so bounds around the node say nothing about
  // whether it can be seen.
  pollFlags.testVisibility = 0;
  pollFlags.visibleThisFrame = 1;
}

void CTextEffect::Reset() {
  m_boDontDecay = 0;
  const CECTextEffect* s = Tuning();
  if (s && m_xUseFlags.m_boSprites) InitSprites(true);
  if (s && m_xUseFlags.m_boFlash) m_xFlash.Init(this);
  if (s && m_xUseFlags.m_boText) {
    const unsigned int key = s->string.attributeCRC;
    unsigned short* missing = g_globalData.GetString(-1);
    // Counted once per caption. The count stays 0 while the key has no string of its own, and the
    // next Reset then looks again.
    if (m_nNumStringVariants == 0) {
      const unsigned short* first = g_globalData.GetStringByCRC(key, 0, 0);
      if (first && first != missing) {
        // The variants "KEY_A", "KEY_B", ... follow the key in the table.
        int count = 1;
        for (;;) {
          const unsigned char suffix[2] = {'_', (unsigned char)('A' + count - 1)};
          // The key's CRC is the starting value, so hashing two more characters gives the CRC of
          // the longer name without needing its text.
          const unsigned short* v = g_globalData.GetStringByCRC(bkCRC32(suffix, 2, key), 0, 0);
          // The first gap ends the search. With KEY, KEY_A and KEY_B present the count is 3; the
          // most it can reach is 26, the key and _A to _Y.
          if (!v || v == missing || count >= 26) break;
          ++count;
        }
        m_nNumStringVariants = count;
      }
    }
    // Offset 0 is the key's own string. With a count of 3, a random 7 gives offset 1, which is
    // KEY_A.
    const int offset = m_nNumStringVariants ? bmVanillaRand() % m_nNumStringVariants : 0;
    m_xText.Init(this, StringAt(key, offset), s->textStyle, s->amplitude);
  }
  m_xFlags.m_boStartedShutdown = 0;
  CFWorldNodeEffect::Reset();
  if (s) {
    const float variation = s->zAngleVariation;
    if (s->style == EPSETEXT_EFFECT_STYLE_POP) {
      // This style holds a fixed tilt: value and aim are equal and the factor is 0. An angle of 10
      // with a variation of 5 lands between 5 and 15 degrees.
      const float a = (s->zAngle + (2.0f * U() - 1.0f) * variation) * kDegrees;
      m_xZAngle.Init(a, a, 0.0f, FLT_MAX, 0.0f, TEXT_EFFECT_SWING_LIMIT, -TEXT_EFFECT_SWING_LIMIT);
    } else {
      float value = 0.0f, aim = 0.0f;
      if (variation != 0.0f) {
        const float a1 = (2.0f * U() - 1.0f) * variation;
        const float a2 = (2.0f * U() - 1.0f) * variation;
        const float sign = a1 > 0.0f ? 1.0f : a1 < 0.0f ? -1.0f : 0.0f;
        // The start is pushed a further full variation to the side a1 already lies on, so that the
        // swing is visible. With angle 0, variation 10, a1 = 4 and a2 = -3 it runs from 14 degrees
        // towards -3.
        value = (s->zAngle + a1 + sign * variation) * kDegrees;
        aim = (s->zAngle + a2) * kDegrees;
      }
      m_xZAngle.Init(value, aim, TEXT_EFFECT_SWING_FACTOR, FLT_MAX, TEXT_EFFECT_SWING_INERTIA, TEXT_EFFECT_SWING_LIMIT,
                     -TEXT_EFFECT_SWING_LIMIT);
    }
  }
  // A zero step builds the matrices from the new start values, so the first draw does not use
  // those of the previous run.
  Update(0.0f);
}

void CTextEffect::Update() {
  if (!Flag(FEFFECTFLAG_FINISHED)) Update(CFSystem::deltaT60ths);
  // The hold lasts for one update; whoever wants to keep the caption up must set it again each
  // frame.
  m_boDontDecay = 0;
  // Update(float) zeroes the running time when the caption finishes, so restartTime then counts
  // from that moment.
  if (Flag(FEFFECTFLAG_FINISHED | FEFFECTFLAG_SHUTTINGDOWN) && timeRunningSeconds + CFSystem::deltaTSeconds > restartTime &&
      Flag(FEFFECTFLAG_RESTART)) {
    CFWorldNodeEffect::Restart();
    timeRunningSeconds = 0.0f;
  }
  CFWorldNodeEffect::Update();
}

void CTextEffect::Update(float dt) {
  // While held, a caption neither begins its wind-down nor checks for its end. Otherwise the first
  // step of the phase calls Shutdown once and the later ones poll IsFinished.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !m_boDontDecay) {
    if (!m_xFlags.m_boStartedShutdown) {
      Shutdown();
    } else if (IsFinished()) {
      SetFlag(FEFFECTFLAG_FINISHED, 1);
      timeRunningSeconds = 0.0f;
      return;
    }
  }
  const CECTextEffect* s = Tuning();
  float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (m_xFlags.m_boFullScreen) {
    memcpy(p, m_boFullScreenPosition, sizeof p);
  } else {
    float world[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (transform) memcpy(world, transform->position, sizeof(float) * 3);
    // The offset moves the caption along the line from the camera through the node: with the
    // camera at the origin and the node at z 400, -50 gives 350. A node exactly at the camera has
    // no such direction and stays put.
    if (m_fZOffset != 0.0f) {
      const float d[3] = {world[0] - bViewInfo.position[0], world[1] - bViewInfo.position[1], world[2] - bViewInfo.position[2]};
      const float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      if (len > 0.0f)
        for (int i = 0; i < 3; ++i) world[i] += d[i] / len * m_fZOffset;
    }
    bdXFormWorldToView(p, world, 1);
    // Pushed back to the nearest allowed depth; behind the camera it is left alone.
    if (m_fZLimit != 0.0f && p[2] >= 0.0f && p[2] < m_fZLimit) p[2] = m_fZLimit;
  }
  m_xZAngle.Update(dt);
  bmVanillaMatZRotation(m_mObjectMatrix, m_xZAngle.m_value);
  if (m_fScaleFactor != 1.0f) bmGCMatMultiply44(m_mObjectMatrix, m_mObjectMatrix, m_mScaleMat);
  // The position is written after the scale is multiplied in, so the scale cannot shift it.
  // yOffset is added in view space and so acts along the screen's vertical, whichever way the
  // camera faces.
  m_mObjectMatrix[3][0] = p[0];
  m_mObjectMatrix[3][1] = p[1] + (s ? s->yOffset : 0.0f);
  m_mObjectMatrix[3][2] = p[2];
  m_mObjectMatrix[3][3] = 1.0f;
  // The layers read m_mObjectMatrix through their reference, so they must be updated after it is
  // complete.
  if (m_xUseFlags.m_boText) m_xText.Update(dt);
  // The flash counts in sixtieths: 0.25 seconds is passed as 15.
  if (m_xUseFlags.m_boFlash) m_xFlash.Update(dt, timeRunningSeconds * 60.0f);
  if (m_xUseFlags.m_boSprites) m_xSprites.Update(dt, m_boDontDecay);
}

void CTextEffect::Shutdown() {
  if (m_xUseFlags.m_boText) m_xText.Shutdown();
  if (m_xUseFlags.m_boFlash) m_xFlash.Shutdown();
  if (m_xUseFlags.m_boSprites) {
    m_xSprites.m_xSparkles.Shutdown();
    m_xSprites.m_xBlobs.Shutdown();
    // The main sprites get no Shutdown call: they shrink anyway, and this flag makes Update speed
    // that up.
    m_xSprites.m_boShuttingDown = 1;
  }
  m_xFlags.m_boStartedShutdown = 1;
}

int CTextEffect::IsFinished() {
  // Just the layers in use are asked, so a missing one cannot hold the caption back.
  if (m_xUseFlags.m_boText && !m_xText.IsFinished()) return 0;
  if (m_xUseFlags.m_boFlash && !m_xFlash.IsFinished()) return 0;
  if (m_xUseFlags.m_boSprites && !(m_xSprites.m_xSprites.IsFinished() && m_xSprites.m_xSparkles.IsFinished() &&
                                   m_xSprites.m_xBlobs.IsFinished()))
    return 0;
  return 1;
}

void CTextEffect::SetBackColour() {
  if (const CECTextEffect* s = Tuning()) TintSharedLight(s->backgroundColour);
}

void CTextEffect::SetForeColour() {
  if (const CECTextEffect* s = Tuning()) TintSharedLight(s->foregroundColour);
}

void CTextEffect::TintSharedLight(const TFColour& c) {
  // One context serves all captions, so a tint lasts until the next call; the drawing code sets it
  // again whenever the colour has to change.
  if (!s_pxLightingContext) return;
  s_pxLightingContext->SetAmbientColour(c.r, c.g, c.b, EFCHANGETYPE_INSTANT, 60.0f);
  s_pxLightingContext->fActivate();
}

int CTextEffect::CalculateBounds() {
  const float h = m_fScaleFactor * TEXT_EFFECT_BOUNDS;
  bounds.xMin = bounds.yMin = bounds.zMin = -h;
  bounds.xMax = bounds.yMax = bounds.zMax = h;
  bounds.pad1 = bounds.pad2 = 1.0f;
  // Twice the distance to the cube's corner: at scale 1 the corner lies at 173.2 and the radius is
  // 346.4. Call again after changing the scale factor.
  boundingRadius = 2.0f * h * sqrtf(3.0f);
  return 1;
}

void CTextEffect::BeginDraw() {
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, m_xFlags.m_boZTest ? 3u : 1u, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, m_xFlags.m_boZWrite, 0);
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  // The caption's matrices are in view space.
  bdSetViewIdentity();
  bdSetupView();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // There is one slot for the saved context, so a BeginDraw must be closed by EndDraw before the
  // next.
  m_pxSavedLightingContext = level ? level->lightingContext : nullptr;
  if (level) level->SetLightingContext(s_pxLightingContext);
}

void CTextEffect::EndDraw() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level) {
    level->SetLightingContext(m_pxSavedLightingContext);
    // Tinting made the shared context current, so the level's own has to be activated again as
    // well as put back.
    if (m_pxSavedLightingContext) m_pxSavedLightingContext->fActivate();
    // Replaces the identity view set by BeginDraw with the camera's.
    if (level->cameraContext) level->cameraContext->SetupView();
  }
  m_pxSavedLightingContext = nullptr;
  bdSetRenderState(BDRENDERSTATE_ZTEST, 3, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
}

void CTextEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECTextEffect* s = Tuning();
  // Leaves before BeginDraw, so the pair stays balanced.
  if (!s) return;
  BeginDraw();
  if (m_xUseFlags.m_boSprites) {
    // Borders go first, then the flash, then the bodies, so the flash covers the sprites' borders
    // but not their bodies.
    SetBackColour();
    m_xSprites.m_xSprites.DrawBackground(fAssetTexture(s->spriteTexture));
    m_xSprites.m_xBlobs.DrawBackground(fAssetTexture(s->blobTexture));
  }
  if (m_xUseFlags.m_boFlash) m_xFlash.Draw(fAssetTexture(s->flashForegroundTexture), fAssetTexture(s->flashBackgroundTexture));
  if (m_xUseFlags.m_boSprites) {
    SetForeColour();
    m_xSprites.m_xSprites.DrawForeground(fAssetTexture(s->spriteTexture));
    m_xSprites.m_xBlobs.DrawForeground(fAssetTexture(s->blobTexture));
    // Sparkles have no border pass; their bodies take the background colour instead.
    SetBackColour();
    m_xSprites.m_xSparkles.DrawForeground(fAssetTexture(s->sparkleTexture));
  }
  if (m_xUseFlags.m_boText && !g_boTextEffectZipatone) m_xText.Draw();
  EndDraw();
}

void CTextEffect::Render_Extra(TFRoomViewInfo*) {
  BeginDraw();
  if (m_xUseFlags.m_boText) m_xText.Draw();
  EndDraw();
}
