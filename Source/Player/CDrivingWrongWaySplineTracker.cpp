/*
 * Keeps a window of three neighbouring knots of a track spline and slides it along by comparing
 * the car's facing and its horizontal distances to them. The wrong-way flag in the message
 * bitfield doubles as the tracker's state, so Update takes one branch while it is clear and
 * another while it is set. The constructor and both moves end in AssignNodes, which wraps the
 * indices and fetches the positions.
 */
#include "CDrivingWrongWaySplineTracker.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"

CDrivingWrongWaySplineTracker::CDrivingWrongWaySplineTracker(CFWorldNodeSpline* i_pxTrackSpline,
                                                             DrivingMessageBitfield* i_bitField)
    : m_xPrev{{0.0f, 0.0f, 0.0f, 1.0f}, 0},
      m_xCurrent{{0.0f, 0.0f, 0.0f, 1.0f}, 1},
      m_xNext{{0.0f, 0.0f, 0.0f, 1.0f}, 2},
      m_pxBitfield(i_bitField),
      m_pxTrackSpline(i_pxTrackSpline) {
  AssignNodes();
}

void CDrivingWrongWaySplineTracker::AssignNodes() {
  const int count = m_pxTrackSpline ? m_pxTrackSpline->noofKnots : 0;
  // Corrects one step past either end, matching the moves' step of one: with 10 knots, -1 becomes
  // 9 and 10 becomes 0.
  if (m_xPrev.m_nKnotNumber < 0) m_xPrev.m_nKnotNumber = count - 1;
  if (m_xNext.m_nKnotNumber == count) m_xNext.m_nKnotNumber = 0;
  if (count <= 0) return;
  for (_CWrongWayTrackNode* node : {&m_xPrev, &m_xCurrent, &m_xNext})
    if (node->m_nKnotNumber >= 0 && node->m_nKnotNumber < count)
      m_pxTrackSpline->GetTransformedKnotPosition((unsigned int)node->m_nKnotNumber, node->m_vPosition);
}

void CDrivingWrongWaySplineTracker::MoveForwards() {
  // The copy order matters: each node must take its neighbour's value before that neighbour is
  // overwritten.
  m_xPrev = m_xCurrent;
  m_xCurrent = m_xNext;
  m_xNext.m_nKnotNumber = m_xNext.m_nKnotNumber + 1;
  AssignNodes();
}

void CDrivingWrongWaySplineTracker::MoveBackwards() {
  m_xNext = m_xCurrent;
  m_xCurrent = m_xPrev;
  m_xPrev.m_nKnotNumber = m_xPrev.m_nKnotNumber - 1;
  AssignNodes();
}

/// Horizontal distance from p to a knot.
static float FlatDistance(const float* p, const _CWrongWayTrackNode& node) {
  const float dx = node.m_vPosition[0] - p[0], dz = node.m_vPosition[2] - p[2];
  return sqrtf(dx * dx + dz * dz);
}

/// Whether the horizontal facing points towards the knot (or the car stands on it).
static bool Faces(const float* p, const float* forwards, const _CWrongWayTrackNode& node) {
  const float dx = node.m_vPosition[0] - p[0], dz = node.m_vPosition[2] - p[2];
  const float length = sqrtf(dx * dx + dz * dz);
  if (length <= 0.0f) return true;
  // A dot product of 0 or more means the knot lies within 90 degrees of the facing.
  return forwards[0] * dx / length + forwards[2] * dz / length >= 0.0f;
}

int CDrivingWrongWaySplineTracker::Update(float i_fVelocity, float* i_vForwards) {
  (void)i_fVelocity;
  const CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  if (!lead || !lead->transform || !m_pxBitfield) return 0;
  const float* p = lead->transform->position;
  if (!m_pxBitfield->bWrongWay) {
    // A current knot still ahead needs no move. Once it is behind, being nearer to the next knot
    // is normal progress, and being nearer to the previous one is driving back.
    if (Faces(p, i_vForwards, m_xCurrent)) return 0;
    const float current = FlatDistance(p, m_xCurrent);
    if (FlatDistance(p, m_xNext) < current) {
      MoveForwards();
      return 1;
    }
    if (FlatDistance(p, m_xPrev) < current) {
      MoveBackwards();
      m_pxBitfield->bWrongWay = 1;
    }
    return 0;
  }
  // Facing the next knot ends the wrong way, whatever the distance. Until then the window follows
  // the car backwards, so that knot stays near.
  if (Faces(p, i_vForwards, m_xNext)) {
    m_pxBitfield->bWrongWay = 0;
    return 1;
  }
  if (FlatDistance(p, m_xPrev) < FlatDistance(p, m_xCurrent)) MoveBackwards();
  return 0;
}
