// The advanced group: a node group that can switch its members on or off one after another at a fixed
// interval (a staggered activation), so that its pickups or props come in, or go out, one by one.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CAdvancedGroup : public CFWorldNodeGroup {
 public:
  /// Updated every frame.
  CAdvancedGroup();
  ~CAdvancedGroup() override;
  /// The node's update, then a step of a running activation over a group with members.
  void Update() override;
  /// The flags word and the activation's five fields.
  int UserFunction1(void* i_pParms) override;
  /// The same back; 0 and a logged error when the record is cut short or its next member lies outside
  /// the group's slots.
  int UserFunction2(void* i_pParms) override;

  /// Starts (or restarts from the first slot) an activation that handles one member a gap apart.
  void StartStaggeredActivate(float i_fGapSecs, int i_bMakeVisible);
  void StaggeredActivateUpdate();

  int m_bStaggeredActivate;
  int m_bStaggeredActivateMakeVisible;
  int m_nStaggeredActivateNextItem;
  float m_fStaggeredActivateGapSecs;
  float m_fStaggeredActivateCountdownSecs;
};
