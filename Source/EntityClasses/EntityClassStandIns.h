// STAND-INS until the screen-effect entity classes are generated: the least descriptors of the
// halftone ("Zipatone Effect" and its two level variants), the old film ("Old Film Effect") and the
// star field ("StarField Effect"), with their fields in record order and their defaults. They check
// their records as they read them: a record cut short or a token of the wrong type is refused with a
// logged error and fails the world's load. Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_ENTITYCLASS_ZIPATONE_EFFECT 312
#define GAME_ENTITYCLASS_ZIPATONE_EFFECT_LEVEL_1 199
#define GAME_ENTITYCLASS_ZIPATONE_EFFECT_LEVEL_2 197
#define GAME_ENTITYCLASS_OLD_FILM_EFFECT 154
#define GAME_ENTITYCLASS_STARFIELD_EFFECT 173
#define GAME_ZIPATONEEFFECT_CONTENTS_CRC 0x5228D6FFu
#define GAME_OLDFILMEFFECT_CONTENTS_CRC 0xA7448515u
#define GAME_STARFIELDEFFECT_CONTENTS_CRC 0x968987E1u

class CECZipatoneEffect : public CFEntityClass {
 public:
  CECZipatoneEffect();
  ~CECZipatoneEffect() override;
  int HasParentClass(EFEntityClassId) const override { return 0; }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;

  TFAssetRef dotTexture;
  int level;  // EPSEZipatoneLevel
};

class CECZipatoneEffectLevel1 : public CECZipatoneEffect {
 public:
  CECZipatoneEffectLevel1();
  int HasParentClass(EFEntityClassId id) const override { return id == GAME_ENTITYCLASS_ZIPATONE_EFFECT; }
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
};

class CECZipatoneEffectLevel2 : public CECZipatoneEffect {
 public:
  CECZipatoneEffectLevel2();
  int HasParentClass(EFEntityClassId id) const override { return id == GAME_ENTITYCLASS_ZIPATONE_EFFECT; }
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
};

class CECOldFilmEffect : public CFEntityClass {
 public:
  CECOldFilmEffect();
  ~CECOldFilmEffect() override;
  int HasParentClass(EFEntityClassId) const override { return 0; }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void BlendValues(CFEntityClass* a, CFEntityClass* b, float t) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;

  TFAssetRef brownTexture;
  TFAssetRef glowTexture;
  short brownFlickerAmmount;
  short glowFlickerAmmount;
  short glowAlpha;
  short brownAlpha;
  TFAssetRef blemishTexture1;
  TFAssetRef blemishTexture2;
  TFAssetRef blemishTexture3;
  TFAssetRef blemishTextureHair;
  float blemishFrequency;
  float blemishSizeMultiplier;
  short maxLineAlpha;
};

class CECStarFieldEffect : public CFEntityClass {
 public:
  CECStarFieldEffect();
  int HasParentClass(EFEntityClassId) const override { return 0; }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void BlendValues(CFEntityClass* a, CFEntityClass* b, float t) override;

  float fieldSize;
  short noofStars;
  short starAlpha;
};

CFEntityClass* EntityClassFactory_ZipatoneEffect();
CFEntityClass* EntityClassFactory_ZipatoneEffectLevel1();
CFEntityClass* EntityClassFactory_ZipatoneEffectLevel2();
CFEntityClass* EntityClassFactory_OldFilmEffect();
CFEntityClass* EntityClassFactory_StarFieldEffect();

/// Adds the five classes' descriptors (called before the runtime builds its class tables).
void GameAddOverlayEffectEntityClassDescriptors();
