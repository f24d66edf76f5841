// The Jacob's ladder: an electric arc whose two ends climb along two chains of transforms (the left
// chain carries the start, the right chain the end), back and forth, once, or round in a loop. The
// chains are the tuning's four corner nodes (bottom pair to top pair) or are handed in by code
// (InitialiseSets). The arc ends on a transform of the ladder's own, which the ladder moves along the
// right chain; a ladder never looks for conductors, so that end stays its own.
#pragma once
#include "FxElectric.h"
#include "feCore/CFTransform.h"

class CECJacobsLadderEffect;

class CFxJacobsLadder : public CFxElectric {
 public:
  CFxJacobsLadder();
  /// Lets go of the own end transform (it holds no reference of its own), releases the sets.
  ~CFxJacobsLadder() override;
  /// First pass: the own end transform as end point, the corner sets (unless code gives them), and
  /// the climb from the bottom, moving.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Once the ladder has sets: the climb, both ends placed along their chains, then the arc's update.
  void Update() override;

  /// Takes two chains of i_nNumTransforms transforms each (copied; each one referenced), releasing any
  /// held before. A chain with a null transform is refused (logged): the ladder is left without sets.
  void InitialiseSets(int i_nNumTransforms, CFTransform** i_ppxSet1, CFTransform** i_ppxSet2);
  /// Releases every transform of both chains and frees them.
  void ReleaseSets();

  CECJacobsLadderEffect* LadderTuning() const;

  CFTransform m_xEndTransform;
  CFTransform** m_apSet1;
  CFTransform** m_apSet2;
  int m_nNumTransforms;
  int m_nTDir;
  float m_fT;
  int m_boIsMoving;

 private:
  /// One frame of the climb by the loop style, brought back within 0..1 however far it went.
  void Climb(float i_fStep, int i_nLoopStyle);
};
