// STAND-IN until the game's effects land: marking a subtree's effect nodes finished does nothing, as
// the effect base has no finished flag yet. Replaced by the effects' utility.
#pragma once

class CFWorldNode;

inline void UtilSetFinishedRecursive(CFWorldNode*, int) {}
