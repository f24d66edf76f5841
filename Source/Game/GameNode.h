// What the game's node classes share: each is built on the engine node kind its family uses (props on
// simulation objects, effects on the effect base, overlays on the overlay type, ...) and carries the name
// it is registered under; and the table of the 210 registered classes with their factories.
#pragma once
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

/// What every game node carries beside its world node: the name of its registered class and its family.
class CGameNodeClass {
 public:
  CGameNodeClass(const char* className, const TGameNodeFamily& family) : m_className(className), m_family(&family) {}
  virtual ~CGameNodeClass() {}
  const char* m_className;  // the registered class the object is
  const TGameNodeFamily* m_family;
};

/// A game node on the world-node kind TNode; the trailing arguments are TNode's own.
template <class TNode>
class TGameNode : public TNode, public CGameNodeClass {
 public:
  template <class... TArgs>
  TGameNode(const char* className, const TGameNodeFamily& family, TArgs... args)
      : TNode(args...), CGameNodeClass(className, family) {}
  ~TGameNode() override {}
};

struct TGameNodeRegistration {
  const char* className;
  TFNodeFactory factory;
};

#define GAME_NODE_CLASS_COUNT 210
/// The game's node classes in registration order.
extern const TGameNodeRegistration g_gameNodeRegistrations[GAME_NODE_CLASS_COUNT];
