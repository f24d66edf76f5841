/*
 * Turns the linked sprites of one texture batch into a single triangle strip. The constructor
 * works out the texture corner of each animation frame once, Update advances a timer shared by the
 * batch, and FrameBase converts that timer into a frame number. Render then walks the sprites in
 * list order, skips those that are hidden or off screen, and writes the rest straight into the
 * level's locked vertex buffer. The lock and the unlocking draw call form a pair inside Render, so
 * no vertices are kept between frames.
 */
#include "SpriteList.h"

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Graphics.h"
#include "Sprite.h"
#include "SpriteManager.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "feCore/CFResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "qexpEntityClassTypes.h"

#define SPRITE_TAG "File", 0, 0x1001

namespace {

/// Vertex slots a sprite takes in the strip: two degenerate joins and its square.
const int SPRITE_STRIP_SLOTS = 6;

}  // namespace

CSpriteList::CSpriteList(CSpriteManager* i_manager, CFResource* i_textureResource, int i_alphaBlendMode,
                         int i_numFrames, int i_framesAcross, int i_frameSize, int i_frameRate, int i_zWrite)
    : m_manager(i_manager),
      m_textureResource(i_textureResource),
      m_alphaBlendMode(i_alphaBlendMode == EPSEALPHABLENDMODE_NONE ? 0 : i_alphaBlendMode),
      m_timer(0.0f),
      m_frameRate(i_frameRate),
      m_numFrames(i_numFrames),
      m_framesAcross(i_framesAcross),
      m_frameSize(i_frameSize),
      m_frameU{},
      m_frameV{},
      m_uvStep(0.0f),
      m_boZWrite(i_zWrite) {
  // The frame tables have a fixed size, so the count has to be cut before the loop below fills
  // them.
  if (m_numFrames > SPRITE_LIST_MAX_FRAMES) {
    bkPrintf("WARNING: CSpriteList: %d frames; the batch animates through the first %d\n", m_numFrames,
             SPRITE_LIST_MAX_FRAMES);
    m_numFrames = SPRITE_LIST_MAX_FRAMES;
  }
  // Zero would divide by zero in the frame size and in the column and row sums.
  if (m_framesAcross < 1) {
    bkPrintf("WARNING: CSpriteList: %d frames across; 1 is used\n", m_framesAcross);
    m_framesAcross = 1;
  }
  int W = 0, H = 0;
  _TBTexture* texture = m_textureResource ? m_textureResource->texturePtr : nullptr;
  if (texture) bdGetTextureInfo(texture, &W, &H, nullptr, nullptr, nullptr);
  // Without a texture there are no texels to divide into frames: one texel stands in.
  const float width = W > 0 ? (float)W : 1.0f;
  if (m_frameSize == 0) m_frameSize = W / m_framesAcross;
  // Frames are numbered along the rows. With a texture 256 texels wide, 4 frames across and 64
  // texels a frame, frame 5 is column 1, row 1 and starts at (0.25, 0.25).
  for (int i = 0; i < m_numFrames; ++i) {
    const int column = i % m_framesAcross;
    const int row = (int)((float)i / (float)m_framesAcross);
    m_frameU[i] = (float)(column * m_frameSize) / width;
    m_frameV[i] = (float)(row * m_frameSize) / width;
  }
  m_uvStep = (float)(m_frameSize - 1) / width;
}

CSprite* CSpriteList::AddSprite(float* i_worldPos, float i_width, float i_height, float i_angle, unsigned char i_uFlip,
                                unsigned char i_vFlip, unsigned char i_r, unsigned char i_g, unsigned char i_b,
                                unsigned char i_a, float i_zBias, int i_frameOffset, CFWorldNodeRoom* i_pxRoom) {
  CSprite* s = new (SPRITE_TAG) CSprite();
  if (!s) return nullptr;
  AddEntry(s, 1);
  s->m_worldPos = i_worldPos;
  s->m_width = i_width;
  s->m_height = i_height;
  s->m_angle = i_angle;
  s->m_uFlip = i_uFlip;
  s->m_vFlip = i_vFlip;
  s->m_r = i_r, s->m_g = i_g, s->m_b = i_b;
  s->m_a = i_a >= 128 ? 127 : i_a;
  s->m_zBias = i_zBias;
  s->m_frameOffset = i_frameOffset;
  s->m_pxRoom = i_pxRoom;
  return s;
}

void CSpriteList::Update() { m_timer += CFSystem::deltaTSeconds; }

int CSpriteList::FrameBase() const {
  if (m_frameRate == 0) return 0;
  // Grows without wrapping; Render takes the remainder. At rate 30 with 8 frames, one second gives
  // 1 * 0.5 * 8 = frame 4 and three seconds give 12, which shows as frame 4 again.
  return (int)(m_timer * ((float)m_frameRate / 60.0f) * (float)m_numFrames);
}

void CSpriteList::Render() {
  CFMode_World* world = g_globalData.m_pxCurrentLevel;
  if (!world && m_manager) world = m_manager->m_pxWorld;
  if (!world) return;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  static char label[] = "3D Verts";
  const int F = FrameBase();
  // n is the number of vertices written so far. It starts at -2 because the first sprite needs no
  // join: its square lands in slots 0 to 3 and n becomes 4, the next one lands in 6 to 9 and n
  // becomes 10.
  int n = -2;
  for (Util_CListEntry* e = GetFirst(); e; e = e->m_next == &m_head ? nullptr : e->m_next) {
    CSprite* s = static_cast<CSprite*>(e);
    // A sprite is written only where its slots are free (the first one included).
    if (n + SPRITE_STRIP_SLOTS > available) break;
    if (s->m_pxRoom && !s->m_pxRoom->roomFlags.foundVisible) continue;
    if (s->m_a == 0 || !s->m_worldPos) continue;
    const float src[4] = {s->m_worldPos[0], s->m_worldPos[1], s->m_worldPos[2], 1.0f};
    float p[4];
    bdProjectVertices(p, src, 1);
    // Written as a negated range test so that a depth that is not a number is rejected too.
    if (!(p[2] >= 0.0f && p[2] <= 1.0f)) continue;
    const float w = s->m_width;
    if (p[0] + w <= -bViewInfo.halfWidth || p[0] - w >= bViewInfo.halfWidth || p[1] + w <= -bViewInfo.halfHeight ||
        p[1] - w >= bViewInfo.halfHeight)
      continue;
    _TBPrimVertex* at = verts + n + 2;
    UtilPlotFlatSprite3D(s->m_worldPos, w, s->m_angle, s->m_uFlip, s->m_vFlip, s->m_r, s->m_g, s->m_b, s->m_a, at);
    if (m_numFrames > 1) {
      int k = (F + s->m_frameOffset) % m_numFrames;
      // The remainder of a negative number is negative in C++: offset -3 at base 0 with 8 frames
      // gives -3, and becomes frame 5.
      if (k < 0) k += m_numFrames;
      const float U = m_frameU[k], V = m_frameV[k], st = m_uvStep;
      const float us[4] = {U + st, U, U + st, U}, vs[4] = {V + st, V + st, V, V};
      for (int i = 0; i < 4; ++i) at[i].u = us[i], at[i].v = vs[i];
    }
    // Repeats the previous square's last corner and this square's first, which makes the triangles
    // between the two squares degenerate and therefore invisible.
    if (n >= 0) {
      at[-1] = at[0];
      at[-2] = at[-3];
    }
    n += SPRITE_STRIP_SLOTS;
  }
  if (n > 3) {
    bdSetTexture(0, m_textureResource ? m_textureResource->texturePtr : nullptr);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)m_alphaBlendMode, 0);
    bdSetRenderState(EPSERENDERSTATE_ZWRITE, (unsigned int)m_boZWrite, 0);
    world->UnlockAndDraw3DVertexBuffer(n, BDPRIMTYPE_TRIANGLESTRIP, label);
  } else {
    // The buffer was locked above, so it is handed back even when no sprite was written.
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
  }
}
