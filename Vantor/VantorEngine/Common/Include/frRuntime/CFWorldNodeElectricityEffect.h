// The electricity effect: a crackling bolt between two world nodes, drawn as a camera-facing ribbon
// through a row of points that wind about the straight line in a moving helix and jitter at random.
// It has no shut-down phase: switched off, it ends in the next update.
#pragma once
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_DefaultSingleElectricityEffect.h"

class CFWorldNodeElectricityEffect : public CFWorldNodeEffect {
 public:
  CFWorldNodeElectricityEffect();
  ~CFWorldNodeElectricityEffect() override;
  /// Pass 0: the two ends (the referenced nodes' transforms, else the node's own) and the point arrays.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Rebuilds the bolt's points and widths, then the effect's update.
  void Update() override;
  int CalculateBounds() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  CECDefaultSingleElectricityEffect* Tuning() const {
    return dynamic_cast<CECDefaultSingleElectricityEffect*>(parmBlock.parameters);
  }
  /// Brings the segment count into range (at least 2), logging a warning naming the node; 1 when
  /// changed.
  static int CheckTuning(CECDefaultSingleElectricityEffect* tuning, unsigned int nodeCrc);

  float (*positions)[4];
  CFTransform* startTransform;
  CFTransform* endTransform;
  float* pointSizeArray;
  int* pointColourArray;
  int noofPoints;  // the points the arrays hold
};
