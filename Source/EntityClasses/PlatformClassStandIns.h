// STAND-IN until the platform descriptors are generated: the entity classes of the platform kinds
// with the settings the platforms read and the factory defaults, the base platform on the game
// object's class. Objects built in code start with the defaults; no world-script record is read for
// them yet. Replaced by the generated descriptors.
#pragma once
#include "qexp_GameObject.h"

#define GAME_ENTITYCLASS_PLATFORM 271
#define GAME_ENTITYCLASS_ROTATING_PLATFORM 134
#define GAME_ENTITYCLASS_LIFT_PLATFORM 365
#define GAME_ENTITYCLASS_SLOWDOWN_LIFT_PLATFORM 265
#define GAME_ENTITYCLASS_BOUNCY_LIFT_PLATFORM 151
#define GAME_ENTITYCLASS_CRUMBLING_PLATFORM 143
#define GAME_ENTITYCLASS_SEE_SAW_PLATFORM 205
#define GAME_ENTITYCLASS_TEMPORARY_PLATFORM 262
#define GAME_ENTITYCLASS_MOTION_VECTOR_PLATFORM 61

enum EPSEPlatformCompletionStates {
  EPSEPLATFORM_COMPLETION_STATES_CONTINUIOUS = 0,
  EPSEPLATFORM_COMPLETION_STATES_RESET = 1,
  EPSEPLATFORM_COMPLETION_STATES_PAUSE = 2,
  EPSEPLATFORM_COMPLETION_STATES_INVISIBLE = 3,
  EPSEPLATFORM_COMPLETION_STATES_NOOF_ENTRIES = 4,
};

enum EPSEPlatformCompletePosition {
  EPSEPLATFORM_COMPLETE_POSITION_END = 0,
  EPSEPLATFORM_COMPLETE_POSITION_START = 1,
  EPSEPLATFORM_COMPLETE_POSITION_KNOT = 2,
  EPSEPLATFORM_COMPLETE_POSITION_NOOF_ENTRIES = 3,
};

enum EPSEMotionPlatformType {
  EPSEMOTION_PLATFORM_TYPE_CONTINUOUS = 0,
  EPSEMOTION_PLATFORM_TYPE_PING_PONG = 1,
  EPSEMOTION_PLATFORM_TYPE_PING_PONG_ONCE = 2,
  EPSEMOTION_PLATFORM_TYPE_NOOF_ENTRIES = 3,
};

/// The stand-ins' shared template operations: one class id added to the parent's lineage, a copy of
/// the same kind, and the whole class copied by assignment.
#define PLATFORM_CLASS_STAND_IN(Name, Parent, Id, Settings)                                    \
  int HasParentClass(EFEntityClassId classId) const override {                                 \
    return (int)classId == (Id) || Parent::HasParentClass(classId);                           \
  }                                                                                            \
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) Name(); } \
  void CopyEntityClass(CFEntityClass* src) override {                                          \
    Parent::CopyEntityClass(src);                                                              \
    const Name* s = dynamic_cast<const Name*>(src);                                            \
    if (s && s != this) static_cast<Settings&>(*this) = static_cast<const Settings&>(*s);      \
  }

struct _TFEPlatformPSD {
  char initiallyActive = 1;
  char noInteraction = 0;
  float activeRadius = 250.0f;
  EPSEPlatformCompletionStates completionState = EPSEPLATFORM_COMPLETION_STATES_CONTINUIOUS;
  float normalValue = 1.0f;
  char dontShow = 0;
  unsigned int sfx = 0;
  TFAssetAttribute soundFX = {};
  float minSfxRange = 100.0f;
  float maxSfxRange = 10000.0f;
  char tilt = 0;
  float tiltAmount = 0.0f;
  float tiltSpeed = 0.0f;
  TFAssetAttribute startingSound = {};
  TFAssetAttribute stoppingSound = {};
  char attachmentsInheritVisibility = 0;
};

class CECPlatform : public CECGameObject, public _TFEPlatformPSD {
 public:
  CECPlatform() {
    classEnum = GAME_ENTITYCLASS_PLATFORM;
    CECGameObject::InitEntityClass();
  }
  PLATFORM_CLASS_STAND_IN(CECPlatform, CECGameObject, GAME_ENTITYCLASS_PLATFORM, _TFEPlatformPSD)
};

struct _TFERotatingPlatformPSD {
  float xAxis = 0.0f, yAxis = 10.0f, zAxis = 0.0f;
};

class CECRotatingPlatform : public CECPlatform, public _TFERotatingPlatformPSD {
 public:
  CECRotatingPlatform() { classEnum = GAME_ENTITYCLASS_ROTATING_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECRotatingPlatform, CECPlatform, GAME_ENTITYCLASS_ROTATING_PLATFORM, _TFERotatingPlatformPSD)
};

struct _TFELiftPlatformPSD {
  TFWorldNodeRef spline = {};
  float waitTime = 0.0f;
  float speed = 50.0f;
  float distancePerFrame = 30.0f;
  EPSEPlatformCompletePosition completePosition = EPSEPLATFORM_COMPLETE_POSITION_END;
};

class CECLiftPlatform : public CECPlatform, public _TFELiftPlatformPSD {
 public:
  CECLiftPlatform() { classEnum = GAME_ENTITYCLASS_LIFT_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECLiftPlatform, CECPlatform, GAME_ENTITYCLASS_LIFT_PLATFORM, _TFELiftPlatformPSD)
  /// Resolves the spline (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CECPlatform::PostLoadFixup(world, passNumber);
    if (passNumber == 0 && world) fFixupNodeRef(world, spline);
  }
};

struct _TFESlowdownLiftPlatformPSD {
  float slowdownTime = 100.0f;
  float slowdownAmount = 0.8f;
};

class CECSlowdownLiftPlatform : public CECLiftPlatform, public _TFESlowdownLiftPlatformPSD {
 public:
  CECSlowdownLiftPlatform() { classEnum = GAME_ENTITYCLASS_SLOWDOWN_LIFT_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECSlowdownLiftPlatform, CECLiftPlatform, GAME_ENTITYCLASS_SLOWDOWN_LIFT_PLATFORM, _TFESlowdownLiftPlatformPSD)
};

struct _TFEBouncyLiftPlatformPSD {
  float rebounceStrength = 1.0f;
};

class CECBouncyLiftPlatform : public CECLiftPlatform, public _TFEBouncyLiftPlatformPSD {
 public:
  CECBouncyLiftPlatform() { classEnum = GAME_ENTITYCLASS_BOUNCY_LIFT_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECBouncyLiftPlatform, CECLiftPlatform, GAME_ENTITYCLASS_BOUNCY_LIFT_PLATFORM, _TFEBouncyLiftPlatformPSD)
};

struct _TFECrumblingPlatformPSD {
  float crumbleTime = 2.0f;
  TFWorldNodeRef warningEffect1 = {};
  TFWorldNodeRef warningEffect2 = {};
  float warningVibration = 35.0f;
  float respawnTime = 0.0f;
};

class CECCrumblingPlatform : public CECPlatform, public _TFECrumblingPlatformPSD {
 public:
  CECCrumblingPlatform() { classEnum = GAME_ENTITYCLASS_CRUMBLING_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECCrumblingPlatform, CECPlatform, GAME_ENTITYCLASS_CRUMBLING_PLATFORM, _TFECrumblingPlatformPSD)
  /// Resolves the two warning effects (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CECPlatform::PostLoadFixup(world, passNumber);
    if (passNumber != 0 || !world) return;
    fFixupNodeRef(world, warningEffect1);
    fFixupNodeRef(world, warningEffect2);
  }
};

struct _TFESeeSawPlatformPSD {
  float yMovementRange = 500.0f;
  float yMovementSpeed = 60.0f;
  float correctionSpeed = 60.0f;
  TFWorldNodeRef partnerPlatform = {};
};

class CECSeeSawPlatform : public CECPlatform, public _TFESeeSawPlatformPSD {
 public:
  CECSeeSawPlatform() { classEnum = GAME_ENTITYCLASS_SEE_SAW_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECSeeSawPlatform, CECPlatform, GAME_ENTITYCLASS_SEE_SAW_PLATFORM, _TFESeeSawPlatformPSD)
  /// Resolves the partner (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CECPlatform::PostLoadFixup(world, passNumber);
    if (passNumber == 0 && world) fFixupNodeRef(world, partnerPlatform);
  }
};

struct _TFETemporaryPlatformPSD {
  float fadeTransparency = 0.3f;
};

class CECTemporaryPlatform : public CECPlatform, public _TFETemporaryPlatformPSD {
 public:
  CECTemporaryPlatform() { classEnum = GAME_ENTITYCLASS_TEMPORARY_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECTemporaryPlatform, CECPlatform, GAME_ENTITYCLASS_TEMPORARY_PLATFORM, _TFETemporaryPlatformPSD)
};

struct _TFEMotionVectorPlatformPSD {
  char movementControlled = 0;
  float movementVector[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  char rotationControled = 0;
  float rotationVector[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float motionTime = 0.5f;
  EPSEMotionPlatformType motionMethod = EPSEMOTION_PLATFORM_TYPE_CONTINUOUS;
  char stopAtEnd = 0;
  float delayAtEndTime = 0.0f;
  char smoothStartAndStop = 0;
};

class CECMotionVectorPlatform : public CECPlatform, public _TFEMotionVectorPlatformPSD {
 public:
  CECMotionVectorPlatform() { classEnum = GAME_ENTITYCLASS_MOTION_VECTOR_PLATFORM; }
  PLATFORM_CLASS_STAND_IN(CECMotionVectorPlatform, CECPlatform, GAME_ENTITYCLASS_MOTION_VECTOR_PLATFORM, _TFEMotionVectorPlatformPSD)
};

#undef PLATFORM_CLASS_STAND_IN
