// The sneaking game's guard: a character that, beyond its own drawing, floats three "Z" sprites up
// from its head while it sleeps, one at once and then one every 0.8 s, each fading as it rises.
#pragma once
#include "Game/GameNode.h"
#include "Props/CPropCharacter.h"
#include "bMaths/mathsTypes.h"

class CFTextureResource;

#define SNEAKY_BUNLET_NOOF_SPRITES 3

struct CSpriteData {
  TBVector vPosition;
  float fDimension;  // half the side of the square
  float fAlpha;
  int boEnabled;
};

class CPropSneakyBunlet : public CPropCharacter, public CGameNodeClass {
 public:
  CPropSneakyBunlet();
  ~CPropSneakyBunlet() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Every sprite off and the releases counted from the start again; renewing allowed.
  void ResetAllSprites();
  void Update_ZSprites();
  void ResetSprite(CSpriteData* i_pxSprite);
  void Render_ZSprites();
  /// The alpha byte a sprite is drawn with: none once it has faded out.
  static unsigned char SpriteAlphaByte(const CSpriteData& i_xSprite);

  CSpriteData* m_pxSpriteData;
  float m_fTimeInterval;
  int m_nZNoReleased;
  int m_boFinish;
  CFTextureResource* m_pxTexture;
};
