// STAND-IN until the game's node classes land: one node class stands for every family of the game's
// 210 registered classes, on the engine node kind that family uses (props on simulation objects,
// effects on the effect base, overlays on the overlay base, ...), and keeps the class name it was
// made for. The five pickup classes keep their layout: the pickup record first, the world node second.
#pragma once
#include "Util_CList.h"
#include "frRuntime/frRuntimeStandIns.h"

/// The engine node kind (type, subtype) a family of game classes is built on.
struct TGameNodeFamily {
  const char* name;
  int type;
  int subType;
};

extern const TGameNodeFamily kGameFamilyProp, kGameFamilyCamera, kGameFamilyRefPoint, kGameFamilyEffect,
    kGameFamilyOverlay, kGameFamilyOverlaySet, kGameFamilyTrigger, kGameFamilyDecalSystem, kGameFamilyGroup,
    kGameFamilyAdvanced;

class CGameNodeStandIn : public CFWorldNode {
 public:
  CGameNodeStandIn(const char* className, const TGameNodeFamily& family)
      : CFWorldNode(family.type, family.subType), m_className(className), m_family(&family) {}
  ~CGameNodeStandIn() override {}
  const char* m_className;  // the registered class this object stands for
  const TGameNodeFamily* m_family;
};

/// The pickup record: an intrusive list entry of the pickup manager.
class CPickup : public Util_CListEntry {
 public:
  ~CPickup() override {}
};

/// A pickup class: the record first, its world node second.
class CPickupNodeStandIn : public CPickup, public CGameNodeStandIn {
 public:
  CPickupNodeStandIn(const char* className, const TGameNodeFamily& family) : CGameNodeStandIn(className, family) {}
  ~CPickupNodeStandIn() override {}
};

struct TGameNodeRegistration {
  const char* className;
  TFNodeFactory factory;
};

#define GAME_NODE_CLASS_COUNT 210
/// The game's node classes in registration order.
extern const TGameNodeRegistration g_gameNodeRegistrations[GAME_NODE_CLASS_COUNT];
