// STAND-IN until the prop node lands: the least that animated actors need to tell a prop that its
// actor changed. The prop node replaces this file.
#pragma once
#include "frRuntime/CFWorldNode.h"

/// The prop's actorChanged flag: set on the owning node when it is a prop (the stand-in counts calls).
void fSetPropActorChanged(CFWorldNode* ownerNode);
extern int fStandInPropActorChanges;
