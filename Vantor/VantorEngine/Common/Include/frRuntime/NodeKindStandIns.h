// STAND-INS for the node kinds still to be built: each factory makes a plain node (an advanced one
// for the drawn types 0 to 13; the effect base with the fields a saved game keeps) of the kind's type and
// subtype, which reads only the common and the advanced record; overlays and overlay sets also keep the
// values their tweens drive. Replaced by the node kinds as they land.
#pragma once
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

#define FR_STANDIN_NODE_KINDS(X)                                            \
  X(CFWorldNodeSkyBox, EFWORLDNODETYPE_BACKGROUND, 0)                       \
  X(CFWorldNodeSplashScreen, EFWORLDNODETYPE_BACKGROUND, 1)                 \
  X(CFWorldNodeEffect, EFWORLDNODETYPE_EFFECT, 0)                           \
  X(CFWorldNodeOverlaySet, EFWORLDNODETYPE_OVERLAYSET, 0)                   \
  X(CFWorldNodeSpriteBatches, EFWORLDNODETYPE_SPRITEBATCHES, 0)             \
  X(CFWorldNodeDecalSystem, EFWORLDNODETYPE_SYSTEM, 0)                      \
  X(CFWorldNodeCollisionNode, EFWORLDNODETYPE_COLLISIONNODE, 0)             \
  X(CFWorldNodeSoundEmitter, EFWORLDNODETYPE_SOUNDEMITTER, 0)               \
  X(CFWorldNodeOverlay, EFWORLDNODETYPE_OVERLAY, 0)                         \
  X(CFWorldNodeTextureOverlay, EFWORLDNODETYPE_OVERLAY, 1)                  \
  X(CFWorldNodeStringOverlay, EFWORLDNODETYPE_OVERLAY, 2)                   \
  X(CFWorldNodeMeshOverlay, EFWORLDNODETYPE_OVERLAY, 3)                     \
  X(CFWorldNodeTextureBoxOverlay, EFWORLDNODETYPE_OVERLAY, 4)               \
  X(CFWorldNodeAudioStreamEmitter, EFWORLDNODETYPE_AUDIOSTREAMEMITTER, 0)   \
  X(CFWorldNodeJoint, EFWORLDNODETYPE_JOINT, 0)                             \
  X(CFWorldNodeParticleSystem, EFWORLDNODETYPE_EFFECT, 0)                   \
  X(CFWorldNodeTrailParticleSystem, EFWORLDNODETYPE_EFFECT, 0)              \
  X(CFWorldNodeActorParticleSystem, EFWORLDNODETYPE_EFFECT, 0)              \
  X(CFWorldNodeSingleTrailEffect, EFWORLDNODETYPE_EFFECT, 0)                \
  X(CFWorldNodeElectricityEffect, EFWORLDNODETYPE_EFFECT, 0)                \
  X(CFWorldNodePlayer1stPerson, EFWORLDNODETYPE_PROP, 0)                    \
  X(CFWorldNodePlayer3rdPerson, EFWORLDNODETYPE_PROP, 0)                    \
  X(CFWorldNodeSparkEffect, EFWORLDNODETYPE_EFFECT, 0)                      \
  X(CFWorldNodeCircularStringOverlay, EFWORLDNODETYPE_OVERLAY, 2)           \
  X(CFWorldNodeScrollingStringOverlay, EFWORLDNODETYPE_OVERLAY, 2)          \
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

/// The animatable values of an overlay, in the order of its `properties`.
enum EFOverlayProperty {
  EFOVERLAYPROPERTY_POS_X = 0,
  EFOVERLAYPROPERTY_POS_Y = 1,
  EFOVERLAYPROPERTY_ROT_X = 2,
  EFOVERLAYPROPERTY_ROT_Y = 3,
  EFOVERLAYPROPERTY_ROT_Z = 4,
  EFOVERLAYPROPERTY_SCALE_X = 5,
  EFOVERLAYPROPERTY_SCALE_Y = 6,
  EFOVERLAYPROPERTY_R = 7,
  EFOVERLAYPROPERTY_G = 8,
  EFOVERLAYPROPERTY_B = 9,
  EFOVERLAYPROPERTY_A = 10,
  EFOVERLAYPROPERTY_TIME = 11,
  EFOVERLAYPROPERTY_NOOF = 12,
};

/// The overlay kinds as far as built: the type and the values the script tweens (each 1.0 at first).
class CFWorldNodeOverlay : public CFWorldNode {
 public:
  explicit CFWorldNodeOverlay(EFWorldNodeSubType s = EFWORLDNODESUBTYPE_FIRST) : CFWorldNode(EFWORLDNODETYPE_OVERLAY, s) {
    feInitProperties(properties, EFOVERLAYPROPERTY_NOOF);
  }
  ~CFWorldNodeOverlay() override { feFreeProperties(properties, EFOVERLAYPROPERTY_NOOF); }
  _TFProperty properties[EFOVERLAYPROPERTY_NOOF];
};

/// The overlay set as far as built: the type and the overlay its tweens move.
class CFWorldNodeOverlaySet : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeOverlaySet() : CFWorldNodeAdvanced(EFWORLDNODETYPE_OVERLAYSET, EFWORLDNODESUBTYPE_FIRST) {}
  CFWorldNode* rootOverlay = nullptr;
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
