// STAND-IN for the pie chart overlay's entity class (see the header).
#include "frRuntime/PieChartEntityClassStandIn.h"

#include "frRuntime/CFWorldFileParser.h"

int CECPieChartOverlay::Parse(CFWorldFileParser* p) {
  minAngle = p->fGetNextFloat();
  maxAngle = p->fGetNextFloat();
  return 0;
}
