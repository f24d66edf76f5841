// An inert overlay set placed by world scripts: its fix-up and update do nothing, so it neither
// collects nor sorts its child overlays.
#pragma once
#include "frRuntime/CFWorldNodeOverlaySet.h"

class CFWorldNodeStringOverlay;

class COverlayInfoText : public CFWorldNodeOverlaySet {
 public:
  void PostLoadFixup(CFMode_World*, int) override {}
  void Update() override {}
  CFWorldNodeStringOverlay* m_pxMessageString = nullptr;
  float m_nDisplayTime = 0.0f;
};
