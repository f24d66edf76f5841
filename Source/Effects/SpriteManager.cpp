/*
 * Sorts new sprites into batches and draws those batches in two passes. AddSprite picks the opaque
 * or the blended list, looks there for a batch with matching settings and creates one if needed,
 * then lets the batch make the sprite. Update advances the batch timers, and each render pass sets
 * the states common to its list before RenderList hands over to the batches, which set their own
 * texture, blend mode and depth write. The constructor publishes the manager in g_globalData and
 * the destructor withdraws it.
 */
#include "SpriteManager.h"

#include "Game/CGlobalData.h"
#include "Sprite.h"
#include "SpriteList.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "qexpEntityClassTypes.h"

#define SPRITE_TAG "File", 0, 0x1001

namespace {

const int SPRITE_MANAGER_MIDGROUND_PRIORITY = 0;
const int SPRITE_MANAGER_FOREGROUND_PRIORITY = 30;

// The next link is read after f returns, so f must not unlink or delete the batch it is given. The
// list is circular through m_head, which is where the walk ends.
template <class F>
void ForEachBatch(Util_CList& list, F f) {
  for (Util_CListEntry* e = list.GetFirst(); e; e = e->m_next == &list.m_head ? nullptr : e->m_next)
    f(static_cast<CSpriteList*>(e));
}

}  // namespace

CSpriteManager::CSpriteManager()
    : TGameNode<CFWorldNodeRefPoint>("CSpriteManager", kGameFamilyRefPoint), m_pxWorld(nullptr) {
  pollFlags.update = 1;
  pollFlags.renderMidground = 1;
  pollFlags.renderForeground = 1;
  pollFlags.testVisibility = 0;
  g_globalData.m_pxSpriteManager = this;
}

CSpriteManager::~CSpriteManager() {
  // A manager created later may have taken the global pointer over; that one is left registered.
  if (g_globalData.m_pxSpriteManager == this) g_globalData.m_pxSpriteManager = nullptr;
  m_midgroundList.Clear(1);
  m_foregroundList.Clear(1);
}

void CSpriteManager::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(worldPtr, passNumber);
  // Taken on each pass, while the priorities below wait for the last one.
  if (worldPtr) m_pxWorld = worldPtr;
  if (passNumber != fLastFixupPassNumber) return;
  midgroundPriority = SPRITE_MANAGER_MIDGROUND_PRIORITY;
  foregroundPriority = SPRITE_MANAGER_FOREGROUND_PRIORITY;
}

void CSpriteManager::Update() {
  CFWorldNodeRefPoint::Update();
  ForEachBatch(m_midgroundList, [](CSpriteList* b) { b->Update(); });
  ForEachBatch(m_foregroundList, [](CSpriteList* b) { b->Update(); });
}

CSprite* CSpriteManager::AddSprite(CFResource* i_textureResource, int i_alphaBlendMode, float* i_worldPos,
                                   float i_width, float i_height, float i_angle, unsigned char i_uFlip,
                                   unsigned char i_vFlip, unsigned char i_r, unsigned char i_g, unsigned char i_b,
                                   unsigned char i_a, float i_zBias, int i_numFrames, int i_framesAcross,
                                   int i_frameSize, int i_frameRate, int i_frameOffset, int i_zWrite,
                                   CFWorldNodeRoom* i_pxRoom) {
  // A blended sprite with alpha 127 goes to the foreground; with alpha 128 or more it counts as
  // opaque, goes to the midground and is stored with alpha 127.
  Util_CList& list =
      i_alphaBlendMode == EPSEALPHABLENDMODE_NONE || i_a >= 128 ? m_midgroundList : m_foregroundList;
  // Must mirror the conversion in CSpriteList's constructor, since it is compared with the value
  // stored there.
  const int storedBlend = i_alphaBlendMode == EPSEALPHABLENDMODE_NONE ? 0 : i_alphaBlendMode;
  CSpriteList* batch = nullptr;
  // The walk cannot stop early, so the test of batch keeps the first match. Frame count, frames
  // across and frame size are not compared: a sprite that joins an existing batch animates with
  // that batch's layout.
  ForEachBatch(list, [&](CSpriteList* b) {
    if (!batch && b->m_textureResource == i_textureResource && b->m_frameRate == i_frameRate &&
        b->m_boZWrite == i_zWrite && b->m_alphaBlendMode == storedBlend)
      batch = b;
  });
  if (!batch) {
    batch = new (SPRITE_TAG) CSpriteList(this, i_textureResource, i_alphaBlendMode, i_numFrames, i_framesAcross,
                                         i_frameSize, i_frameRate, i_zWrite);
    if (!batch) return nullptr;
    // Linked before the sprite is made; should that fail, the empty batch stays and RenderList
    // passes over it.
    list.AddEntry(batch, 1);
  }
  return batch->AddSprite(i_worldPos, i_width, i_height, i_angle, i_uFlip, i_vFlip, i_r, i_g, i_b, i_a, i_zBias,
                          i_frameOffset, i_pxRoom);
}

void CSpriteManager::RenderList(Util_CList* i_list) {
  ForEachBatch(*i_list, [](CSpriteList* b) {
    if (b->GetNumEntries() > 0) b->Render();
  });
}

void CSpriteManager::Render_Midground(TFRoomViewInfo*) {
  // An empty list leaves the render states untouched.
  if (!m_midgroundList.GetNumEntries()) return;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetIdentityObjectMatrix();
  RenderList(&m_midgroundList);
}

void CSpriteManager::Render_Foreground(TFRoomViewInfo*) {
  if (!m_foregroundList.GetNumEntries()) return;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
  bdSetIdentityObjectMatrix();
  RenderList(&m_foregroundList);
}
