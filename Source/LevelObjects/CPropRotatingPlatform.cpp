// The rotating platform (see the header).
#include "CPropRotatingPlatform.h"

#include <math.h>
#include <string.h>

#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "feCore/CFTransform.h"

// Turns a platform's body at constant rates and tells a rider how far to move and turn with it.
// Update sets the body's angular velocity from the rates PostLoadFixup copied from the entity.
// GetVelocity works from that angular velocity, while GetOrientation measures yaw from
// m_qLastOrientation, which InContactInit sets and GetOrientation then moves on.
static const float kDegToRad = 0.017453292f;
static const float kTwoPi = 6.28318531f;

CPropRotatingPlatform::CPropRotatingPlatform()
    : m_pxEntityInfo(nullptr), m_fXAxis(0.0f), m_fYAxis(0.0f), m_fZAxis(0.0f) {
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  memcpy(m_qOriginalOrientation, identity, sizeof identity);
  memcpy(m_qLastOrientation, identity, sizeof identity);
  m_boCanTilt = 0;
}

void CPropRotatingPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  m_pxEntityInfo = dynamic_cast<CECRotatingPlatform*>(entityClass);
  if (m_pxEntityInfo) m_fXAxis = m_pxEntityInfo->xAxis, m_fYAxis = m_pxEntityInfo->yAxis, m_fZAxis = m_pxEntityInfo->zAxis;
  if (transform) {
    memcpy(m_qLastOrientation, transform->orientation, sizeof(TBQuaternion));
    memcpy(m_qOriginalOrientation, transform->orientation, sizeof(TBQuaternion));
  }
}

void CPropRotatingPlatform::Update() {
  CPropPlatform::Update();
  _TBBody* own = PlatformBody();
  if (!m_xPlatformFlags.boActive || !own) return;
  // With all three rates zero the body keeps whatever angular velocity it has; it is not set to
  // zero here.
  if (m_fXAxis == 0.0f && m_fYAxis == 0.0f && m_fZAxis == 0.0f) return;
  float spin[4] = {m_fXAxis * kDegToRad, m_fYAxis * kDegToRad, m_fZAxis * kDegToRad, 1.0f};
  // The rates are turned by m_qInitialOrientation, not by the transform's present orientation.
  bmVanillaQuatRotateVector(m_qInitialOrientation, spin);
  spin[3] = 1.0f;
  bcBodySetAngularVelocity(own, spin, EBBODYSPACEREF_WORLD);
}

void CPropRotatingPlatform::Reset() {
  CPropPlatform::Reset();
  if (_TBBody* own = PlatformBody()) bcBodySetOrientation(own, m_qOriginalOrientation, EBBODYPOSREF_CENTREOFROTATION);
}

void CPropRotatingPlatform::InContactInit() {
  if (transform) memcpy(m_qLastOrientation, transform->orientation, sizeof(TBQuaternion));
}

void CPropRotatingPlatform::GetVelocity(float* o_vVelocity, CFTransform* i_pxTransform) {
  m_vVelocity[0] = m_vVelocity[1] = m_vVelocity[2] = 0.0f;
  m_vVelocity[3] = 1.0f;
  _TBBody* own = PlatformBody();
  if (i_pxTransform && transform && own) {
    const float r[3] = {i_pxTransform->position[0] - transform->position[0], 0.0f,
                        i_pxTransform->position[2] - transform->position[2]};
    const float* w = own->angularVelocity;
    // Cross product of angular velocity and offset, over 60. At 1.5708 radians per second about Y
    // and an offset of 2 along X, z becomes -3.1416 / 60, about -0.052.
    m_vVelocity[0] = (w[1] * r[2] - w[2] * r[1]) / 60.0f;
    m_vVelocity[1] = (w[2] * r[0] - w[0] * r[2]) / 60.0f;
    m_vVelocity[2] = (w[0] * r[1] - w[1] * r[0]) / 60.0f;
  }
  memcpy(o_vVelocity, m_vVelocity, sizeof(TBVector));
}

void CPropRotatingPlatform::GetOrientation(float* o_qOrientation) {
  if (transform) {
    float x, yNow, yLast, z;
    bmVanillaQuatToEulerZXY(transform->orientation, &x, &yNow, &z);
    bmVanillaQuatToEulerZXY(m_qLastOrientation, &x, &yLast, &z);
    // A small backward turn wraps to nearly a full one: -0.1 becomes 6.183, whose quaternion is
    // the negative of the one for -0.1 and so the same rotation.
    float d = fmodf(yNow - yLast, kTwoPi);
    if (d < 0.0f) d += kTwoPi;
    const float half = 0.5f * d;
    m_qOrientationChange[0] = 0.0f, m_qOrientationChange[1] = sinf(half), m_qOrientationChange[2] = 0.0f,
    m_qOrientationChange[3] = cosf(half);
    // This uses up the turn: a second call before the platform moves again returns no rotation.
    memcpy(m_qLastOrientation, transform->orientation, sizeof(TBQuaternion));
  }
  memcpy(o_qOrientation, m_qOrientationChange, sizeof(TBQuaternion));
}
