// STAND-IN until the generated descriptors of the prop base and the game object land: the two entity
// classes at the root of every prop, with their attribute fields under their own names (in blocks, each
// field also named directly) and their defaults. They read nothing from a script here; the prop
// classes and their tests fill them in code. Replaced by the generated qexp_PropBase.h and
// qexp_GameObject.h.
#pragma once
#include "feCore/fColour.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

#define EFENTITYCLASSID_PROP_BASE 64
#define EFENTITYCLASSID_GAME_OBJECT 333

enum EPSEZipatoneLevel {
  EPSEZIPATONE_LEVEL_NONE = -1,
  EPSEZIPATONE_LEVEL_1ST_LEVEL = 0,
  EPSEZIPATONE_LEVEL_2ND_LEVEL = 1,
  EPSEZIPATONE_LEVEL_NOOF_ENTRIES = 3,
};

enum EPSEEnvMapStyle {
  EPSEENV_MAP_STYLE_NORMAL = 0,
  EPSEENV_MAP_STYLE_SPECULAR = 1,
  EPSEENV_MAP_STYLE_REFLECTION = 2,
  EPSEENV_MAP_STYLE_FAKE_CAMERA_MOVEMENT = 3,
  EPSEENV_MAP_STYLE_IGNORE_CAMERA_ANGLE = 4,
  EPSEENV_MAP_STYLE_NOOF_ENTRIES = 5,
};

enum EPSECharacterMeshLoader {
  EPSECHARACTER_MESH_LOADER_DO_NOT_CHANGE = 0,
  EPSECHARACTER_MESH_LOADER_LEVEL_1_QUILLFIN = 1,
  EPSECHARACTER_MESH_LOADER_NOOF_ENTRIES = 19,
};

enum EPSEShadowType {
  EPSESHADOW_TYPE_NO_SHADOW = 0,
  EPSESHADOW_TYPE_SIMPLE_TEMPORARY = 1,
  EPSESHADOW_TYPE_SIMPLE_PERMANENT = 2,
  EPSESHADOW_TYPE_NOOF_ENTRIES = 3,
};

enum EPSEAlphaBlendMode {
  EPSEALPHABLENDMODE_BLEND = 0,
  EPSEALPHABLENDMODE_ADDITIVE = 1,
};

struct _TFEPropBasePSD {
  EPSEZipatoneLevel zipatoneLevel;
  float outlineThickness;
  char autoAdjustOutlineThickness;
  char alphaChannelOnly;
  float textureUScroll;
  float textureVScroll;
  EPSEAlphaBlendMode envMapMode;
  unsigned char envMapAlpha;
  EPSEEnvMapStyle envMapStyle;
  float envMapFakeMovement;
  float envMapAnimSpeed;
  TFColour envMapColour;
  TFAssetRef envMapTexture;
  char bouncyObject;
  float bounciness;
  TFAssetAttribute bounceSound;
  float maxBounceVelocity;
  char inFrontOfCameraFade;
  char fadesAtDistance;
  char greaterThanDistance;
  float fadeDistance;
  float actorAlpha;
  char alphaEdge;
  unsigned char alphaEdgeMin;
  unsigned char alphaEdgeMin2;
  unsigned char alphaEdgeMax;
  unsigned char alphaEdgeMax2;
  float alphaEdgeVariationTime;
  char zOnlyMode;
  char useBigLaserImpact;
  TFAssetAttribute centreNode;
  TFWorldNodeRef revolutionGraphicalEffect;
  EPSECharacterMeshLoader meshLoader;
};

struct _TFEGameObjectPSD {
  EPSEShadowType shadow;
  float shadowScale;
  float shadowDropoffDist;
  char useOwnDecalSystem;
  TFWorldNodeRef decalSystem;
};

/// The level-objective attributes of a class: its nodes are objectives of the group (a group number
/// of the level, EPSELevelObjectiveGroupType).
struct _TFELevelObjectivePSD {
  char nodeIsLevelObjective;
  int levelObjectiveGroupID;
};

/// "Prop Base".
class CECPropBase : public CFEntityClass {
 public:
  CECPropBase() { classEnum = EFENTITYCLASSID_PROP_BASE; }
  int HasParentClass(EFEntityClassId) const override { return 0; }
  void InitEntityClass() override;
  union {
    _TFEPropBasePSD propBasePSD;
    struct {
      EPSEZipatoneLevel zipatoneLevel;
      float outlineThickness;
      char autoAdjustOutlineThickness;
      char alphaChannelOnly;
      float textureUScroll;
      float textureVScroll;
      EPSEAlphaBlendMode envMapMode;
      unsigned char envMapAlpha;
      EPSEEnvMapStyle envMapStyle;
      float envMapFakeMovement;
      float envMapAnimSpeed;
      TFColour envMapColour;
      TFAssetRef envMapTexture;
      char bouncyObject;
      float bounciness;
      TFAssetAttribute bounceSound;
      float maxBounceVelocity;
      char inFrontOfCameraFade;
      char fadesAtDistance;
      char greaterThanDistance;
      float fadeDistance;
      float actorAlpha;
      char alphaEdge;
      unsigned char alphaEdgeMin;
      unsigned char alphaEdgeMin2;
      unsigned char alphaEdgeMax;
      unsigned char alphaEdgeMax2;
      float alphaEdgeVariationTime;
      char zOnlyMode;
      char useBigLaserImpact;
      TFAssetAttribute centreNode;
      TFWorldNodeRef revolutionGraphicalEffect;
      EPSECharacterMeshLoader meshLoader;
    };
  };
};

/// The initialised "Prop Base": its defaults applied.
class CIECPropBase : public CECPropBase {
 public:
  CIECPropBase() { InitEntityClass(); }
};

/// "Game Object": a prop base with a shadow, an own decal system and the level-objective block.
class CECGameObject : public CECPropBase {
 public:
  CECGameObject() { classEnum = EFENTITYCLASSID_GAME_OBJECT; }
  int HasParentClass(EFEntityClassId classId) const override { return (int)classId == EFENTITYCLASSID_PROP_BASE; }
  void InitEntityClass() override;
  union {
    _TFEGameObjectPSD gameObjectPSD;
    struct {
      EPSEShadowType shadow;
      float shadowScale;
      float shadowDropoffDist;
      char useOwnDecalSystem;
      TFWorldNodeRef decalSystem;
    };
  };
  union {
    _TFELevelObjectivePSD levelObjectivePSD;
    struct {
      char nodeIsLevelObjective;
      int levelObjectiveGroupID;
    };
  };
};

class CIECGameObject : public CECGameObject {
 public:
  CIECGameObject() { InitEntityClass(); }
};

inline void CECPropBase::InitEntityClass() {
  propBasePSD = _TFEPropBasePSD{};
  zipatoneLevel = EPSEZIPATONE_LEVEL_NONE;
  autoAdjustOutlineThickness = 1;
  envMapMode = EPSEALPHABLENDMODE_BLEND;
  envMapStyle = EPSEENV_MAP_STYLE_NORMAL;
  envMapFakeMovement = 1.0f;
  envMapColour = TFColour{127, 127, 127, 255};
  envMapTexture.deployLocation = EFDEPLOYLOCATION_DONT;
  bounciness = 50.0f;
  maxBounceVelocity = 1000.0f;
  fadeDistance = 100.0f;
  actorAlpha = 1.0f;
  alphaEdgeMax = alphaEdgeMax2 = 127;
  meshLoader = EPSECHARACTER_MESH_LOADER_DO_NOT_CHANGE;
}

inline void CECGameObject::InitEntityClass() {
  CECPropBase::InitEntityClass();
  gameObjectPSD = _TFEGameObjectPSD{};
  shadow = EPSESHADOW_TYPE_NO_SHADOW;
  shadowScale = 1.0f;
  shadowDropoffDist = 400.0f;
  levelObjectivePSD = _TFELevelObjectivePSD{};
}
