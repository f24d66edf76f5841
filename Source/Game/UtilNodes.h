// Small services over world-node hierarchies used across the game: pushing a velocity down a node
// tree, showing or hiding nodes together with their update and render polling, and the engine's
// frame-rate lock.
#pragma once

class CFWorldNode;

/// The node's velocity per sixtieth (four floats) when its transform moves, and the same for every
/// node below it.
void UtilSetNodeVelocityRecursive(CFWorldNode* node, const float* velocity);
/// Shows and enables the node (or hides and disables it) and sets (clears) its update, foreground
/// render and visible-this-frame polls; its sector and world are told the polls changed.
void SetVisibleNodeAndPollFlags(CFWorldNode* node, int visible);
/// SetVisibleNodeAndPollFlags on the node and on every node below it.
void SetHierarchyVisible(CFWorldNode* node, int visible);
/// One frame-rate target of 25 frames a second.
void UtilLockFPSTo30();
/// One frame-rate target of 50 frames a second.
void UtilClearFPSLock();
