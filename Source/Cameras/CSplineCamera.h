// The spline camera of the flying sections: a camera node that rides its spline manager's tracking
// transform a fixed distance behind the flyer along the view axis, smoothing its turns, adding the
// sky-dive spin and turning about while the flyer flies backwards. It keeps the plain camera base and
// drives that camera's transform itself; the main character's flight reads the turn it made this frame.
#pragma once
#include "CCameraBaseNode.h"

class CFTrackingTransform;
class CSplineManager;
class CECSplineCamera;

class CSplineCamera : public CCameraBaseNode {
 public:
  /// The camera base node's, with the update poll on from the start.
  CSplineCamera();
  ~CSplineCamera() override;
  /// First pass: the camera's own transform and the spline manager (disabled); last pass: the view
  /// placed at the manager's start.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The camera's placement, then the world node's update.
  void Update() override;
  /// The node's, then the spline manager's.
  void EnableNode(int isEnabled) override;
  /// The current room's name CRC, then the spline manager's record (its time first moved on by 0.5).
  int UserFunction1(void* i_pParms) override;
  /// The room back, then the manager's record; the view placed again. A record cut short is refused.
  int UserFunction2(void* i_pParms) override;
  /// Follows the manager's tracking transform (see the class comment).
  void UpdateCameraPosition();
  /// The first spline of the flight named by the entity class, or null.
  CSplineManager* TargetSpline() const;

  CFTrackingTransform* baseTrans;
  CSplineManager* m_pxSplineManager;
  float m_qAngularChange[4];  // old to new orientation in the last update
};

CFWorldNode* NodeFactory_CSplineCamera();
