// STAND-IN until the game's node classes land: one node class stands for every family of the game's
// 210 registered classes, built on the engine node kind that family uses (props on simulation objects,
// effects on the effect base, overlays on the overlay type, ...), and keeps the class name it was made
// for. A pickup stand-in keeps the pickup classes' layout: the pickup record first, the world node second.
#pragma once
#include "ScriptCallLogStandIns.h"
#include "LevelObjects/CPickup.h"
#include "Util_CList.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/Runtime.h"

/// The engine node kind (type, subtype) a family of game classes is built on.
struct TGameNodeFamily {
  const char* name;
  int type;
  int subType;
};

extern const TGameNodeFamily kGameFamilyProp, kGameFamilyCamera, kGameFamilyRefPoint, kGameFamilyEffect,
    kGameFamilyOverlay, kGameFamilyOverlaySet, kGameFamilyTrigger, kGameFamilyDecalSystem, kGameFamilyGroup,
    kGameFamilyAdvanced, kGameFamilyDataTable;

/// What every stand-in node carries beside its world node: the class it stands for.
class CGameNodeStandIn {
 public:
  CGameNodeStandIn(const char* className, const TGameNodeFamily& family) : m_className(className), m_family(&family) {}
  virtual ~CGameNodeStandIn() {}
  const char* m_className;  // the registered class this object stands for
  const TGameNodeFamily* m_family;
};

/// A stand-in on the world-node kind TNode; the trailing arguments are TNode's own.
template <class TNode>
class TGameNodeStandIn : public TNode, public CGameNodeStandIn {
 public:
  template <class... TArgs>
  TGameNodeStandIn(const char* className, const TGameNodeFamily& family, TArgs... args)
      : TNode(args...), CGameNodeStandIn(className, family) {}
  ~TGameNodeStandIn() override {}
};

/// A pickup class: the record first, its world node (of kind TNode) second.
template <class TNode>
class TPickupNodeStandIn : public CPickup, public TGameNodeStandIn<TNode> {
 public:
  template <class... TArgs>
  TPickupNodeStandIn(const char* className, const TGameNodeFamily& family, TArgs... args)
      : TGameNodeStandIn<TNode>(className, family, args...) {
    m_pxNode = this;
  }
  ~TPickupNodeStandIn() override {}
};

/// A new stand-in of the family's kind for that class; null when out of memory.
CFWorldNode* MakeGameNodeStandIn(const char* className, const TGameNodeFamily& family, bool pickup);

struct TGameNodeRegistration {
  const char* className;
  TFNodeFactory factory;
};

#define GAME_NODE_CLASS_COUNT 210
/// The game's node classes in registration order.
extern const TGameNodeRegistration g_gameNodeRegistrations[GAME_NODE_CLASS_COUNT];
