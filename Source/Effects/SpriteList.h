// A batch of world sprites sharing a texture, a blend mode, a frame rate and a depth-write setting,
// drawn as one triangle strip (its squares joined by degenerate triangles) from the level's shared
// vertex buffer. All its sprites animate in step from the batch's timer, each offset by its own frame.
#pragma once
#include "Game/Util_CList.h"

class CFMode_World;
class CFResource;
class CFWorldNodeRoom;
class CSprite;
class CSpriteManager;

/// The frame tables' size: a batch animates through at most this many frames.
#define SPRITE_LIST_MAX_FRAMES 64

class CSpriteList : public Util_CList, public Util_CListEntry {
 public:
  /// A frame count above the tables' size is cut to it and frames across below 1 become 1, each
  /// with a logged warning.
  CSpriteList(CSpriteManager* i_manager, CFResource* i_textureResource, int i_alphaBlendMode, int i_numFrames,
              int i_framesAcross, int i_frameSize, int i_frameRate, int i_zWrite);
  ~CSpriteList() override {}

  /// A new sprite linked at the end of the batch (alpha above 127 is stored as 127); null when out of memory.
  CSprite* AddSprite(float* i_worldPos, float i_width, float i_height, float i_angle, unsigned char i_uFlip,
                     unsigned char i_vFlip, unsigned char i_r, unsigned char i_g, unsigned char i_b,
                     unsigned char i_a, float i_zBias, int i_frameOffset, CFWorldNodeRoom* i_pxRoom);
  /// Advances the batch's timer.
  void Update();
  /// Writes the visible sprites into the shared vertex buffer and draws them as one strip.
  void Render();
  /// The animation frame every sprite of the batch adds its offset to.
  int FrameBase() const;

  CSpriteManager* m_manager;
  CFResource* m_textureResource;
  int m_alphaBlendMode;  // EPSEAlphaBlendMode; none is stored as 0
  float m_timer;         // seconds since the batch was made
  int m_frameRate;       // passes through all frames per 60 seconds; 0: not animated
  int m_numFrames;
  int m_framesAcross;
  int m_frameSize;  // texels
  float m_frameU[SPRITE_LIST_MAX_FRAMES];
  float m_frameV[SPRITE_LIST_MAX_FRAMES];
  float m_uvStep;
  int m_boZWrite;
};
