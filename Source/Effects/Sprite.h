// A world sprite: a camera-facing textured square held as a small record in its batch (CSpriteList),
// drawn with the rest of the batch by the level's sprite manager. Its position points into its owner's
// data, so the sprite follows its owner without being updated.
#pragma once
#include "Game/Util_CList.h"

class CFWorldNodeRoom;

class CSprite : public Util_CListEntry {
 public:
  CSprite();
  /// Unlinks the sprite and clears its owner's pointer to it.
  ~CSprite() override;

  float* m_worldPos;  // the owner's position (4 floats), kept alive while the sprite is linked
  float m_width;      // half size of the square, and the screen margin of the cull test
  float m_height;
  float m_angle;  // radians, in the screen plane
  unsigned char m_uFlip, m_vFlip;
  unsigned char m_r, m_g, m_b, m_a;  // 0..127; alpha 0 hides the sprite
  float m_zBias;
  int m_frameOffset;  // added to the batch's animation frame
  CSprite** m_ptrToMe;
  CFWorldNodeRoom* m_pxRoom;  // the room the sprite stands in, or null
};
