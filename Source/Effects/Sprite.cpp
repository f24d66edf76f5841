/*
 * A new sprite draws nothing until its position is set, and a dying one clears its owner's pointer
 * only if that still names it.
 */
#include "Sprite.h"

CSprite::CSprite()
    : m_worldPos(nullptr),
      m_width(0.0f),
      m_height(0.0f),
      m_angle(0.0f),
      m_uFlip(0),
      m_vFlip(0),
      m_r(127),
      m_g(127),
      m_b(127),
      m_a(127),
      m_zBias(0.0f),
      m_frameOffset(0),
      m_ptrToMe(nullptr),
      m_pxRoom(nullptr) {}

CSprite::~CSprite() {
  if (m_ptrToMe && *m_ptrToMe == this) *m_ptrToMe = nullptr;
}
