// The level's grapple targets, in the order they registered, and the search for the one the main
// character's stretching arms should take.
#pragma once
#include "Game/Util_CList.h"

class CFTransform;
class CRefPointGrappleTarget;

class CGrappleTargetManager {
 public:
  CGrappleTargetManager();
  /// Unlinks every remaining target, destroying none.
  ~CGrappleTargetManager();
  void AddGrappleTarget(CRefPointGrappleTarget* i_pRPGT);
  /// The nearest enabled target within i_fMinRadius, in front of the transform and turned so that it
  /// can be gripped: its approximate distance, the target and the grip side (when io_gripSide is
  /// given) written; -1.0 and nothing written when none qualifies.
  float GetNearestGrappleTarget(CRefPointGrappleTarget** o_pxTarget, CFTransform* i_pxTrans, float i_fMinRadius,
                                int* io_gripSide);

  Util_CList m_xGrappleTargets;
};
