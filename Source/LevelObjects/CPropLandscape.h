// Level geometry: its collision group says whether everything or only the player collides with it,
// and it is drawn early in the foreground pass unless its priority was set otherwise.
#pragma once
#include "Props/CPropBase.h"
#include "qexp_Landscape.h"

class CPropLandscape : public CPropBase {
 public:
  CPropLandscape();
  ~CPropLandscape() override;

  /// Only the prop's own parse.
  void ParseNode(CFMode_World* i_pxWorld) override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
};
