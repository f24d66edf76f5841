// STAND-IN until the giant boss lands: what the spline manager's catch-up actions and the player's
// laser reach of it: the manager that carries it along its spline, its unfreeze counter and its beam
// effect. Replaced by the boss's own class files.
#pragma once

class CFWorldNode;
class CSplineManager;

class CPropGiantNimbrelBoss {
 public:
  virtual ~CPropGiantNimbrelBoss() {}
  CSplineManager* m_pxSplineManager = nullptr;
  int m_nUnfreezeAnimCounter = 0;
  CFWorldNode* lazerEffect = nullptr;  // the beam effect of its entity class, or null
};
