// STAND-INS until the presentation entity classes are generated: the entity classes of the super-nova
// ("Super Nova Effect", 352) and the flash ("Flash Effect", 55), with their attribute blocks in record
// order and their defaults. Each class reads its record through one table of its fields, checking it
// as it goes: a record cut short, a token of the wrong type or a value out of range is refused with a
// logged error and fails the world's load. Replaced by the generated descriptors.
#pragma once
#include "feCore/fColour.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_ENTITYCLASS_FLASH_EFFECT 55
#define GAME_ENTITYCLASS_SUPER_NOVA_EFFECT 352

enum EPSESuperNovaEffectType {
  EPSESUPER_NOVA_EFFECT_TYPE_RAY = 0,
  EPSESUPER_NOVA_EFFECT_TYPE_GLOW = 1,
  EPSESUPER_NOVA_EFFECT_TYPE_NOOF_ENTRIES = 2,
};

enum EPSERotationType {
  EPSEROTATION_TYPE_CLOCKWISE = 0,
  EPSEROTATION_TYPE_ANTI_CLOCKWISE = 1,
  EPSEROTATION_TYPE_EITHER = 2,
  EPSEROTATION_TYPE_NOOF_ENTRIES = 3,
};

struct _TFESuperNovaEffectPSD {
  int type;  // EPSESuperNovaEffectType
  unsigned char numSpokes;
  float minSpokeWidth, maxSpokeWidth, minSpokeVelocity, maxSpokeVelocity, minSpokeTime, maxSpokeTime;
  float fixedStartDistance, innerRadius, outerRadius;
  TFColour innerColour, outerColour;  // channels 0..255
  unsigned char randomHue;
  TFAssetRef texture;
  float textureVRange, textureScrollSpeed;
  int alphaBlendMode;  // EPSEAlphaBlendMode
  int rotationType;    // EPSERotationType
  float directionArc, startStagger;
  unsigned char draw3D, dontShrinkRays;
  float minLengthFraction;
  unsigned char explosion;
  float shrinkMul, shrinkMin, growMul, growWidthMul, scaleMax, growWidthMax, spraySpeed;
  unsigned char fadeOff, diamondSpokes;
  float forceZ, depthOffset;
  unsigned char zTest;
};

struct _TFEFlashEffectParticleBehavePSD {
  float duration, endSize, scaleMultiplier, scaleInterpolate;
  unsigned char smoothStart, smoothEnd;
};

struct _TFEFlashEffectParticlePSD {
  unsigned char useThisParticle;
  float delayBeforeStarting, initialSize, fadeInTime, fadeOutTime;
  signed char tpageFrame;
  float animationFPS;
  unsigned char restart;
  float restartDelay;
  _TFEFlashEffectParticleBehavePSD behaviour[3];
};

struct _TFEFlashEffectPSD {
  TFAssetRef texture;
  unsigned char numTextureFrames;
  int blendMode;  // EPSEAlphaBlendMode
  _TFEFlashEffectParticlePSD particles[4];
};

/// One field of an attribute block: its record name, how it is read, where it lies, its default and
/// its range, and whether BlendValues writes it.
struct TBurstField {
  const char* name;
  char kind;  // f float, u byte, s signed byte, g flag, e enum, c colour, a texture, t asset attribute, x hex
  unsigned short offset;
  float def;          // number kinds
  unsigned int bits;  // colour r << 24 | g << 16 | b << 8 | a; hex values
  int low, high;      // range of bytes and enums
  bool blend;
};

/// The common part of the two classes: a block of fields read, defaulted, copied, blended and
/// registered through the block's tables.
class CECBurstEffectBase : public CFEntityClass {
 public:
  int HasParentClass(EFEntityClassId) const override { return 0; }
  int Parse(CFWorldFileParser* parser) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void BlendValues(CFEntityClass* a, CFEntityClass* b, float t) override;
  /// Registers every texture of the block.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;

  /// The block's tables in record order, each with the offset it applies at; at most kMaxTables.
  static const int kMaxTables = 24;
  struct TTable {
    const TBurstField* fields;
    int count;
    unsigned int base;
  };
  virtual int Tables(TTable* out) const = 0;
  virtual unsigned char* Block() = 0;
  virtual const char* RecordName() const = 0;

 protected:
  void InitNames(const char* ident, int id, unsigned int contentsCRC);
  /// Releases the client every asset reference holds (each class's destructor calls it).
  void ReleaseAssets();
};

class CECSuperNovaEffect : public CECBurstEffectBase, public _TFESuperNovaEffectPSD {
 public:
  CECSuperNovaEffect();
  ~CECSuperNovaEffect() override;
  CFEntityClass* ReplicateEntityClass() const override;
  int Tables(TTable* out) const override;
  unsigned char* Block() override { return (unsigned char*)static_cast<_TFESuperNovaEffectPSD*>(this); }
  const char* RecordName() const override { return "CECSuperNovaEffect"; }
};

class CECFlashEffect : public CECBurstEffectBase, public _TFEFlashEffectPSD {
 public:
  CECFlashEffect();
  ~CECFlashEffect() override;
  CFEntityClass* ReplicateEntityClass() const override;
  int Tables(TTable* out) const override;
  unsigned char* Block() override { return (unsigned char*)static_cast<_TFEFlashEffectPSD*>(this); }
  const char* RecordName() const override { return "CECFlashEffect"; }
};

CFEntityClass* EntityClassFactory_SuperNovaEffect();
CFEntityClass* EntityClassFactory_FlashEffect();

/// Adds the two classes' descriptors (called before the runtime builds its class tables).
void GameAddBurstEffectEntityClassDescriptors();
