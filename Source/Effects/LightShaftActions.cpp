// The script action that moves a light shaft onto another node.
#include "CFxLightShaft.h"
#include "qexp_MoveLightShaft.h"

void MoveLightShaft(CFFunctionActionParms* parms) {
  CFMoveLightShaft* block = static_cast<CFMoveLightShaft*>(parms);
  CFxLightShaft* shaft = dynamic_cast<CFxLightShaft*>(block->lightShaft.Node());
  if (shaft) shaft->MoveToNode(block->targetNode.Node());
}
