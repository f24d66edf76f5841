// STAND-IN until the giant boss lands: what the spline manager's catch-up actions reach of it, the
// manager that carries it along its spline. Replaced by the boss's own class files.
#pragma once

class CSplineManager;

class CPropGiantNimbrelBoss {
 public:
  virtual ~CPropGiantNimbrelBoss() {}
  CSplineManager* m_pxSplineManager = nullptr;
};
