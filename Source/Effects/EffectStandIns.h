// STAND-IN until the spline particle effect lands: its class-wide orientation matrix, which the game's
// standard particle systems share for their flat ("decal") quads; replaced by that effect's own class.
#pragma once
#include "bMaths/mathsTypes.h"

class CFxSplineParticleSystem {
 public:
  /// The rotation of pi/2 about X: rows 0 and 1 span the horizontal X-Z plane. Every standard particle
  /// system's constructor sets it.
  static TBMatrix ms_mOrient;
};
