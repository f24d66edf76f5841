// STAND-INS for the halftone's, the old film's and the star field's entity classes (see the header).
#include "EntityClassStandIns.h"

#include <initializer_list>


#include "EntityClassRecordReader.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFResourceHandler.h"

// Holds the default values, record reading, copying, blending and texture registration of the
// screen-effect classes, plus the factories that create them. An object starts with its class's
// defaults; Parse then replaces them from a record, or puts the defaults back if the record is
// refused. Textures are held only by CRC until RegisterResourceClients fills in their clients.
// Because a reference can hold a client from then on, code that overwrites one releases the client
// first. The two level variants reuse the halftone's parsing, copying and registration, and differ
// in identity and defaults.
#define OVERLAY_EFFECT_CLASS_TAG "File", 0, 0x1001

namespace {

// Writes the identity fields of the object. In a level variant it runs twice, first from the base
// constructor and then from the variant's own, so the later call decides the final ident, CRC and
// class number.
void InitNames(CFEntityClass* c, const char* ident, int id, unsigned int contentsCRC) {
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classContentsCrc = contentsCRC;
  c->classEnum = (short)id;
}

/// Releases the reference's client and names the texture of that CRC (not yet registered).
void DefaultAsset(TFAssetRef& ref, unsigned int crc) {
  // The release has to come first: clearing clientPtr below would otherwise lose a client the
  // reference still holds. It also means a constructor must null clientPtr before it reaches this
  // helper.
  fUnregisterAssetRef(ref);
  ref.resourceCrc = crc;
  ref.clientPtr = nullptr;
  ref.deployLocation = EFDEPLOYLOCATION_DONT;
}

/// The name only: the copy registers its own client.
void CopyAsset(TFAssetRef& to, const TFAssetRef& from) {
  // The target's old client goes before the assignment overwrites its pointer. The assignment
  // brings in the source's clientPtr, which is then cleared so that two references don't both
  // release one registration.
  fUnregisterAssetRef(to);
  to = from;
  to.clientPtr = nullptr;
}

// The range is tested on the full int before narrowing. A value of 40000 refuses the record and
// gives 0, where a bare cast would typically store -25536.
short ReadShort(EntityClassRecordReader& in, const char* field) { return (short)in.Ranged(field, -32768, 32767); }

}  // namespace

// --- The halftone ------------------------------------------------------------------------------------

CECZipatoneEffect::CECZipatoneEffect() {
  InitNames(this, "Zipatone Effect", GAME_ENTITYCLASS_ZIPATONE_EFFECT, GAME_ZIPATONEEFFECT_CONTENTS_CRC);
  // InitEntityClass goes through DefaultAsset, which releases the reference, so the pointer must
  // be null by then.
  dotTexture.clientPtr = nullptr;
  CECZipatoneEffect::InitEntityClass();
}

CECZipatoneEffect::~CECZipatoneEffect() { fUnregisterAssetRef(dotTexture); }

void CECZipatoneEffect::InitEntityClass() {
  // Only the CRC is named here; no client exists until RegisterResourceClients runs.
  DefaultAsset(dotTexture, 0x4E9136FEu);
  level = 0;  // EPSEZIPATONE_LEVEL_1ST_LEVEL
}

int CECZipatoneEffect::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECZipatoneEffect");
  // The reader's Asset sets clientPtr to null without releasing it, so a client held from an
  // earlier registration must be let go here.
  fUnregisterAssetRef(dotTexture);
  // Takes two values from the record: the hexadecimal CRC, then the integer deploy location.
  in.Asset(dotTexture, "dotTexture");
  // Any value is kept: the node checks the level it registers under.
  level = in.Int("level");
  // One check at the end is enough, because after the first refusal the reader consumes nothing
  // more and returns zeros.
  if (in.ok()) return 0;
  // The call is virtual: a level variant, which inherits this Parse, gets its own texture and
  // level back rather than the base's. It also replaces the zeros left by the refused reads.
  InitEntityClass();
  return 1;
}

// Gives a new object with default values, not a copy of this one's; CopyEntityClass carries the
// values over.
CFEntityClass* CECZipatoneEffect::ReplicateEntityClass() const {
  return new (OVERLAY_EFFECT_CLASS_TAG) CECZipatoneEffect();
}

void CECZipatoneEffect::CopyEntityClass(CFEntityClass* src) {
  const CECZipatoneEffect* s = dynamic_cast<const CECZipatoneEffect*>(src);
  // A source of another class changes nothing, while a level variant is accepted as a halftone.
  // The self test matters because CopyAsset would release and clear the object's own client.
  if (!s || s == this) return;
  CopyAsset(dotTexture, s->dotTexture);
  level = s->level;
}

void CECZipatoneEffect::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(dotTexture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECZipatoneEffect::UnregisterResourceClients() {
  fUnregisterAssetRef(dotTexture);
  CFEntityClass::UnregisterResourceClients();
}

CECZipatoneEffectLevel1::CECZipatoneEffectLevel1() {
  // The contents CRC is the base's, as the variant adds no fields and reads the same record.
  InitNames(this, "Zipatone Effect Level 1", GAME_ENTITYCLASS_ZIPATONE_EFFECT_LEVEL_1, GAME_ZIPATONEEFFECT_CONTENTS_CRC);
  CECZipatoneEffectLevel1::InitEntityClass();
}

void CECZipatoneEffectLevel1::InitEntityClass() {
  // The base defaults come first, since they would overwrite the variant's texture; level stays at
  // the base's 0.
  CECZipatoneEffect::InitEntityClass();
  DefaultAsset(dotTexture, 0x6EEA9A0Eu);
}

CFEntityClass* CECZipatoneEffectLevel1::ReplicateEntityClass() const {
  return new (OVERLAY_EFFECT_CLASS_TAG) CECZipatoneEffectLevel1();
}

CECZipatoneEffectLevel2::CECZipatoneEffectLevel2() {
  InitNames(this, "Zipatone Effect Level 2", GAME_ENTITYCLASS_ZIPATONE_EFFECT_LEVEL_2, GAME_ZIPATONEEFFECT_CONTENTS_CRC);
  CECZipatoneEffectLevel2::InitEntityClass();
}

void CECZipatoneEffectLevel2::InitEntityClass() {
  CECZipatoneEffect::InitEntityClass();
  DefaultAsset(dotTexture, 0x948E434Eu);
  // Must follow the base call, which sets level to 0.
  level = 1;  // EPSEZIPATONE_LEVEL_2ND_LEVEL
}

CFEntityClass* CECZipatoneEffectLevel2::ReplicateEntityClass() const {
  return new (OVERLAY_EFFECT_CLASS_TAG) CECZipatoneEffectLevel2();
}

// --- The old film ------------------------------------------------------------------------------------

CECOldFilmEffect::CECOldFilmEffect() {
  InitNames(this, "Old Film Effect", GAME_ENTITYCLASS_OLD_FILM_EFFECT, GAME_OLDFILMEFFECT_CONTENTS_CRC);
  // DefaultAsset releases each of these references during InitEntityClass, so their pointers are
  // nulled beforehand.
  for (TFAssetRef* r : {&brownTexture, &glowTexture, &blemishTexture1, &blemishTexture2, &blemishTexture3,
                        &blemishTextureHair})
    r->clientPtr = nullptr;
  CECOldFilmEffect::InitEntityClass();
}

CECOldFilmEffect::~CECOldFilmEffect() { CECOldFilmEffect::UnregisterResourceClients(); }

void CECOldFilmEffect::InitEntityClass() {
  DefaultAsset(brownTexture, 0x2B69D284u);
  DefaultAsset(glowTexture, 0x679AF501u);
  brownFlickerAmmount = 4;
  glowFlickerAmmount = 4;
  glowAlpha = 30;
  brownAlpha = 90;
  DefaultAsset(blemishTexture1, 0x8489B5CBu);
  DefaultAsset(blemishTexture2, 0x2E0D0BCCu);
  DefaultAsset(blemishTexture3, 0x2ACC167Bu);
  DefaultAsset(blemishTextureHair, 0x59DA3914u);
  blemishFrequency = 0.08f;
  blemishSizeMultiplier = 1.0f;
  maxLineAlpha = 55;
}

int CECOldFilmEffect::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECOldFilmEffect");
  // Releases the six textures together before the reads below overwrite their pointers.
  CECOldFilmEffect::UnregisterResourceClients();
  in.Asset(brownTexture, "brownTexture");
  in.Asset(glowTexture, "glowTexture");
  // The reads follow the record's field order. The four shorts in a row have the same token type,
  // so swapping two of them would pass the reader's checks and load the wrong values.
  brownFlickerAmmount = ReadShort(in, "brownFlickerAmmount");
  glowFlickerAmmount = ReadShort(in, "glowFlickerAmmount");
  glowAlpha = ReadShort(in, "glowAlpha");
  brownAlpha = ReadShort(in, "brownAlpha");
  in.Asset(blemishTexture1, "blemishTexture1");
  in.Asset(blemishTexture2, "blemishTexture2");
  in.Asset(blemishTexture3, "blemishTexture3");
  in.Asset(blemishTextureHair, "blemishTextureHair");
  blemishFrequency = in.Float("blemishFrequency");
  blemishSizeMultiplier = in.Float("blemishSizeMultiplier");
  maxLineAlpha = ReadShort(in, "maxLineAlpha");
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

CFEntityClass* CECOldFilmEffect::ReplicateEntityClass() const { return new (OVERLAY_EFFECT_CLASS_TAG) CECOldFilmEffect(); }

void CECOldFilmEffect::CopyEntityClass(CFEntityClass* src) {
  const CECOldFilmEffect* s = dynamic_cast<const CECOldFilmEffect*>(src);
  if (!s || s == this) return;
  CopyAsset(brownTexture, s->brownTexture);
  CopyAsset(glowTexture, s->glowTexture);
  brownFlickerAmmount = s->brownFlickerAmmount;
  glowFlickerAmmount = s->glowFlickerAmmount;
  glowAlpha = s->glowAlpha;
  brownAlpha = s->brownAlpha;
  CopyAsset(blemishTexture1, s->blemishTexture1);
  CopyAsset(blemishTexture2, s->blemishTexture2);
  CopyAsset(blemishTexture3, s->blemishTexture3);
  CopyAsset(blemishTextureHair, s->blemishTextureHair);
  blemishFrequency = s->blemishFrequency;
  blemishSizeMultiplier = s->blemishSizeMultiplier;
  maxLineAlpha = s->maxLineAlpha;
}

// Mixes the numeric fields only; the textures stay those this object already has. If either input
// is not an old film, nothing changes. This object may itself be one of the inputs, since a field
// is read before it is written and not read again.
void CECOldFilmEffect::BlendValues(CFEntityClass* ca, CFEntityClass* cb, float t) {
  const CECOldFilmEffect* a = dynamic_cast<const CECOldFilmEffect*>(ca);
  const CECOldFilmEffect* b = dynamic_cast<const CECOldFilmEffect*>(cb);
  if (!a || !b) return;
#define BLEND(f) f = fBlendNumber(a->f, b->f, t)
  BLEND(brownFlickerAmmount), BLEND(glowFlickerAmmount), BLEND(glowAlpha), BLEND(brownAlpha);
  BLEND(blemishFrequency), BLEND(blemishSizeMultiplier), BLEND(maxLineAlpha);
#undef BLEND
}

// Registers the six textures one by one; a reference added to the class must join this list, the
// one in UnregisterResourceClients and the constructor's.
void CECOldFilmEffect::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  for (TFAssetRef* r : {&brownTexture, &glowTexture, &blemishTexture1, &blemishTexture2, &blemishTexture3,
                        &blemishTextureHair})
    fRegisterAssetRef(*r, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECOldFilmEffect::UnregisterResourceClients() {
  for (TFAssetRef* r : {&brownTexture, &glowTexture, &blemishTexture1, &blemishTexture2, &blemishTexture3,
                        &blemishTextureHair})
    fUnregisterAssetRef(*r);
  CFEntityClass::UnregisterResourceClients();
}

// --- The star field ----------------------------------------------------------------------------------

CECStarFieldEffect::CECStarFieldEffect() {
  // This class holds no asset references, so it needs no pointer clearing, destructor or
  // registration of its own.
  InitNames(this, "StarField Effect", GAME_ENTITYCLASS_STARFIELD_EFFECT, GAME_STARFIELDEFFECT_CONTENTS_CRC);
  CECStarFieldEffect::InitEntityClass();
}

void CECStarFieldEffect::InitEntityClass() {
  fieldSize = 400.0f;
  noofStars = 200;
  starAlpha = 70;
}

int CECStarFieldEffect::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECStarFieldEffect");
  fieldSize = in.Float("fieldSize");
  noofStars = ReadShort(in, "noofStars");
  starAlpha = ReadShort(in, "starAlpha");
  if (in.ok()) return 0;
  // Restores all three fields even if only the last was refused, so no half-read record remains.
  InitEntityClass();
  return 1;
}

CFEntityClass* CECStarFieldEffect::ReplicateEntityClass() const {
  return new (OVERLAY_EFFECT_CLASS_TAG) CECStarFieldEffect();
}

void CECStarFieldEffect::CopyEntityClass(CFEntityClass* src) {
  const CECStarFieldEffect* s = dynamic_cast<const CECStarFieldEffect*>(src);
  // Unlike in the textured classes, the self test here only saves needless assignments.
  if (!s || s == this) return;
  fieldSize = s->fieldSize;
  noofStars = s->noofStars;
  starAlpha = s->starAlpha;
}

void CECStarFieldEffect::BlendValues(CFEntityClass* ca, CFEntityClass* cb, float t) {
  const CECStarFieldEffect* a = dynamic_cast<const CECStarFieldEffect*>(ca);
  const CECStarFieldEffect* b = dynamic_cast<const CECStarFieldEffect*>(cb);
  if (!a || !b) return;
  fieldSize = fBlendNumber(a->fieldSize, b->fieldSize, t);
  noofStars = fBlendNumber(a->noofStars, b->noofStars, t);
  starAlpha = fBlendNumber(a->starAlpha, b->starAlpha, t);
}

// --- Factories ---------------------------------------------------------------------------------------

CFEntityClass* EntityClassFactory_ZipatoneEffect() { return new (OVERLAY_EFFECT_CLASS_TAG) CECZipatoneEffect(); }
CFEntityClass* EntityClassFactory_ZipatoneEffectLevel1() {
  return new (OVERLAY_EFFECT_CLASS_TAG) CECZipatoneEffectLevel1();
}
CFEntityClass* EntityClassFactory_ZipatoneEffectLevel2() {
  return new (OVERLAY_EFFECT_CLASS_TAG) CECZipatoneEffectLevel2();
}
CFEntityClass* EntityClassFactory_OldFilmEffect() { return new (OVERLAY_EFFECT_CLASS_TAG) CECOldFilmEffect(); }
CFEntityClass* EntityClassFactory_StarFieldEffect() { return new (OVERLAY_EFFECT_CLASS_TAG) CECStarFieldEffect(); }

// The ids and names given here must agree with those the constructors pass to InitNames, or a
// created object would carry a different identity from the descriptor it came from.
void GameAddOverlayEffectEntityClassDescriptors() {
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_ZIPATONE_EFFECT, "Zipatone Effect", EntityClassFactory_ZipatoneEffect);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_ZIPATONE_EFFECT_LEVEL_1, "Zipatone Effect Level 1",
                             EntityClassFactory_ZipatoneEffectLevel1);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_ZIPATONE_EFFECT_LEVEL_2, "Zipatone Effect Level 2",
                             EntityClassFactory_ZipatoneEffectLevel2);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_OLD_FILM_EFFECT, "Old Film Effect", EntityClassFactory_OldFilmEffect);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_STARFIELD_EFFECT, "StarField Effect", EntityClassFactory_StarFieldEffect);
}
