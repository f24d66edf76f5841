// STAND-IN until the descriptors of the spline, group, grapple and bobbing classes are
// generated: their entity classes with the settings the level objects read and the factory defaults.
// Objects built in code start with the defaults; no world-script record is read for them yet.
// Replaced by the generated descriptors.
#pragma once
#include "PlatformClassStandIns.h"
#include "frRuntime/CFWorldNodeSpline.h"

#define GAME_ENTITYCLASS_SPLINE_PLATFORM 126
#define GAME_ENTITYCLASS_ADVANCED_GROUP 307
#define GAME_ENTITYCLASS_SPRITE_PICKUP 81
#ifndef GAME_ENTITYCLASS_PROP_PICKUP
#define GAME_ENTITYCLASS_PROP_PICKUP 117
#endif

enum EPSESplineTraversalStyle : int {
  EPSESPLINE_TRAVERSAL_STYLE_NORMAL = 0,
  EPSESPLINE_TRAVERSAL_STYLE_YOYO = 1,
  EPSESPLINE_TRAVERSAL_STYLE_BOUNDED = 2,
  EPSESPLINE_TRAVERSAL_STYLE_NOOF_ENTRIES = 3,
};

enum EPSEPlatformOrientationType : int {
  EPSEPLATFORM_ORIENTATION_TYPE_Y_ONLY_ORIENTATION = 0,
  EPSEPLATFORM_ORIENTATION_TYPE_FULL_ORIENTATION = 1,
  EPSEPLATFORM_ORIENTATION_TYPE_NOOF_ENTRIES = 2,
};

enum EPSESplinePlatformType : int {
  EPSESPLINE_PLATFORM_TYPE_FOLLOW_SPLINE = 0,
  EPSESPLINE_PLATFORM_TYPE_NOOF_ENTRIES = 1,
};

enum EPSECatchupTargetType : int {
  EPSECATCHUP_TARGET_TYPE_PLAYER = 0,
  EPSECATCHUP_TARGET_TYPE_CAMERA = 1,
  EPSECATCHUP_TARGET_TYPE_NOOF_ENTRIES = 2,
};

/// The stand-ins' shared template operations: one class id added to the parent's lineage, a copy of
/// the same kind, and the whole class copied by assignment.
#define SPLINE_CLASS_STAND_IN(Name, Parent, Id, Settings)                                      \
  int HasParentClass(EFEntityClassId classId) const override {                                 \
    return (int)classId == (Id) || Parent::HasParentClass(classId);                           \
  }                                                                                            \
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) Name(); } \
  void CopyEntityClass(CFEntityClass* src) override {                                          \
    Parent::CopyEntityClass(src);                                                              \
    const Name* s = dynamic_cast<const Name*>(src);                                            \
    if (s && s != this) static_cast<Settings&>(*this) = static_cast<const Settings&>(*s);      \
  }

/// A class of no settings of its own: the id and a copy of the same kind.
#define SIMPLE_CLASS_STAND_IN(Name, Id)                                                          \
  int HasParentClass(EFEntityClassId classId) const override {                                   \
    return (int)classId == (Id) || CFEntityClass::HasParentClass(classId);                       \
  }                                                                                              \
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) Name(); }

/// "Spline Manager": the neighbours in the chain and how the ends are taken.
class CECSplineManager : public CFEntityClass {
 public:
  CECSplineManager() {}
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) CECSplineManager(); }
  void CopyEntityClass(CFEntityClass* src) override {
    CFEntityClass::CopyEntityClass(src);
    if (const CECSplineManager* s = dynamic_cast<const CECSplineManager*>(src)) {
      nextSpline = s->nextSpline, prevSpline = s->prevSpline, splineTraversalStyle = s->splineTraversalStyle;
    }
  }
  /// Resolves the two neighbours (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CFEntityClass::PostLoadFixup(world, passNumber);
    if (passNumber != 0 || !world) return;
    fFixupNodeRef(world, nextSpline);
    fFixupNodeRef(world, prevSpline);
  }
  TFWorldNodeRef nextSpline = {};
  TFWorldNodeRef prevSpline = {};
  EPSESplineTraversalStyle splineTraversalStyle = EPSESPLINE_TRAVERSAL_STYLE_NORMAL;
};

class CECAdvancedGroup : public CFEntityClass {
 public:
  CECAdvancedGroup() { classEnum = GAME_ENTITYCLASS_ADVANCED_GROUP; }
  SIMPLE_CLASS_STAND_IN(CECAdvancedGroup, GAME_ENTITYCLASS_ADVANCED_GROUP)
};

struct _TFESplinePlatformPSD {
  EPSESplinePlatformType platformType = EPSESPLINE_PLATFORM_TYPE_FOLLOW_SPLINE;
  TFWorldNodeRef spline = {};
  char useSplineManager = 0;
  char useSplineOrientation = 0;
  EPSEPlatformOrientationType orientationType = EPSEPLATFORM_ORIENTATION_TYPE_Y_ONLY_ORIENTATION;
  char flipMeshDirection = 0;
  EPSEEvalSplineLoopMode splineMode = EPSEEVALSPLINELOOPMODE_YOYO;
  char brokenLoopSpline = 0;
  float waitTime = 0.0f;
  char specifySplineTime = 0;
  float splineTime = 10.0f;
  float accelerationPercent = 0.0f;
  float decelerationPercent = 0.0f;
  float speed = 100.0f;
  float distancePerFrame = 1.0f;
  TFAssetAttribute knotSound = {};
  TFWorldNodeRef knotEffect = {};
  float knotEffectYOffset = 0.0f;
};

class CECSplinePlatform : public CECPlatform, public _TFESplinePlatformPSD {
 public:
  CECSplinePlatform() { classEnum = GAME_ENTITYCLASS_SPLINE_PLATFORM; }
  SPLINE_CLASS_STAND_IN(CECSplinePlatform, CECPlatform, GAME_ENTITYCLASS_SPLINE_PLATFORM, _TFESplinePlatformPSD)
  /// Resolves the spline and the knot effect (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CECPlatform::PostLoadFixup(world, passNumber);
    if (passNumber != 0 || !world) return;
    fFixupNodeRef(world, spline);
    fFixupNodeRef(world, knotEffect);
  }
};

struct _TFEBobbingObjectPSD {
  float maxBobRange = 10.0f;
  float minBobRange = 5.0f;
  float bobSpeed = 2.0f;
  float maxXTilt = 5.0f;
  float minXTilt = 2.0f;
  float tiltXSpeed = 1.0f;
  float maxZTilt = 5.0f;
  float minZTilt = 2.0f;
  float tiltZSpeed = 1.0f;
  TFWorldNodeRef followSpline = {};
  EPSEEvalSplineLoopMode splineMode = EPSEEVALSPLINELOOPMODE_LOOP;
  float splineSpeed = 50.0f;
  char rotateOnSpline = 0;
  float rotationModifier = 1.0f;
  char inverseRotate = 0;
  TFWorldNodeRef rippleDecalSystem = {};
  float rippleDelay = 0.0f;
};

class CECBobbingObject : public CECPropBase, public _TFEBobbingObjectPSD {
 public:
  CECBobbingObject() { CECPropBase::InitEntityClass(); }
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) CECBobbingObject(); }
  void CopyEntityClass(CFEntityClass* src) override {
    CECPropBase::CopyEntityClass(src);
    const CECBobbingObject* s = dynamic_cast<const CECBobbingObject*>(src);
    if (s && s != this) static_cast<_TFEBobbingObjectPSD&>(*this) = static_cast<const _TFEBobbingObjectPSD&>(*s);
  }
  /// Resolves the spline and the decal system (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CECPropBase::PostLoadFixup(world, passNumber);
    if (passNumber != 0 || !world) return;
    fFixupNodeRef(world, followSpline);
    fFixupNodeRef(world, rippleDecalSystem);
  }
};

#undef SPLINE_CLASS_STAND_IN
#undef SIMPLE_CLASS_STAND_IN
