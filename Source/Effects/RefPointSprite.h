// The placed sprite: a reference point that owns one world sprite of the level's sprite manager, made
// once its texture is in memory, and keeps it in its batch while the node is shown and its sector
// loaded. It can fade its sprite in.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECRefPointSprite;
class Util_CList;
class CSprite;

class CRefPointSprite : public CFWorldNodeRefPoint {
 public:
  CRefPointSprite();
  /// Deletes the sprite (which unlinks it from its batch).
  ~CRefPointSprite() override;
  /// First pass: updated every frame, visible as it is enabled.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  /// Makes the sprite when it could not be made yet, and runs the fade-in.
  void Update() override;
  /// Links the sprite at the end of its batch when shown, unlinks it when hidden.
  void ShowNode(int isVisible) override;
  void SectorLoaded() override;
  void SectorUnloaded() override;

  /// Makes the sprite when there is none, a manager exists and the class's texture is in memory; an
  /// offset other than -1 becomes the frame offset first.
  void CreateSprite(int i_nFrameOffset);
  /// The frame offset, or a new random one 0..99 for -1; given to the sprite too.
  void SetFrameOffset(int i_nFrameOffset);
  /// Fades the sprite in over the time, from the next update.
  void StartFadeIn(float i_fFadeTime);

  CSprite* m_sprite;
  Util_CList* m_spriteList;
  int m_nFrameOffset;
  int m_boFadeIn;
  float m_fCurrFadeTime;
  float m_fFadeInTime;

 private:
  const CECRefPointSprite* Tuning() const;
  /// Links the sprite at the end of its batch, or unlinks it.
  void LinkSprite(int linked);
};
