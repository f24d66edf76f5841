// Stand-ins of the world runtime for animated actors (see the header).
#include "feCore/CFAnimActorStandIns.h"


int fStandInPropActorChanges = 0;

void fSetPropActorChanged(CFWorldNode*) { ++fStandInPropActorChanges; }
