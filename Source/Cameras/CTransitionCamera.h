// The level's transition camera: for the length of a blend it is the view, moving from the camera node
// being left to the one being entered along an easing curve while the entered camera keeps working out
// where it wants to be; when the blend is over it hands back to the camera manager, which activates the
// entered camera. A blend from or to a node without a camera never runs.
#pragma once
#include "CCameraBase.h"
#include "qexpEntityClassTypes.h"  // EPSEBlendMethod

class CCameraManager;
class CCameraBaseNode;

/// The easing curve's value at u (0 … 1 of the blend's time); an unknown method gives 1.
float TransitionBlendCurve(EPSEBlendMethod method, float u);

class CTransitionCamera : public CCameraBase {
 public:
  CTransitionCamera();
  ~CTransitionCamera() override {}

  /// Keeps the blend's ends, curve, time and holds and starts the view at the node being left.
  void PrepareTransition(CCameraManager* i_pxCameraManager, CCameraBaseNode* i_pxOriginalCamera,
                         CCameraBaseNode* i_pxTargetCamera, EPSEBlendMethod i_eBlendMethod, float i_fLerpTime,
                         int i_boHoldGameObjects, int i_boHoldObjects, int i_boHoldPlayer, int i_boHoldEnemies,
                         int i_boHoldSplineManager);
  /// The base's, then the blend runs when both ends carry cameras.
  void Activate() override;
  void Update(float dt) override;
  void UpdateTransition(float dt);
  /// Advances the blend's timer; t in [0, 1].
  float UpdateBlend();
  /// Forgets the blend's ends and lets the manager activate the target.
  void CompleteTransition();

  CCameraManager* m_pxCameraManager;
  CCameraBaseNode* m_pxOriginalCamera;
  CCameraBaseNode* m_pxTargetCamera;
  EPSEBlendMethod m_eBlendToNewCameraMethod;
  int m_boSwitchCamera;
  int m_boUpdateTransition;
  float m_fLerpTimer;
  float m_fLerpTime;

 private:
  /// Whether the outgoing node's settings ask the target to keep its orientation.
  int KeepOrientation() const;
  void ReattachUnder(CCameraBaseNode* node);
};
