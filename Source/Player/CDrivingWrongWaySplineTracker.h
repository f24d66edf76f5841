// Follows the player's car along the track spline by three consecutive knots and raises the wrong-way
// message while the car drives backwards along it.
#pragma once
#include "DrivingMessages.h"

class CFWorldNodeSpline;

struct _CWrongWayTrackNode {
  float m_vPosition[4];
  int m_nKnotNumber;
};

class CDrivingWrongWaySplineTracker {
 public:
  CDrivingWrongWaySplineTracker(CFWorldNodeSpline* i_pxTrackSpline, DrivingMessageBitfield* i_bitField);
  /// Per frame with the car's facing vector (the speed is not used); 1 when the tracker moved on or the
  /// wrong way ended.
  int Update(float i_fVelocity, float* i_vForwards);
  /// The three knots wrapped round the spline's ends and their positions fetched.
  void AssignNodes();
  void MoveForwards();
  void MoveBackwards();

  _CWrongWayTrackNode m_xPrev;
  _CWrongWayTrackNode m_xCurrent;
  _CWrongWayTrackNode m_xNext;
  float m_fWrongWayTimer = 0.0f;
  DrivingMessageBitfield* m_pxBitfield;
  CFWorldNodeSpline* m_pxTrackSpline;
};
