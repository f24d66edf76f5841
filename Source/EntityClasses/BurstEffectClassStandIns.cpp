// STAND-INS for the super-nova's and the flash's entity classes (see the header).
#include "BurstEffectClassStandIns.h"

#include <stddef.h>
#include <string.h>

#include <initializer_list>

#include "EntityClassRecordReader.h"
#include "EntityClassTemplate.h"
#include "bDisplay/renderState.h"
#include "bKernel/crc.h"
#include "feCore/CFResourceClient.h"

// Arguments for the allocating new, shared by the replica and the factory so that both allocate in
// the same way.
#define BURST_EFFECT_CLASS_TAG "File", 0, 0x1001

namespace {

// Field rows: a float, a byte in 0..255, a flag, an enumeration of n values, a colour, a texture.
#define F(block, name, def) {#name, 'f', (unsigned short)offsetof(block, name), def, 0, 0, 0, true}
#define FN(block, name, def) {#name, 'f', (unsigned short)offsetof(block, name), def, 0, 0, 0, false}
// After the name, kind and offset, a row holds the numeric default, the packed default, the low
// and high limits, and whether BlendValues mixes the field. The name is made from the member's
// own, so renaming a member also changes the name that Parse asks for.
#define U(block, name, def) {#name, 'u', (unsigned short)offsetof(block, name), def, 0, 0, 255, true}
#define S(block, name, def) {#name, 's', (unsigned short)offsetof(block, name), def, 0, -128, 127, true}
// A flag has no halfway value, so it is left out of blending.
#define G(block, name, def) {#name, 'g', (unsigned short)offsetof(block, name), def, 0, 0, 0, false}
// The highest valid value is stored, not the count: an enumeration of 5 values stores 4, and Parse
// adds the 1 back.
#define E(block, name, def, n) {#name, 'e', (unsigned short)offsetof(block, name), def, 0, 0, (n) - 1, false}
// The colour's default travels as packed bits in its own column, since the numeric column serves
// the other kinds.
#define C(block, name, bits) {#name, 'c', (unsigned short)offsetof(block, name), 0, bits, 0, 0, true}
#define A(block, name) {#name, 'a', (unsigned short)offsetof(block, name), 0, 0, 0, 0, false}
#define T(block, name) {#name, 't', (unsigned short)offsetof(block, name), 0, 0, 0, 0, false}
#define X(block, name, bits) {#name, 'x', (unsigned short)offsetof(block, name), 0, bits, 0, 0, true}

const unsigned int kGrey = 0x7F7F7F7Fu;

// These rows drive the defaults, parsing, copying, blending and asset handling, so a member added
// to the block without a row here is passed over by all of them. Parse asks for the values in this
// order.
const TBurstField kSuperNovaFields[] = {
    E(_TFESuperNovaEffectPSD, type, 0, EPSESUPER_NOVA_EFFECT_TYPE_NOOF_ENTRIES),
    U(_TFESuperNovaEffectPSD, numSpokes, 5),
    F(_TFESuperNovaEffectPSD, minSpokeWidth, 5.0f),
    F(_TFESuperNovaEffectPSD, maxSpokeWidth, 20.0f),
    F(_TFESuperNovaEffectPSD, minSpokeVelocity, 0.0f),
    F(_TFESuperNovaEffectPSD, maxSpokeVelocity, 0.0f),
    F(_TFESuperNovaEffectPSD, minSpokeTime, 1.0f),
    F(_TFESuperNovaEffectPSD, maxSpokeTime, 3.0f),
    F(_TFESuperNovaEffectPSD, fixedStartDistance, 0.0f),
    F(_TFESuperNovaEffectPSD, innerRadius, 20.0f),
    F(_TFESuperNovaEffectPSD, outerRadius, 80.0f),
    C(_TFESuperNovaEffectPSD, innerColour, 0xFFFFFF7Fu),
    C(_TFESuperNovaEffectPSD, outerColour, 0xFFFFFF00u),
    G(_TFESuperNovaEffectPSD, randomHue, 0),
    A(_TFESuperNovaEffectPSD, texture),
    F(_TFESuperNovaEffectPSD, textureVRange, 1.0f),
    F(_TFESuperNovaEffectPSD, textureScrollSpeed, 0.0f),
    E(_TFESuperNovaEffectPSD, alphaBlendMode, BDBLENDMODE_BLEND, BDBLENDMODE_NOOF),
    E(_TFESuperNovaEffectPSD, rotationType, EPSEROTATION_TYPE_EITHER, EPSEROTATION_TYPE_NOOF_ENTRIES),
    F(_TFESuperNovaEffectPSD, directionArc, 360.0f),
    F(_TFESuperNovaEffectPSD, startStagger, 0.0f),
    G(_TFESuperNovaEffectPSD, draw3D, 0),
    G(_TFESuperNovaEffectPSD, dontShrinkRays, 0),
    F(_TFESuperNovaEffectPSD, minLengthFraction, 0.0f),
    G(_TFESuperNovaEffectPSD, explosion, 0),
    F(_TFESuperNovaEffectPSD, shrinkMul, 0.97f),
    F(_TFESuperNovaEffectPSD, shrinkMin, 0.5f),
    F(_TFESuperNovaEffectPSD, growMul, 1.2f),
    F(_TFESuperNovaEffectPSD, growWidthMul, 1.1f),
    F(_TFESuperNovaEffectPSD, scaleMax, 20.0f),
    F(_TFESuperNovaEffectPSD, growWidthMax, 20.0f),
    F(_TFESuperNovaEffectPSD, spraySpeed, 0.0f),
    G(_TFESuperNovaEffectPSD, fadeOff, 0),
    G(_TFESuperNovaEffectPSD, diamondSpokes, 0),
    F(_TFESuperNovaEffectPSD, forceZ, 0.0f),
    F(_TFESuperNovaEffectPSD, depthOffset, 0.0f),
    G(_TFESuperNovaEffectPSD, zTest, 1),
};
// Stops the build when a row is added or lost without this count being changed too.
static_assert(sizeof kSuperNovaFields / sizeof kSuperNovaFields[0] == 37, "the super-nova's 37 attributes");

// The flash's own values only; its particles and their behaviours repeat, so they have tables of
// their own that are reused with different base offsets.
const TBurstField kFlashFields[] = {
    A(_TFEFlashEffectPSD, texture),
    U(_TFEFlashEffectPSD, numTextureFrames, 1),
    E(_TFEFlashEffectPSD, blendMode, BDBLENDMODE_ADDITIVE, BDBLENDMODE_NOOF),
};
// Offsets here are measured from the start of one particle, not of the whole flash, so they mean
// nothing without the base that Tables supplies.
const TBurstField kFlashParticleFields[] = {
    G(_TFEFlashEffectParticlePSD, useThisParticle, 0),
    F(_TFEFlashEffectParticlePSD, delayBeforeStarting, 0.0f),
    F(_TFEFlashEffectParticlePSD, initialSize, 0.0f),
    F(_TFEFlashEffectParticlePSD, fadeInTime, 0.1f),
    F(_TFEFlashEffectParticlePSD, fadeOutTime, 0.1f),
    S(_TFEFlashEffectParticlePSD, tpageFrame, 0),
    F(_TFEFlashEffectParticlePSD, animationFPS, 0.0f),
    G(_TFEFlashEffectParticlePSD, restart, 0),
    F(_TFEFlashEffectParticlePSD, restartDelay, 0.0f),
};
// Offsets here are measured from the start of one behaviour inside a particle.
const TBurstField kFlashBehaveFields[] = {
    F(_TFEFlashEffectParticleBehavePSD, duration, 0.0f),
    F(_TFEFlashEffectParticleBehavePSD, endSize, 0.0f),
    F(_TFEFlashEffectParticleBehavePSD, scaleMultiplier, 0.0f),
    F(_TFEFlashEffectParticleBehavePSD, scaleInterpolate, 0.0f),
    G(_TFEFlashEffectParticleBehavePSD, smoothStart, 0),
    G(_TFEFlashEffectParticleBehavePSD, smoothEnd, 0),
};

#undef F
#undef FN
#undef U
#undef S
#undef G
#undef E
#undef C
#undef A
#undef T
#undef X

// Takes the array by reference so that its length is deduced; passing a pointer would not compile.
template <int N>
constexpr int Count(const TBurstField (&)[N]) {
  return N;
}

TFColour ColourFromBits(unsigned int bits) {
  // The highest byte fills the first member: 0xFFFFFF7F gives 255, 255, 255 and 127.
  return {(unsigned char)(bits >> 24), (unsigned char)(bits >> 16), (unsigned char)(bits >> 8), (unsigned char)bits};
}

template <class T>
T& At(unsigned char* block, unsigned int offset) {
  // Nothing checks the type asked for, so T must match the member that the row's kind letter
  // stands for; a wrong letter would overwrite the neighbouring members.
  return *reinterpret_cast<T*>(block + offset);
}

}  // namespace

// --- The shared part -----------------------------------------------------------------------------------

void CECBurstEffectBase::InitNames(const char* ident, int id, unsigned int contentsCRC) {
  classIdent = ident;
  classCrc = bkStringLwrCRC(ident, 0);
  classContentsCrc = contentsCRC;
  // The id is narrowed to a short, so it has to fit one. CopyEntityClass and BlendValues compare
  // this value to make sure both sides have the same layout.
  classEnum = (short)id;
}

// Writes the default of each row into the block. It serves the constructors and also Parse, which
// falls back on it after a failed read.
void CECBurstEffectBase::InitEntityClass() {
  TTable tables[kMaxTables];
  // Tables fills the local array and returns how many entries are in use; the address of a field
  // is then the table's base plus the row's offset.
  const int n = Tables(tables);
  unsigned char* b = Block();
  for (int t = 0; t < n; ++t)
    for (int i = 0; i < tables[t].count; ++i) {
      const TBurstField& f = tables[t].fields[i];
      const unsigned int at = tables[t].base + f.offset;
      switch (f.kind) {
        case 'f': At<float>(b, at) = f.def; break;
        case 'u': case 'g': At<unsigned char>(b, at) = (unsigned char)f.def; break;
        case 's': At<signed char>(b, at) = (signed char)f.def; break;
        case 'e': At<int>(b, at) = (int)f.def; break;
        case 'c': At<TFColour>(b, at) = ColourFromBits(f.bits); break;
        case 'x': At<unsigned int>(b, at) = f.bits; break;
        case 't': At<TFAssetAttribute>(b, at) = {0u, 0u}; break;
        case 'a': {
          // The old asset is let go before the reference is cleared, because its client pointer
          // would otherwise be lost. This means the reference must already hold valid contents,
          // which is why the constructors null it first.
          TFAssetRef& ref = At<TFAssetRef>(b, at);
          fUnregisterAssetRef(ref);
          ref.resourceCrc = 0;
          ref.clientPtr = nullptr;
          ref.deployLocation = EFDEPLOYLOCATION_DONT;
          break;
        }
        default: break;
      }
    }
}

// Returns 0 when the whole record was read and 1 when it was not.
int CECBurstEffectBase::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, RecordName());
  TTable tables[kMaxTables];
  const int n = Tables(tables);
  unsigned char* b = Block();
  // Both loops test the reader, so the first failure ends the walk without asking for further
  // fields.
  for (int t = 0; t < n && in.ok(); ++t)
    for (int i = 0; i < tables[t].count && in.ok(); ++i) {
      const TBurstField& f = tables[t].fields[i];
      const unsigned int at = tables[t].base + f.offset;
      switch (f.kind) {
        case 'f': At<float>(b, at) = in.Float(f.name); break;
        // The limits passed on are those of the byte being stored, 0 to 255 here and -128 to 127
        // for the signed kind below.
        case 'u': At<unsigned char>(b, at) = (unsigned char)in.Ranged(f.name, f.low, f.high); break;
        case 's': At<signed char>(b, at) = (signed char)in.Ranged(f.name, f.low, f.high); break;
        // Only the lowest bit is kept, so 1 and 3 both set the flag while 2 clears it.
        case 'g': At<unsigned char>(b, at) = (unsigned char)(in.Int(f.name) & 1); break;
        case 'e': At<int>(b, at) = in.Enum(f.name, f.high + 1); break;
        case 'c': in.Colour(At<TFColour>(b, at), f.name); break;
        case 'x': At<unsigned int>(b, at) = in.Hex(f.name); break;
        case 't': in.Attribute(At<TFAssetAttribute>(b, at), f.name); break;
        case 'a': {
          TFAssetRef& ref = At<TFAssetRef>(b, at);
          // An object can be parsed over earlier contents, so the previous asset is released
          // before the reader fills the reference.
          fUnregisterAssetRef(ref);
          in.Asset(ref, f.name);
          break;
        }
        default: break;
      }
    }
  if (in.ok()) return 0;
  // A failed read puts the defaults back in all rows, including those already read, and releases
  // an asset taken on the way, so no half-read mixture remains.
  InitEntityClass();
  return 1;
}

void CECBurstEffectBase::CopyEntityClass(CFEntityClass* src) {
  CECBurstEffectBase* s = dynamic_cast<CECBurstEffectBase*>(src);
  // Copying onto itself is refused because the loop would release the object's own asset before
  // reading it. A different class is refused because the offsets would not describe its block.
  if (!s || s == this || s->classEnum != classEnum) return;
  TTable tables[kMaxTables];
  const int n = Tables(tables);
  unsigned char* to = Block();
  const unsigned char* from = s->Block();
  // Every field; an asset reference shares the source's client, taking a reference of its own.
  for (int t = 0; t < n; ++t)
    for (int i = 0; i < tables[t].count; ++i) {
      const TBurstField& f = tables[t].fields[i];
      const unsigned int at = tables[t].base + f.offset;
      if (f.kind == 'a') {
        TFAssetRef& ref = At<TFAssetRef>(to, at);
        // The order matters: the target's old asset is released while its pointer is still there,
        // then the reference is overwritten, then the shared client gains a reference. Without
        // that last step two owners would release a single reference.
        fUnregisterAssetRef(ref);
        ref = *reinterpret_cast<const TFAssetRef*>(from + at);
        if (ref.clientPtr) ref.clientPtr->AddRef();
        continue;
      }
      // The size follows from the kind letter, and the kinds not named here, the byte, signed byte
      // and flag, take one byte. A new kind of another width has to be added to this list or it
      // would be copied in part.
      const unsigned int size = f.kind == 'f' || f.kind == 'e' || f.kind == 'x' ? 4u
                                : f.kind == 'c'                                 ? (unsigned int)sizeof(TFColour)
                                : f.kind == 't'                                 ? (unsigned int)sizeof(TFAssetAttribute)
                                : f.kind == 'a'                                 ? (unsigned int)sizeof(TFAssetRef)
                                                                                : 1u;
      memcpy(to + at, from + at, size);
    }
}

void CECBurstEffectBase::BlendValues(CFEntityClass* ca, CFEntityClass* cb, float t) {
  CECBurstEffectBase* a = dynamic_cast<CECBurstEffectBase*>(ca);
  CECBurstEffectBase* bb = dynamic_cast<CECBurstEffectBase*>(cb);
  // All three objects must be of one class, since the same offsets are applied to the three
  // blocks; otherwise the target is left unchanged.
  if (!a || !bb || a->classEnum != classEnum || bb->classEnum != classEnum) return;
  TTable tables[kMaxTables];
  const int n = Tables(tables);
  unsigned char *out = Block(), *pa = a->Block(), *pb = bb->Block();
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < tables[k].count; ++i) {
      const TBurstField& f = tables[k].fields[i];
      // A field that does not blend keeps what the target already holds and is taken from neither
      // source. A caller wanting its flags and textures to match one of them has to copy that one
      // first.
      if (!f.blend) continue;
      const unsigned int at = tables[k].base + f.offset;
      switch (f.kind) {
        case 'f': At<float>(out, at) = ecBlendFloat(At<float>(pa, at), At<float>(pb, at), t); break;
        case 'u': At<unsigned char>(out, at) = ecBlendNumber(At<unsigned char>(pa, at), At<unsigned char>(pb, at), t); break;
        case 's': At<signed char>(out, at) = ecBlendNumber(At<signed char>(pa, at), At<signed char>(pb, at), t); break;
        case 'x': At<unsigned int>(out, at) = ecBlendNumber(At<unsigned int>(pa, at), At<unsigned int>(pb, at), t); break;
        case 'c': At<TFColour>(out, at) = ecBlendColour(At<TFColour>(pa, at), At<TFColour>(pb, at), t); break;
        default: break;
      }
    }
}

void CECBurstEffectBase::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  TTable tables[kMaxTables];
  const int n = Tables(tables);
  unsigned char* b = Block();
  for (int t = 0; t < n; ++t)
    for (int i = 0; i < tables[t].count; ++i)
      if (tables[t].fields[i].kind == 'a')
        fRegisterAssetRef(At<TFAssetRef>(b, tables[t].base + tables[t].fields[i].offset), EFRESCLIENT_TEXTURE, 0, w, g, l);
  // The base class is called last, with the same arguments, once the references of the tables are
  // registered.
  CFEntityClass::RegisterResourceClients(w, g, l);
}

// Kept apart from UnregisterResourceClients so that the destructors can let go of the assets
// without the base class's step. It relies on the derived class's Tables, so it has to run from
// the derived destructor: by the time the base destructor runs, that override is no longer
// reachable.
void CECBurstEffectBase::ReleaseAssets() {
  TTable tables[kMaxTables];
  const int n = Tables(tables);
  unsigned char* b = Block();
  for (int t = 0; t < n; ++t)
    for (int i = 0; i < tables[t].count; ++i)
      if (tables[t].fields[i].kind == 'a') fUnregisterAssetRef(At<TFAssetRef>(b, tables[t].base + tables[t].fields[i].offset));
}

void CECBurstEffectBase::UnregisterResourceClients() {
  ReleaseAssets();
  CFEntityClass::UnregisterResourceClients();
}

// --- The two classes -------------------------------------------------------------------------------------

#define BURST_CLASS(Name, Block, ident, id, contents, ...)                                   \
  CEC##Name::CEC##Name() : Block() {                                                         \
    InitNames(ident, id, contents);                                                          \
    for (TFAssetRef* ref : {__VA_ARGS__}) ref->clientPtr = nullptr, ref->resourceCrc = 0;    \
    CECBurstEffectBase::InitEntityClass();                                                   \
  }                                                                                          \
  CEC##Name::~CEC##Name() { ReleaseAssets(); }                                               \
  CFEntityClass* CEC##Name::ReplicateEntityClass() const {                                   \
    return new (BURST_EFFECT_CLASS_TAG) CEC##Name();                                         \
  }                                                                                          \
  CFEntityClass* EntityClassFactory_##Name() {                                               \
    CFEntityClass* c = new (BURST_EFFECT_CLASS_TAG) CEC##Name();                             \
    if (c) c->classFlags.global = 1;                                                         \
    return c;                                                                                \
  }

// The trailing arguments list the asset references of the block, and each asset row must appear
// among them, because the constructor nulls these before it applies the defaults, which release
// whatever a reference holds. Defaults are applied from the derived constructor, where its own
// Tables is already in force. A replica is a fresh object with default values, not a copy of this
// one's; CopyEntityClass transfers the values. Objects from the factory are marked global,
// replicas are not.
BURST_CLASS(SuperNovaEffect, _TFESuperNovaEffectPSD, "Super Nova Effect", GAME_ENTITYCLASS_SUPER_NOVA_EFFECT,
            0x7EC8EDAAu, &texture)
BURST_CLASS(FlashEffect, _TFEFlashEffectPSD, "Flash Effect", GAME_ENTITYCLASS_FLASH_EFFECT, 0x2B394582u, &texture)
#undef BURST_CLASS

int CECSuperNovaEffect::Tables(TTable* out) const {
  // One flat block, so a single table with base 0 covers it.
  out[0] = {kSuperNovaFields, Count(kSuperNovaFields), 0};
  return 1;
}

int CECFlashEffect::Tables(TTable* out) const {
  // The three values of the flash, then each particle's nine followed by its three behaviours.
  int n = 0;
  // The order of the entries is the order in which Parse asks for the values.
  out[n++] = {kFlashFields, Count(kFlashFields), 0};
  for (unsigned int p = 0; p < 4; ++p) {
    // The base of particle p: for p = 2 it lies two whole particles past the start of the array.
    const unsigned int particle =
        (unsigned int)offsetof(_TFEFlashEffectPSD, particles) + p * (unsigned int)sizeof(_TFEFlashEffectParticlePSD);
    out[n++] = {kFlashParticleFields, Count(kFlashParticleFields), particle};
    // With three behaviours to a particle, each particle takes four entries, and the flash 1 + 4 *
    // 4 = 17 in all. kMaxTables must be at least that, since the callers' arrays are of that size
    // and nothing here checks it.
    for (unsigned int k = 0; k < 3; ++k)
      out[n++] = {kFlashBehaveFields, Count(kFlashBehaveFields),
                  particle + (unsigned int)offsetof(_TFEFlashEffectParticlePSD, behaviour) +
                      k * (unsigned int)sizeof(_TFEFlashEffectParticleBehavePSD)};
  }
  return n;
}

// Makes both classes known by id and name together with the factory that creates them. The ids and
// names repeat those given to BURST_CLASS and have to stay equal to them, or a created object
// would carry a different identity from the one it was registered under.
void GameAddBurstEffectEntityClassDescriptors() {
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_FLASH_EFFECT, "Flash Effect", EntityClassFactory_FlashEffect);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_SUPER_NOVA_EFFECT, "Super Nova Effect", EntityClassFactory_SuperNovaEffect);
}
