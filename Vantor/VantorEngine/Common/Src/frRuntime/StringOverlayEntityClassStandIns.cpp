// STAND-INS for the circular and scrolling text overlays' entity classes (see the header).
#include "frRuntime/StringOverlayEntityClassStandIns.h"

#include "frRuntime/CFWorldFileParser.h"

int CECCircularStringOverlay::Parse(CFWorldFileParser* p) {
  rotateSpeed = p->fGetNextFloat();
  angle = p->fGetNextFloat();
  return 0;
}

int CECScrollingStringOverlay::Parse(CFWorldFileParser* p) {
  xSpeed = p->fGetNextFloat();
  ySpeed = p->fGetNextFloat();
  fadeDistance = p->fGetNextFloat();
  return 0;
}
