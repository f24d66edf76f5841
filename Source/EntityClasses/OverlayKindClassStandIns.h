// STAND-INS until the presentation entity classes are generated: the entity classes of the overlay
// kinds that move or draw on their own (target pointer, floating text, pulsing, animated and
// alpha-tested overlays, the inert info-text set), with the fields their nodes read, in record order,
// with their defaults. Each holds its attribute block as a second base so that a copy takes the block
// whole; records are checked as they are read (a record cut short or a token of the wrong type is
// refused with a logged error and fails the world's load). Node references resolve at fix-up pass 0.
// Replaced by the generated descriptors.
#pragma once
#include "StandInClassFrame.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

class EntityClassRecordReader;

#define GAME_ENTITYCLASS_TARGET_POINTER_OVERLAY 129
#define GAME_ENTITYCLASS_FLOATING_TEXT_OVERLAY 130
#define GAME_ENTITYCLASS_INFO_TEXT_OVERLAY 181
#define GAME_ENTITYCLASS_ANIMATED_TEXTURE_OVERLAY 184
#define GAME_ENTITYCLASS_PULSING_OVERLAY 289
#define GAME_ENTITYCLASS_ALPHA_THRESHOLD_TEXTURE_OVERLAY 322
#define GAME_ENTITYCLASS_PULSING_STRING_OVERLAY 343

struct _TFETargetPointerOverlayPSD {
  TFWorldNodeRef target, pointer;
  float distanceOffset, speed;
  char flipUvs;
  float flipSpeed;
};
struct _TFEFloatingTextOverlayPSD {
  float timeToDisplay, scale, xMotionPerSecond, yMotionPerSecond;
};
struct _TFEPulsingOverlayPSD {
  float pulseTime;
  unsigned char alphaFade;
};
struct _TFEInfoTextSetPSD {
  TFWorldNodeRef quickInfoString;
  float displayForTime;
};
struct _TFENoFieldsPSD {};

/// The common part of the classes: identity, checked parsing, reference fix-up and whole-block copies.
class COverlayKindClass : public CStandInClassFrame {};

/// A class with the attribute block TBlock.
template <class TBlock>
class TOverlayKindClass : public COverlayKindClass, public TBlock {
 protected:
  void CopyValues(const CFEntityClass* src) override {
    static_cast<TBlock&>(*this) = *dynamic_cast<const TBlock*>(src);
  }
};

class CECTargetPointerOverlay : public TOverlayKindClass<_TFETargetPointerOverlayPSD> {
 public:
  CECTargetPointerOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void InitValues() override;
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
};

class CECFloatingTextOverlay : public TOverlayKindClass<_TFEFloatingTextOverlayPSD> {
 public:
  CECFloatingTextOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void InitValues() override;
  void ReadValues(EntityClassRecordReader& in) override;
};

class CECPulsingOverlay : public TOverlayKindClass<_TFEPulsingOverlayPSD> {
 public:
  CECPulsingOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void InitValues() override;
  void ReadValues(EntityClassRecordReader& in) override;
};

/// The same two fields and defaults as the picture's pulsing class.
class CECPulsingStringOverlay : public CECPulsingOverlay {
 public:
  CECPulsingStringOverlay();
  CFEntityClass* ReplicateEntityClass() const override;
};

class CECAnimatedTextureOverlay : public TOverlayKindClass<_TFENoFieldsPSD> {
 public:
  CECAnimatedTextureOverlay();
  CFEntityClass* ReplicateEntityClass() const override;
};

class CECAlphaThresholdTextureOverlay : public TOverlayKindClass<_TFENoFieldsPSD> {
 public:
  CECAlphaThresholdTextureOverlay();
  CFEntityClass* ReplicateEntityClass() const override;
};

class CECInfoTextOverlay : public TOverlayKindClass<_TFEInfoTextSetPSD> {
 public:
  CECInfoTextOverlay();
  CFEntityClass* ReplicateEntityClass() const override;

 protected:
  void InitValues() override;
  void ReadValues(EntityClassRecordReader& in) override;
  void FixupRefs(CFMode_World* world) override;
};

/// Adds the seven classes' descriptors (called before the runtime builds its class tables).
void GameAddOverlayKindEntityClassDescriptors();
