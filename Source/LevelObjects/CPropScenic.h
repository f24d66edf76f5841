// Scenery that a hit with a force can push (when its body is movable) and that keeps only its
// graphic state in the level snapshot.
#pragma once
#include "Props/CPropBase.h"

class CPropScenic : public CPropBase {
 public:
  CPropScenic();
  ~CPropScenic() override;

  void ParseNode(CFMode_World* i_pxWorld) override;
  /// Takes no hit; a force pushes a movable body.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  /// The graphic status block only.
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  EPropBaseType GetType() override;
};
