// The sneaking game's guard (see the header).
#include "CPropSneakyBunlet.h"

#include <string.h>

#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const float SNEAKY_Z_RELEASE_INTERVAL = 0.8f;
// Full alpha 1.0 lasts 2.5 s at this rate. The three releases come 0.8 s apart, so the first
// sprite is renewed about 0.9 s after the third appears and the stream looks even.
static const float SNEAKY_Z_FADE_PER_SECOND = 0.4f;
// Drift, rise and shrink are amounts per update, not per second. At 60 updates a second a sprite's
// 2.5 s life moves it 300 across and 315 up, and shrinks it from 50 to 12.5.
static const float SNEAKY_Z_DRIFT_X = 2.0f;
static const float SNEAKY_Z_RISE_Y = 2.1f;
static const float SNEAKY_Z_SHRINK = 0.25f;
static const float SNEAKY_Z_START_SIZE = 50.0f;
static const float SNEAKY_Z_START_OFFSET[3] = {0.0f, 150.0f, 150.0f};

CPropSneakyBunlet::CPropSneakyBunlet()
    : CGameNodeClass("CPropSneakyBunlet", kGameFamilyProp),
      m_pxSpriteData(nullptr),
      m_fTimeInterval(0.0f),
      m_nZNoReleased(0),
      m_boFinish(0),
      m_pxTexture(nullptr) {}

CPropSneakyBunlet::~CPropSneakyBunlet() {
  if (m_pxSpriteData) bkHeapFree(m_pxSpriteData);
  m_pxSpriteData = nullptr;
}

void CPropSneakyBunlet::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The first pass makes and clears the sprite slots; later passes go on to the texture, which
  // needs the current level and its sector.
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (!m_pxSpriteData)
      m_pxSpriteData = (CSpriteData*)bkHeapAlloc(sizeof(CSpriteData) * SNEAKY_BUNLET_NOOF_SPRITES, "CPropSneakyBunlet", 0, 0x1001);
    if (m_pxSpriteData) memset(m_pxSpriteData, 0, sizeof(CSpriteData) * SNEAKY_BUNLET_NOOF_SPRITES);
    m_boFinish = 0;
    m_fTimeInterval = 0.0f;
    m_nZNoReleased = 0;
    return;
  }
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // A texture already registered is kept, so further passes do not register another.
  if (!level || !level->worldSector || !feResourceHandler || m_pxTexture) return;
  CFTextureResource* texture =
      new ("File", 0, 0x1001) CFTextureResource(bkStringLwrCRC(level->worldSector->packageName, 0), "t_sleepy_z");
  m_pxTexture = texture ? static_cast<CFTextureResource*>(feResourceHandler->RegisterClient(texture, level, 0)) : nullptr;
}

void CPropSneakyBunlet::Update() {
  CPropCharacter::Update();
  Update_ZSprites();
}

void CPropSneakyBunlet::ResetSprite(CSpriteData* i_pxSprite) {
  // The offset is added along the world axes, without the guard's rotation. The position is taken
  // once at release, so a sprite already floating does not follow the guard.
  for (int k = 0; k < 3; ++k)
    i_pxSprite->vPosition[k] = (nextTransform ? nextTransform->position[k] : 0.0f) + SNEAKY_Z_START_OFFSET[k];
  i_pxSprite->vPosition[3] = 1.0f;
  i_pxSprite->boEnabled = 1;
  i_pxSprite->fAlpha = 1.0f;
  i_pxSprite->fDimension = SNEAKY_Z_START_SIZE;
}

void CPropSneakyBunlet::ResetAllSprites() {
  if (m_pxSpriteData) memset(m_pxSpriteData, 0, sizeof(CSpriteData) * SNEAKY_BUNLET_NOOF_SPRITES);
  m_boFinish = 0;
  m_nZNoReleased = 0;
}

void CPropSneakyBunlet::Update_ZSprites() {
  if (!m_pxSpriteData) return;
  // The release count doubles as the index of the next unused slot. Once it reaches three this
  // block rests, and each slot is renewed by its own fading below.
  if (m_nZNoReleased < SNEAKY_BUNLET_NOOF_SPRITES) {
    m_fTimeInterval -= CFSystem::deltaTSeconds;
    if (m_fTimeInterval <= 0.0f) {
      m_fTimeInterval = SNEAKY_Z_RELEASE_INTERVAL;
      ResetSprite(&m_pxSpriteData[m_nZNoReleased]);
      ++m_nZNoReleased;
    }
  }
  for (int i = 0; i < SNEAKY_BUNLET_NOOF_SPRITES; ++i) {
    CSpriteData& s = m_pxSpriteData[i];
    if (!s.boEnabled) continue;
    s.fAlpha -= CFSystem::deltaTDebugSeconds * SNEAKY_Z_FADE_PER_SECOND;
    s.vPosition[0] += SNEAKY_Z_DRIFT_X;
    s.fDimension -= SNEAKY_Z_SHRINK;
    s.vPosition[1] += SNEAKY_Z_RISE_Y;
    if (s.fAlpha <= 0.0f) {
      // With m_boFinish set, a sprite is switched off as it fades out, so the stream thins out
      // instead of vanishing at once.
      if (m_boFinish)
        s.boEnabled = 0;
      else
        ResetSprite(&s);
    }
  }
}

unsigned char CPropSneakyBunlet::SpriteAlphaByte(const CSpriteData& i_xSprite) {
  // A spent sprite's alpha is below 0: drawn as 0, never wrapped round to a bright byte.
  if (i_xSprite.fAlpha <= 0.0f) return 0;
  // Full alpha maps to 127, the same value passed for red, green and blue; 0.5 gives 63.
  const int a = (int)(i_xSprite.fAlpha * 127.0f);
  return (unsigned char)(a > 127 ? 127 : a);
}

void CPropSneakyBunlet::Render_Foreground(TFRoomViewInfo* roomView) {
  CPropCharacter::Render_Foreground(roomView);
  Render_ZSprites();
}

void CPropSneakyBunlet::Render_ZSprites() {
  if (!m_pxSpriteData) return;
  // The three pushed states are popped in reverse order at the end, so a return added between them
  // would leave the states pushed.
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, m_pxTexture ? m_pxTexture->texturePtr : nullptr);
  // Disabled slots are drawn too, but show nothing: a cleared slot has size 0 and alpha 0, a
  // finished one alpha byte 0.
  for (int i = 0; i < SNEAKY_BUNLET_NOOF_SPRITES; ++i) {
    const CSpriteData& s = m_pxSpriteData[i];
    _TBPrimVertex verts[4];
    UtilPlotFlatSprite3D(s.vPosition, s.fDimension, 0.0f, 0, 0, 127, 127, 127, SpriteAlphaByte(s), verts);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, 4);
  }
  bdPopRenderState(BDRENDERSTATE_ZWRITE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
}
