// The level's sprite manager: one node per level that holds the batches of world sprites, opaque ones
// in the midground list and blended ones in the foreground list, and draws each batch as one strip in
// its pass. While it exists it is the game's m_pxSpriteManager.
#pragma once
#include "Game/GameNode.h"
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CFResource;
class CFWorldNodeRoom;
class CSprite;

class CSpriteManager : public TGameNode<CFWorldNodeRefPoint> {
 public:
  CSpriteManager();
  /// Unregisters the manager and destroys every batch and every sprite still in them.
  ~CSpriteManager() override;
  /// Last pass: midground priority 0, foreground priority 30.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Advances every batch's timer, midground first.
  void Update() override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Puts a new sprite into the first batch of its list with the same texture, frame rate, depth write
  /// and blend mode, making the batch when there is none. Null when out of memory.
  CSprite* AddSprite(CFResource* i_textureResource, int i_alphaBlendMode, float* i_worldPos, float i_width,
                     float i_height, float i_angle, unsigned char i_uFlip, unsigned char i_vFlip, unsigned char i_r,
                     unsigned char i_g, unsigned char i_b, unsigned char i_a, float i_zBias, int i_numFrames,
                     int i_framesAcross, int i_frameSize, int i_frameRate, int i_frameOffset, int i_zWrite,
                     CFWorldNodeRoom* i_pxRoom);
  /// Draws every batch of the list that holds a sprite.
  void RenderList(Util_CList* i_list);

  Util_CList m_midgroundList;
  Util_CList m_foregroundList;
  CFMode_World* m_pxWorld;  // the world it was fixed up in: its batches draw from that world's buffer
                            // when no game level is current
};
