// The rotating platform: spins its body at constant rates about its own axes and hands a rider the
// sweep of the spin at the rider's offset and the yaw turned since the last hand-over.
#pragma once
#include "CPropPlatform.h"
#include "qexp_RotatingPlatform.h"

class CPropRotatingPlatform : public CPropPlatform {
 public:
  CPropRotatingPlatform();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The base's frame, then the spin (while active and with any rate set).
  void Update() override;
  /// The base's reset, then the body back at its first orientation.
  void Reset() override;
  void InContactInit() override;
  /// The tangential velocity of the spin at the transform's horizontal offset (none without one).
  void GetVelocity(float* o_vVelocity, CFTransform* i_pxTransform) override;
  /// The yaw turned since the last hand-over, as a turn about Y of 0 to a full turn.
  void GetOrientation(float* o_qOrientation) override;

  CECRotatingPlatform* m_pxEntityInfo;
  TBQuaternion m_qOriginalOrientation;
  TBQuaternion m_qLastOrientation;
  float m_fXAxis, m_fYAxis, m_fZAxis;  // degrees per second
};
