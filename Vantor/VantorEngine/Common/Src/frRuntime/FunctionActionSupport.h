// What the engine's action handlers share: the current world, the late lookup of a node reference and
// the comparison of the script conditions.
#pragma once
#include "feCore/CFModeStack.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/fAttributeTypes.h"

/// The world mode the mode stack is running now; null when the current mode is not a world.
inline CFMode_World* fCurrentWorld() {
  if (!feModeStack || !feModeStack->currentMode || !feModeStack->currentMode->modeFlags.isWorld) return nullptr;
  return static_cast<CFMode_World*>(feModeStack->currentMode);
}

/// The reference's node; while it has none, looks the name up in the current world and keeps what it
/// finds (nodes made after the load). A name that only a sector has stays a sector and gives null.
inline CFWorldNode* fLazyNode(TFWorldNodeRef& ref) {
  if (ref.isSector) return nullptr;
  if (!ref.nodePtr && ref.nodeCrc) {
    if (CFMode_World* world = fCurrentWorld()) {
      TFNodeLookup found = world->FindNodeByCrc(ref.nodeCrc, nullptr, 0);
      if (found.node) ref.nodePtr = found.node;
    }
  }
  return ref.nodePtr;
}

class CFWorldNodeSimulationObject;
/// The node as a simulation object, when it is one (null for any other node or none).
CFWorldNodeSimulationObject* fSimulationObject(CFWorldNode* node);
struct _TBBody;
struct _TBSimulationSystem;
/// The object's body, or null when it has none or is a system (or for no object).
_TBBody* fBodyOf(const CFWorldNodeSimulationObject* o);
/// The object's system, or null when it has none or is a body (or for no object).
_TBSimulationSystem* fSystemOf(const CFWorldNodeSimulationObject* o);

struct _TBIInputChannel;
/// The reference's controller channel when the node is a controller node with a controller and the
/// index is one of its active inputs; null otherwise.
_TBIInputChannel* fControllerChannel(TFWorldNodeRef& ref, int channel);
/// The channel's value as a fraction of its range (0 for a channel without a maximum).
float fChannelFraction(const _TBIInputChannel* channel);

/// The script's comparison modes: less-equal, less, greater-equal, greater, equal, not equal; any other
/// mode is false.
template <class T>
inline int fCompareByMode(int compareMode, T value, T against) {
  switch (compareMode) {
    case 0: return value <= against;
    case 1: return value < against;
    case 2: return value >= against;
    case 3: return value > against;
    case 4: return value == against;
    case 5: return value != against;
    default: return 0;
  }
}

/// The bit of user flag n (0 to 7) in the node's flag word, the first flag the most significant bit;
/// 0 for any other index.
inline unsigned int fUserFlagBit(int flag) { return (flag >= 0 && flag < 8) ? (0x80000000u >> flag) : 0u; }
