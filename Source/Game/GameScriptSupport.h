// What the game's script actions and conditions share: the late lookup of a node in the current
// level, the frame's time, the point of the animation event being played, a node's actor, and the
// game-information overlay's text.
#pragma once
#include "frRuntime/fAttributeTypes.h"

class CFActorResource;
class CFWorldNode;

/// The reference's node; while it has none, looks its name up in the current level and keeps what it
/// finds, so a later run tries again. A sector reference gives null.
CFWorldNode* GameLevelLazyNode(TFWorldNodeRef& ref);
/// The length of the frame being run, in seconds.
float GameFrameSeconds();
/// The world point (w 1) of the animation event being played: the event node's matrix applied to the
/// offset (none: the node's origin), then the actor instance's; with orientation, also the quaternion
/// of that combined matrix. False when no event is being played.
bool GameAnimEventPoint(float* point, float* orientation, const float* offset);
/// The actor of a prop or simulation object; null for other nodes or none.
CFActorResource* GameNodeActor(CFWorldNode* node);
/// Shows a text on the level's game-information overlay, by priority, for a time; nothing without the
/// resident overlays or that overlay.
void ShowGameInfo(unsigned int textCRC, int priority, float displayForTime);
