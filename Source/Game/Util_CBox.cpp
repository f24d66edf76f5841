/*
 * Keeps a box as a minimum and a maximum corner, grown point by point and then tested against
 * points. Init comes before the first Include, which only widens the corners it finds.
 */
#include "Util_CBox.h"

#include "bMaths/matrix.h"
#include "feCore/CFTransform.h"

static const float kBig = 3.4028235e38f;

void Util_CBox::Init() {
  for (int i = 0; i < 3; ++i) {
    // With the limits inverted, the first Include sets both sides: a coordinate of 5 with radius 1
    // gives 4 to 6.
    m_minPos[i] = kBig;
    m_maxPos[i] = -kBig;
  }
  m_minPos[3] = m_maxPos[3] = 1.0f;
}

void Util_CBox::Include(const float* point, float radius) {
  for (int i = 0; i < 3; ++i) {
    if (point[i] - radius < m_minPos[i]) m_minPos[i] = point[i] - radius;
    if (point[i] + radius > m_maxPos[i]) m_maxPos[i] = point[i] + radius;
  }
}

// An axis still empty from Init comes out spanning the whole float range, not empty.
void Util_CBox::FixUp() {
  for (int i = 0; i < 3; ++i)
    if (m_minPos[i] > m_maxPos[i]) {
      const float t = m_minPos[i];
      m_minPos[i] = m_maxPos[i];
      m_maxPos[i] = t;
    }
}

int Util_CBox::ContainsPoint(const float* point, float radius) const {
  for (int i = 0; i < 3; ++i)
    if (point[i] - radius > m_maxPos[i] || point[i] + radius < m_minPos[i]) return 0;
  return 1;
}

int Util_CBox::ContainsPoint(const float* point, CFTransform* transform, float radius) const {
  TBMatrix inverse;
  transform->GetInverseMatrix(inverse);
  // The w of 1 lets the inverse matrix's translation apply to the point.
  TBVector local = {point[0], point[1], point[2], 1.0f};
  bmGCMatMultiplyVector(inverse, local);
  return ContainsPoint(local, radius);
}
