// The star field: up to 300 additive points kept in a box ahead of the camera (stars or floating
// specks in space scenes). They start around the node; a star that falls more than the box size
// behind the camera's forward point along any axis is placed again near that point.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECStarFieldEffect;

#define STARFIELD_MAX_STARS 300

class CFxStarField : public TGameNode<CFWorldNodeRefPoint> {
 public:
  CFxStarField();
  ~CFxStarField() override {}
  /// Every pass: always drawn and updated; last pass: the box, the count, the alpha and the stars.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Keeps the stars in the box ahead of the camera and writes their vertices.
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  float m_stars[STARFIELD_MAX_STARS][4];
  _TBPrimVertex m_verts[STARFIELD_MAX_STARS];
  float m_boxSize;
  int m_noofStars;
  int m_starAlpha;

 private:
  CECStarFieldEffect* Tuning() const;
};
