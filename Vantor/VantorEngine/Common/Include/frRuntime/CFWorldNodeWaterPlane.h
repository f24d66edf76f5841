// The water plane: an effect that simulates and draws a rippling sheet, a grid of points joined to
// their eight neighbours by springs. The springs push the points about in the horizontal plane and
// their local compression becomes the surface's height; the sheet draws as shaded triangle strips
// whose brightness follows the slope.
#pragma once
#include "frRuntime/CFWorldNodeEffect.h"

struct _TFWaterPoint {
  TBVector position;  // y: the surface height there
  TBVector velocity;
  TBVector impulse;
};

class CFWorldNodeWaterPlane : public CFWorldNodeEffect {
 public:
  CFWorldNodeWaterPlane();
  ~CFWorldNodeWaterPlane() override;
  /// Pass 0: the points at rest, and (unless the node has its own) bounds around the sheet.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// One step of the springs (whatever the frame time), then the effect's update.
  void Update() override;
  /// Every point back at its rest place, still.
  void Reset() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  _TFWaterPoint* Point(int x, int z) const { return &waterPoints[z * xRes + x]; }

  int xRes;
  int zRes;
  float gridSize;
  float impulseScale;
  float heightScale;
  float viscocity;
  _TFWaterPoint* waterPoints;
};
