// The hazards' script condition: "IsHazardDestroyed" asks a node whose entity class is a hazard's (or
// derives from it); any other node, or none, answers 0.
#include "CPropHazard.h"
#include "NodeOfKind.h"
#include "qexp_IsHazardDestroyed.h"

int IsHazardDestroyed(CFFunctionActionParms* parms) {
  CPropHazard* hazard = OfKind<CPropHazard>(static_cast<CFIsHazardDestroyed*>(parms)->hazard, EFENTITYCLASSID_HAZARD);
  return hazard ? hazard->IsHazardDestroyed() : 0;
}
