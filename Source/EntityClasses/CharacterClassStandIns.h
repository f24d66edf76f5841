// STAND-IN until the generated descriptors of the character and the main character reach this
// branch: the two entity classes with the attributes the character classes read, under their own
// names and with their defaults. They read nothing from a script here; the characters' tests fill
// them in code. Replaced by the generated qexp_Character.h and qexp_MainCharacter.h.
#pragma once
#include "PropBaseClassStandIns.h"

// Supplies default-filled attribute sets for a character and for the main character built on top
// of it, plus a row class of footstep sounds. The constructors of the CEC character classes set
// the class id but none of the attributes they add; those values come from InitEntityClass, which
// runs the parent's version first and then sets its own level. The CIEC variants make that call
// while constructing, so they start out filled, whereas a plain CEC object needs the call before
// its attributes are read.
#define EFENTITYCLASSID_CHARACTER 56
#define EFENTITYCLASSID_MAIN_CHARACTER 115

// Values run from 0 without gaps, so NOOF_ENTRIES is one past the last usable setup: 8 is valid, 9
// is not. A new setup goes before it and moves it up by one.
enum EPSECharacterExpressionSetup : int {
  EPSECHARACTER_EXPRESSION_SETUP_NONE = 0,
  EPSECHARACTER_EXPRESSION_SETUP_QUILLFIN_DEFAULT = 1,
  EPSECHARACTER_EXPRESSION_SETUP_QUILLFIN_PILOT = 2,
  EPSECHARACTER_EXPRESSION_SETUP_TOBBLE_HERO = 3,
  EPSECHARACTER_EXPRESSION_SETUP_TOBBLE_ROCKET = 4,
  EPSECHARACTER_EXPRESSION_SETUP_FISH_PEDESTRIAN = 5,
  EPSECHARACTER_EXPRESSION_SETUP_GIANT_NIMBREL = 6,
  EPSECHARACTER_EXPRESSION_SETUP_STANDARD_FLAPPY_MOUTH = 7,
  EPSECHARACTER_EXPRESSION_SETUP_SKIB = 8,
  EPSECHARACTER_EXPRESSION_SETUP_NOOF_ENTRIES = 9,
};

enum EPSECameraWobbleStyle : int {
  EPSECAMERAWOBBLESTYLE_NONE = 0,
  EPSECAMERAWOBBLESTYLE_HORIZONTAL = 1,
  EPSECAMERAWOBBLESTYLE_VERTICAL = 2,
  EPSECAMERAWOBBLESTYLE_RANDOM = 3,
  EPSECAMERAWOBBLESTYLE_NOOF_ENTRIES = 4,
};

// One value selects both the way of moving and the character doing it, so the two cannot be
// combined freely: Quillfin flies forward (3) or backward (4), while Tobble has a forward flight
// only (5).
enum EPSEMainCharacterControlType : int {
  EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN = 0,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE = 1,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL = 2,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_QUILLFIN_FORWARD = 3,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_QUILLFIN_BACKWARD = 4,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_TOBBLE_FORWARD = 5,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_DRIVING_QUILLFIN = 6,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL = 7,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_SKYDIVE_QUILLFIN_FORWARD = 8,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_WAKEY_SHAKEY_GIANT_NIMBREL = 9,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_SNEAKY_SNEAKY_NIMBREL = 10,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_TRAIN_STOPERS_TOBBLE = 11,
  EPSEMAIN_CHARACTER_CONTROL_TYPE_NOOF_ENTRIES = 12,
};

// Zero is a real reaction here, not "off": a zeroed field means FLASH_ON_AND_OFF, and switching
// the reaction off takes DISABLED (2).
enum EPSEMainCharacterHitReactStyle : int {
  EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_ON_AND_OFF = 0,
  EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_RED = 1,
  EPSEMAIN_CHARACTER_HIT_REACT_STYLE_DISABLED = 2,
  EPSEMAIN_CHARACTER_HIT_REACT_STYLE_NOOF_ENTRIES = 3,
};

enum EPSEDrivingProfileType : int {
  EPSEDRIVING_PROFILE_TYPE_DRIVING_PROFILE_TYPE_CAR = 0,
  EPSEDRIVING_PROFILE_TYPE_DRIVING_PROFILE_TYPE_HOVERCRAFT = 1,
  EPSEDRIVING_PROFILE_TYPE_NOOF_ENTRIES = 2,
};

/// "Character".
class CECCharacter : public CECGameObject {
 public:
  // A derived constructor runs after this one and overwrites the id, so a main character first
  // holds 56 and ends with 115.
  CECCharacter() { classEnum = EFENTITYCLASSID_CHARACTER; }
  int HasParentClass(EFEntityClassId classId) const override {
    // Tests the direct parent's id rather than the class's own, then lets the parent answer for
    // the classes above it.
    return (int)classId == EFENTITYCLASSID_GAME_OBJECT || CECGameObject::HasParentClass(classId);
  }
  void InitEntityClass() override {
    // The parent goes first so that the values set at this level have the last word.
    CECGameObject::InitEntityClass();
    expressionSetup = EPSECHARACTER_EXPRESSION_SETUP_NONE;
    footprintDecalSystem = TFWorldNodeRef{};
    // The loop variable is a reference; a plain copy would leave all 17 entries untouched.
    for (unsigned char& frame : footprintFrame) frame = 1;
    hasFootstepCameraWobble = 0;
    // A hard step differs from a soft one by twice the amplitude (30 against 15) and twice the
    // wobbles (12 against 6) over the same duration. None of it is meant to apply while
    // hasFootstepCameraWobble is 0.
    softStepAmplitude = 15.0f, hardStepAmplitude = 30.0f;
    softStepDuration = 1.5f, hardStepDuration = 1.5f;
    softStepStyle = hardStepStyle = EPSECAMERAWOBBLESTYLE_VERTICAL;
    softStepWobbles = 6.0f, hardStepWobbles = 12.0f;
    projectileType = 4;  // EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1
    footstepSoundDataTable = TFWorldNodeRef{};
  }
  EPSECharacterExpressionSetup expressionSetup;
  TFWorldNodeRef footprintDecalSystem;
  unsigned char footprintFrame[17];  // DEFAULT, WATER, ... OILTRAIL, WATERTRAIL
  char hasFootstepCameraWobble;
  float softStepAmplitude, hardStepAmplitude;
  float softStepDuration, hardStepDuration;
  EPSECameraWobbleStyle softStepStyle, hardStepStyle;
  float softStepWobbles, hardStepWobbles;
  int projectileType;
  TFWorldNodeRef footstepSoundDataTable;
};

class CIECCharacter : public CECCharacter {
 public:
  // A virtual call in a constructor reaches only the classes built so far, here CECCharacter's
  // version, which is the one wanted.
  CIECCharacter() { InitEntityClass(); }
};

/// "Main Character" (the attributes the character's own Parts read so far).
class CECMainCharacter : public CECCharacter {
 public:
  CECMainCharacter() { classEnum = EFENTITYCLASSID_MAIN_CHARACTER; }
  int HasParentClass(EFEntityClassId classId) const override {
    // For the main character the chain is 56 first, then the game object id through CECCharacter,
    // then whatever CECGameObject accepts.
    return (int)classId == EFENTITYCLASSID_CHARACTER || CECCharacter::HasParentClass(classId);
  }
  // Every attribute declared below is reset here and nowhere else in the class, so a new one needs
  // its default added here too.
  void InitEntityClass() override {
    CECCharacter::InitEntityClass();
    controller = TFWorldNodeRef{};
    controlType = EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN;
    hitReactStyle = EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_ON_AND_OFF;
    sprintingSound = TFAssetAttribute{};
    jumpPadEffect = aircraft = aircraftAuxModel = smokeEffect = TFWorldNodeRef{};
    propEffectL = propEffectR = headlightEffect = burgerPickleEffect = burgerTomatoEffect = TFWorldNodeRef{};
    hitFX1 = auxModel = giantNimbrelLazerEffect = TFWorldNodeRef{};
    flyingFiringSound = flyingLoopSound = flyingMoveLoopSound = flyingOutOfFuelSound = TFAssetAttribute{};
    flyingMoveReleaseSound = flyingEngineStartSound = flyingStallAlarmSound = TFAssetAttribute{};
    drivingProfileType = EPSEDRIVING_PROFILE_TYPE_DRIVING_PROFILE_TYPE_CAR;
  }
  TFWorldNodeRef controller;
  EPSEMainCharacterControlType controlType;
  EPSEMainCharacterHitReactStyle hitReactStyle;
  TFAssetAttribute sprintingSound;
  TFWorldNodeRef jumpPadEffect;
  TFWorldNodeRef aircraft, aircraftAuxModel, smokeEffect;
  TFWorldNodeRef propEffectL, propEffectR, headlightEffect;
  TFWorldNodeRef burgerPickleEffect, burgerTomatoEffect;
  TFWorldNodeRef hitFX1;
  TFWorldNodeRef auxModel;
  TFAssetAttribute flyingFiringSound, flyingLoopSound, flyingMoveLoopSound, flyingOutOfFuelSound;
  TFAssetAttribute flyingMoveReleaseSound, flyingEngineStartSound, flyingStallAlarmSound;
  EPSEDrivingProfileType drivingProfileType;
  TFWorldNodeRef giantNimbrelLazerEffect;
};

class CIECMainCharacter : public CECMainCharacter {
 public:
  // Runs the whole chain of defaults: game object, character, then main character.
  CIECMainCharacter() { InitEntityClass(); }
};

/// The footstep table's row class ("FootStep Sound Header"): one sound per surface material.
#define EFENTITYCLASSID_FOOTSTEP_SOUND_HEADER 114
// Has no InitEntityClass of its own; the member initialiser of the array sets the sounds instead,
// so a row is usable straight after construction.
class CECFootStepSoundHeader : public CFEntityClass {
 public:
  CECFootStepSoundHeader() { classEnum = EFENTITYCLASSID_FOOTSTEP_SOUND_HEADER; }
  TFAssetAttribute sounds[15] = {};  // defaultSound, waterSound, ... hairSound
};
