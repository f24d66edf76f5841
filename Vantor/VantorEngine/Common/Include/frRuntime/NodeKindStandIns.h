// STAND-INS for the node kinds still to be built: each factory makes a plain node (an advanced one
// for the drawn types 0 to 13; the effect base with the fields a saved game keeps) of the kind's type and
// subtype, which reads only the common and the advanced record. Replaced by the node kinds as they land.
#pragma once
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

#define FR_STANDIN_NODE_KINDS(X)                                            \
  X(CFWorldNodeSkyBox, EFWORLDNODETYPE_BACKGROUND, 0)                       \
  X(CFWorldNodeSplashScreen, EFWORLDNODETYPE_BACKGROUND, 1)                 \
  X(CFWorldNodeEffect, EFWORLDNODETYPE_EFFECT, 0)                           \
  X(CFWorldNodeSpriteBatches, EFWORLDNODETYPE_SPRITEBATCHES, 0)             \
  X(CFWorldNodeDecalSystem, EFWORLDNODETYPE_SYSTEM, 0)                      \
  X(CFWorldNodeCollisionNode, EFWORLDNODETYPE_COLLISIONNODE, 0)             \
  X(CFWorldNodeTextureOverlay, EFWORLDNODETYPE_OVERLAY, 1)                  \
  X(CFWorldNodeMeshOverlay, EFWORLDNODETYPE_OVERLAY, 3)                     \
  X(CFWorldNodeTextureBoxOverlay, EFWORLDNODETYPE_OVERLAY, 4)               \
  X(CFWorldNodeJoint, EFWORLDNODETYPE_JOINT, 0)                             \
  X(CFWorldNodeParticleSystem, EFWORLDNODETYPE_EFFECT, 0)                   \
  X(CFWorldNodeTrailParticleSystem, EFWORLDNODETYPE_EFFECT, 0)              \
  X(CFWorldNodeActorParticleSystem, EFWORLDNODETYPE_EFFECT, 0)              \
  X(CFWorldNodeSingleTrailEffect, EFWORLDNODETYPE_EFFECT, 0)                \
  X(CFWorldNodeElectricityEffect, EFWORLDNODETYPE_EFFECT, 0)                \
  X(CFWorldNodePlayer1stPerson, EFWORLDNODETYPE_PROP, 0)                    \
  X(CFWorldNodePlayer3rdPerson, EFWORLDNODETYPE_PROP, 0)                    \
  X(CFWorldNodeSparkEffect, EFWORLDNODETYPE_EFFECT, 0)                      \
  X(CFWorldNodePieChartOverlay, EFWORLDNODETYPE_OVERLAY, 1)                 \
  X(CFWorldNodeRollerBall, EFWORLDNODETYPE_PROP, 0)                         \
  X(CFWorldNodeWaterPlane, EFWORLDNODETYPE_BACKGROUND, 0)

/// The effect base as far as built: the type, its flags and its timing (a saved game keeps them for
/// the members of an effect pool). Every effect kind stands on it.
class CFWorldNodeEffect : public CFWorldNodeAdvanced {
 public:
  explicit CFWorldNodeEffect(EFWorldNodeSubType s = EFWORLDNODESUBTYPE_FIRST)
      : CFWorldNodeAdvanced(EFWORLDNODETYPE_EFFECT, s) {}
  unsigned int effectFlags = 0;
  float duration = 0.0f;
  float restartTime = 0.0f;
  float timeRunningSeconds = 0.0f;
};

/// A stand-in node of a kind: basic or advanced by its type.
class CFWorldNodeKindStandIn : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeKindStandIn(EFWorldNodeType t, EFWorldNodeSubType s);
};
class CFWorldNodeBasicKindStandIn : public CFWorldNode {
 public:
  CFWorldNodeBasicKindStandIn(EFWorldNodeType t, EFWorldNodeSubType s) : CFWorldNode(t, s) {}
};

#define FR_DECLARE_STANDIN_FACTORY(name, type, subType) CFWorldNode* NodeFactory_##name();
FR_STANDIN_NODE_KINDS(FR_DECLARE_STANDIN_FACTORY)
#undef FR_DECLARE_STANDIN_FACTORY
