/*
 * Keeps one sprite at the node's position, built from the tuning of its entity class. Creation is
 * tried when resource clients are registered and again on each Update until it succeeds, so a
 * texture that arrives late only delays the sprite. Update also runs the fade-in, while showing,
 * hiding and sector loading put the sprite into its list or take it out. The node owns the sprite
 * and deletes it in its destructor.
 */
#include "RefPointSprite.h"

#include "Game/CGlobalData.h"
#include "Sprite.h"
#include "SpriteList.h"
#include "SpriteManager.h"
#include "bMaths/scalar.h"
#include "feCore/CFResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "qexp_RefPointSprite.h"

namespace {

const int REF_POINT_SPRITE_FRAME_OFFSETS = 100;

}  // namespace

CRefPointSprite::CRefPointSprite()
    : m_sprite(nullptr),
      m_spriteList(nullptr),
      m_nFrameOffset(bmVanillaRand() % REF_POINT_SPRITE_FRAME_OFFSETS),
      m_boFadeIn(0),
      m_fCurrFadeTime(0.0f),
      m_fFadeInTime(0.0f) {
  pollFlags.sectorLoad = 1;
}

CRefPointSprite::~CRefPointSprite() { delete m_sprite; }

const CECRefPointSprite* CRefPointSprite::Tuning() const { return dynamic_cast<const CECRefPointSprite*>(entityClass); }

void CRefPointSprite::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  pollFlags.update = 1;
  // The node starts out visible exactly when it is enabled.
  nodeFlags.visible = nodeFlags.enabled;
}

void CRefPointSprite::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                              unsigned int localPackageCRC) {
  CFWorldNodeRefPoint::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  CreateSprite(-1);
}

void CRefPointSprite::CreateSprite(int i_nFrameOffset) {
  // Here -1 keeps the present offset, whereas in SetFrameOffset it draws a new random one. The
  // offset is stored before the checks below, so an attempt that fails still leaves it for the
  // next.
  if (i_nFrameOffset != -1) m_nFrameOffset = i_nFrameOffset;
  CSpriteManager* manager = g_globalData.m_pxSpriteManager;
  const CECRefPointSprite* t = Tuning();
  if (m_sprite || !manager || !t || !transform) return;
  CFResource* texture = dynamic_cast<CFResource*>(t->texture.clientPtr);
  // Leaves m_sprite null, which is what makes Update try again.
  if (!texture || !texture->clientFlags.inMemory) return;
  m_sprite = manager->AddSprite(texture, t->blendMode, transform->position, t->spriteSize, t->spriteSize, 0.0f, 0, 0,
                                127, 127, 127, 127, 0.0f, t->numFrames, t->framesAcross, t->frameSize, t->frameRate,
                                m_nFrameOffset, t->zWrite, room);
  if (!m_sprite) return;
  // The sprite holds the address of this member, so the node must stay at the same place in memory
  // while the sprite lives.
  m_sprite->m_ptrToMe = &m_sprite;
  m_spriteList = m_sprite->m_list;
}

void CRefPointSprite::Update() {
  CFWorldNodeRefPoint::Update();
  if (!m_sprite) CreateSprite(-1);
  // The fade clock stands still until there is a sprite, so a fade started early still runs its
  // full length.
  if (!m_sprite || !m_boFadeIn) return;
  m_fCurrFadeTime += CFSystem::deltaTSeconds;
  // Truncated to 0..127 scale: 0.5 s into a 2 s fade gives 31.75, so 31. A fade time of zero goes
  // straight to 127, which also avoids the division.
  const int alpha = m_fFadeInTime > 0.0f ? (int)(m_fCurrFadeTime / m_fFadeInTime * 127.0f) : 127;
  if (alpha > 126) {
    m_sprite->m_a = 127;
    m_fFadeInTime = 0.0f;
    m_boFadeIn = 0;
  } else {
    m_sprite->m_a = (unsigned char)(alpha < 0 ? 0 : alpha);
  }
}

// Only sets the fade up; the sprite's alpha changes at the next Update.
void CRefPointSprite::StartFadeIn(float i_fFadeTime) {
  m_boFadeIn = 1;
  m_fCurrFadeTime = 0.0f;
  m_fFadeInTime = i_fFadeTime;
}

void CRefPointSprite::SetFrameOffset(int i_nFrameOffset) {
  m_nFrameOffset = i_nFrameOffset == -1 ? bmVanillaRand() % REF_POINT_SPRITE_FRAME_OFFSETS : i_nFrameOffset;
  if (m_sprite) m_sprite->m_frameOffset = m_nFrameOffset;
}

// Relies on the list remembered when the sprite was created; before that it does nothing.
void CRefPointSprite::LinkSprite(int linked) {
  if (!m_sprite || !m_spriteList) return;
  if (linked)
    m_spriteList->AddEntry(m_sprite, 1);
  else
    m_spriteList->SubEntry(m_sprite);
}

void CRefPointSprite::ShowNode(int isVisible) {
  CFWorldNodeRefPoint::ShowNode(isVisible);
  LinkSprite(isVisible);
}

void CRefPointSprite::SectorLoaded() {
  // A disabled node's sprite is not linked by its sector loading.
  if (nodeFlags.enabled) LinkSprite(1);
}

void CRefPointSprite::SectorUnloaded() {
  if (nodeFlags.enabled) LinkSprite(0);
}
