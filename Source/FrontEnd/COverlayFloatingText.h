// The floating text: a string overlay shown at a world position for a time, drifting, growing and
// fading out as it goes (the score and hit texts). Idle it is hidden and disabled; a text whose point
// leaves the view is hidden while its timer runs on.
#pragma once
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

struct _TFEFloatingTextOverlayPSD;

class COverlayFloatingText : public CFWorldNodeStringOverlay {
 public:
  COverlayFloatingText();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override { CFWorldNodeStringOverlay::PreShutdown(i_nShutdownPass); }
  void Update() override;
  /// Takes the text (nothing for null) and the CRC of the object that asked for it.
  void SetOverlayString(unsigned short* i_wszString, unsigned int unParentCRC);
  /// Shows the text at start (+ offset when given) for i_fTime seconds, growing and fading.
  void StartFloating(float (*i_pvStartPos)[3], float (*i_pvOffset)[3], float i_fTime);
  /// A shown or enabled text fades out within i_fTime seconds (never later than it would have).
  void HideText(float i_fTime);
  /// The class's display time (its default without a class).
  float TimeToDisplay() const;

  TFColour m_xOriginalColour = {0, 0, 0, 0};
  float m_vFloatPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fVisibleTimer;
  unsigned int m_unParentCRC;

 private:
  const _TFEFloatingTextOverlayPSD* Settings() const;
};
