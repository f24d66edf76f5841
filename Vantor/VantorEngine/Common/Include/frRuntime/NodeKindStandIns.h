// STAND-INS for the node kinds still to be built: each factory makes a plain node (an advanced one
// for the drawn types 0 to 13; the portal and the effect base with the fields a saved game keeps) of the kind's type and subtype, which reads only the common and the
// advanced record. Replaced by the node kinds as they land.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

#define FR_STANDIN_NODE_KINDS(X)                                            \
  X(CFWorldNodeSkyBox, EFWORLDNODETYPE_BACKGROUND, 0)                       \
  X(CFWorldNodeSplashScreen, EFWORLDNODETYPE_BACKGROUND, 1)                 \
  X(CFWorldNodeCamera, EFWORLDNODETYPE_CAMERA, 0)                           \
  X(CFWorldNodeEffect, EFWORLDNODETYPE_EFFECT, 0)                           \
  X(CFWorldNodeOverlaySet, EFWORLDNODETYPE_OVERLAYSET, 0)                   \
  X(CFWorldNodeSpriteBatches, EFWORLDNODETYPE_SPRITEBATCHES, 0)             \
  X(CFWorldNodeDecalSystem, EFWORLDNODETYPE_SYSTEM, 0)                      \
  X(CFWorldNodeLight, EFWORLDNODETYPE_LIGHT, 0)                             \
  X(CFWorldNodePortal, EFWORLDNODETYPE_PORTAL, 0)                           \
  X(CFWorldNodeSpline, EFWORLDNODETYPE_SPLINE, 0)                           \
  X(CFWorldNodeCollisionNode, EFWORLDNODETYPE_COLLISIONNODE, 0)             \
  X(CFWorldNodeLightMatrix, EFWORLDNODETYPE_LIGHTMATRIX, 0)                 \
  X(CFWorldNodeSoundEmitter, EFWORLDNODETYPE_SOUNDEMITTER, 0)               \
  X(CFWorldNodeOverlay, EFWORLDNODETYPE_OVERLAY, 0)                         \
  X(CFWorldNodeTextureOverlay, EFWORLDNODETYPE_OVERLAY, 1)                  \
  X(CFWorldNodeStringOverlay, EFWORLDNODETYPE_OVERLAY, 2)                   \
  X(CFWorldNodeMeshOverlay, EFWORLDNODETYPE_OVERLAY, 3)                     \
  X(CFWorldNodeTextureBoxOverlay, EFWORLDNODETYPE_OVERLAY, 4)               \
  X(CFWorldNodeNavMesh, EFWORLDNODETYPE_AI, 0)                              \
  X(CFWorldNodeAudioStreamEmitter, EFWORLDNODETYPE_AUDIOSTREAMEMITTER, 0)   \
  X(CFWorldNodeJoint, EFWORLDNODETYPE_JOINT, 0)                             \
  X(CFWorldNodeFollowCamera, EFWORLDNODETYPE_CAMERA, 0)                     \
  X(CFWorldNodeTrackingCamera, EFWORLDNODETYPE_CAMERA, 0)                   \
  X(CFWorldNodeSecurityCamera, EFWORLDNODETYPE_CAMERA, 0)                   \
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

/// Portal flags (flag n at 0x80000000 >> n): which way the portal lets the view through.
union TFPortalFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 30;
    unsigned int transparentFromRear : 1;   // 1
    unsigned int transparentFromFront : 1;  // 0: 0x80000000
  };
};

/// The portal kind as far as built: the type and its flags (a saved game keeps them).
class CFWorldNodePortal : public CFWorldNodeAdvanced {
 public:
  CFWorldNodePortal() : CFWorldNodeAdvanced(EFWORLDNODETYPE_PORTAL, EFWORLDNODESUBTYPE_FIRST) { portalFlags.allFlags = 0; }
  TFPortalFlags portalFlags;
};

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
