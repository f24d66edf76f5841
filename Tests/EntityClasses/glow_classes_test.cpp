// The glow, light and flash classes: each record read whole in both forms with its lineage, the
// factory defaults and named assets, the sphere light's class-wide guide radius, and what blending
// writes (the tint volume only its colour; the flash its frame as a number, never its flags).
#include <string.h>

#include <vector>

#include "qexp_FlashEffect.h"
#include "burstEffectWriter.h"
#include "ec_support.h"
#include "qexp_GlowEffect.h"
#include "qexp_HaloEffect.h"
#include "qexp_LightShaftEffect.h"
#include "qexp_PlayerProjectileHaloEffect.h"
#include "qexp_SphereLightEffect.h"
#include "qexp_TintVolumeEffect.h"

using namespace ectest;

namespace {

// Copies the bytes because reading a float through an integer pointer breaks the aliasing rules.
// Comparing the pattern tells apart values that look alike when printed.
uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

}  // namespace

// Reads six classes in two forms, twelve records in all. The flash has no row here and is checked
// only by the length of the record its writer produces.
TEST_F(EntityClassTest, EachGlowAndLightRecordReadsWholeInBothFormsWithItsLineage) {
  const struct {
    const char* display;
    int id;
    // A derived class that adds no fields keeps its base's contents CRC and token count, as the
    // projectile halo does with the halo. The sphere light adds one token to the tint volume's ten
    // and has a CRC of its own.
    unsigned int contents;
    int tokens;
    std::vector<int> ancestors;
  } rows[] = {
      {"Tint Volume Effect", 264, 0x5CD60D5Du, 10, {}},
      {"Sphere Light Effect", 65, 0x90DC0453u, 11, {EFENTITYCLASSID_TINT_VOLUME_EFFECT}},
      {"Halo Effect", 113, 0x0727E521u, 23, {}},
      {"Player Projectile Halo Effect", 251, 0x0727E521u, 23, {EFENTITYCLASSID_HALO_EFFECT}},
      {"Glow Effect", 372, 0x07E43CD2u, 45, {}},
      {"Light Shaft Effect", 246, 0xE499E220u, 12, {}},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.display) + (binary ? " binary" : " text"));
      const qftools::WsEntityClassRow& row = Row(r.display);
      EXPECT_EQ(row.classId, r.id);
      EXPECT_EQ(row.contentsCRC, r.contents);
      EXPECT_EQ(row.tokens, r.tokens);
      // The record is built from the schema row, so this passes only while the writer's field list
      // and the class's parse agree in order and length.
      CFEntityClass* c = ReadWholeRecord(row, binary);
      ASSERT_NE(c, nullptr);
      int parents = 0;
      // Adds up the answers, each 0 or 1, over every id but 0. Together with the loop below this
      // fixes the exact set: if the sum is 1 and the one listed ancestor answers 1, no other id
      // can be a parent.
      for (int id = 1; id < EFENTITYCLASSID_NOOF; ++id) parents += c->HasParentClass((EFEntityClassId)id);
      EXPECT_EQ(parents, (int)r.ancestors.size());
      for (int id : r.ancestors) EXPECT_EQ(c->HasParentClass((EFEntityClassId)id), 1) << id;
      c->Release();
    }
  // The flash: texture, frames and blend mode, then four particles of nine values and three stages each.
  EXPECT_EQ(qftools::BurstEffectValues(qftools::BurstClass::Flash).TokenCount(), 112);
}

// The radius and its guard are static members, shared by every sphere light in the process, so the
// test sets them up itself and puts the radius back afterwards.
TEST_F(EntityClassTest, TheGuideSphereIsZeroUntilTheFirstSphereLightIsInitialised) {
  // Any sphere light made earlier has already used up the one-time initialisation. Clearing the
  // guard and the value makes the result independent of the order in which tests run.
  CECSphereLightEffect::classWideSet = 0;
  CECSphereLightEffect::guideSphere = 0.0f;
  auto* tint = Fresh<CECTintVolumeEffect>("Tint Volume Effect");
  EXPECT_EQ(CECSphereLightEffect::guideSphere, 0.0f) << "a plain tint volume leaves it";
  auto* first = Fresh<CECSphereLightEffect>("Sphere Light Effect");
  // Making the first sphere light initialises the class, finds the guard at 0 and writes 500.
  EXPECT_EQ(CECSphereLightEffect::guideSphere, 500.0f);
  CECSphereLightEffect::guideSphere = 1.0f;  // later initialisations leave the value alone
  auto* second = Fresh<CECSphereLightEffect>("Sphere Light Effect");
  // An explicit repeat on an instance that is already initialised must respect the guard just as a
  // new instance does.
  second->InitEntityClass();
  EXPECT_EQ(CECSphereLightEffect::guideSphere, 1.0f);
  // Restores the normal radius, since the value 1 would otherwise stay in force for whatever runs
  // next.
  CECSphereLightEffect::guideSphere = 500.0f;
  for (CFEntityClass* c : std::vector<CFEntityClass*>{tint, first, second}) c->Release();
}

TEST_F(EntityClassTest, FactoryDefaultsOfTheGlowLightAndFlashClasses) {
  auto* tint = Fresh<CECTintVolumeEffect>("Tint Volume Effect");
  auto* sphere = Fresh<CECSphereLightEffect>("Sphere Light Effect");
  auto* halo = Fresh<CECHaloEffect>("Halo Effect");
  auto* shotHalo = Fresh<CECPlayerProjectileHaloEffect>("Player Projectile Halo Effect");
  auto* glow = Fresh<CECGlowEffect>("Glow Effect");
  auto* shaft = Fresh<CECLightShaftEffect>("Light Shaft Effect");
  // The flash is made by calling its factory directly, which returns the base type and so needs
  // the cast.
  CECFlashEffect* flash = static_cast<CECFlashEffect*>(EntityClassFactory_FlashEffect());

  const struct {
    const char* what;
    // The rows refer to the live members and copy nothing, so the instances may only be released
    // after the table has been walked.
    const TFAssetRef& ref;
    unsigned int crc;
  } assets[] = {
      {"sphere front", sphere->frontMesh, 0x2A3EBFE7u}, {"sphere back", sphere->backMesh, 0x6782CE75u},
      {"tint front", tint->frontMesh, 0u},              {"tint back", tint->backMesh, 0u},
      {"halo", halo->texture, 0xA48745A5u},             {"projectile halo", shotHalo->texture, 0xA48745A5u},
      {"shaft", shaft->mesh, 0x4EE8C8F8u},              {"glow", glow->texture, 0u},
  };
  for (const auto& a : assets) {
    // The sphere light names meshes of its own while the tint volume it derives from names none,
    // so the derived factory must set them after the inherited defaults.
    EXPECT_EQ(a.ref.resourceCrc, a.crc) << a.what;
    // Naming an asset does not load it. The client stays null until the class is registered.
    EXPECT_EQ(a.ref.clientPtr, nullptr) << a.what;
    EXPECT_EQ(a.ref.deployLocation, EFDEPLOYLOCATION_DONT) << a.what;
  }
  EXPECT_EQ(tint->colour.r, 255);
  EXPECT_EQ(tint->colour.a, 58);
  EXPECT_EQ(tint->blendType, EPSETINT_VOLUME_BLEND_TYPE_ADDITIVE);
  EXPECT_EQ(halo->flux, EPSEHALO_FLUX_NONE);
  EXPECT_EQ(halo->randomFadeDirection, 1);
  EXPECT_EQ(halo->endFadeDistance, 10000.0f);
  // The pattern is that of 3.14f. Pi as a float is 0x40490FDB, so replacing the literal with a pi
  // constant would fail here.
  EXPECT_EQ(Bits(glow->orbitOffset), 0x4048F5C3u) << "3.14, not pi";
  EXPECT_EQ(glow->pspPcColour.a, 80);
  EXPECT_EQ(shaft->ySize, 3.21f);
  EXPECT_EQ(shaft->initialNode.nodePtr, nullptr);

  EXPECT_EQ(flash->blendMode, EPSEALPHABLENDMODE_ADDITIVE);
  // Walks every particle, so a default that is set only on the first would be caught.
  for (const _TFEFlashEffectParticlePSD& p : flash->particles) {
    EXPECT_EQ(p.useThisParticle, 0);
    EXPECT_EQ(p.fadeInTime, 0.1f);
    EXPECT_EQ(p.fadeOutTime, 0.1f);
  }
  for (CFEntityClass* c : std::vector<CFEntityClass*>{tint, sphere, halo, shotHalo, glow, shaft, flash}) c->Release();
}

// The destination is a third instance in both halves, so a field that blending leaves alone is
// seen to keep its factory value.
TEST_F(EntityClassTest, BlendingATintVolumeWritesOnlyItsColourAndAFlashItsFrameButNoFlag) {
  auto* a = Fresh<CECTintVolumeEffect>("Tint Volume Effect");
  auto* b = Fresh<CECTintVolumeEffect>("Tint Volume Effect");
  auto* mix = Fresh<CECTintVolumeEffect>("Tint Volume Effect");
  a->colour = {0, 100, 200, 10};
  b->colour = {100, 200, 250, 30};
  // From here the second source differs in fields that blending must not touch, so a copied blend
  // type, flag or mesh would show up in the result.
  b->blendType = EPSETINT_VOLUME_BLEND_TYPE_SUBTRACTIVE;
  b->handleViewpointInside = 1;
  b->frontMesh.resourceCrc = 0x1234u;
  mix->BlendValues(a, b, 0.5f);
  // At 0.5 each channel is the mean of its two sources: (0 + 100) / 2 = 50, and likewise 150, 225
  // and 20 for the others. Alpha is blended along with the colour.
  EXPECT_EQ(mix->colour.r, 50);
  EXPECT_EQ(mix->colour.g, 150);
  EXPECT_EQ(mix->colour.b, 225);
  EXPECT_EQ(mix->colour.a, 20);
  EXPECT_EQ(mix->blendType, EPSETINT_VOLUME_BLEND_TYPE_ADDITIVE);
  EXPECT_EQ(mix->handleViewpointInside, 0);
  EXPECT_EQ(mix->frontMesh.resourceCrc, 0u);

  CECFlashEffect* f1 = static_cast<CECFlashEffect*>(EntityClassFactory_FlashEffect());
  CECFlashEffect* f2 = static_cast<CECFlashEffect*>(EntityClassFactory_FlashEffect());
  CECFlashEffect* out = static_cast<CECFlashEffect*>(EntityClassFactory_FlashEffect());
  // The values go into the third particle and, further down, its second stage, so the blend has to
  // reach past the first element of either array.
  f1->particles[2].tpageFrame = 2;
  f2->particles[2].tpageFrame = 5;
  f2->particles[2].useThisParticle = 1;
  f2->particles[2].restart = 1;
  f2->particles[2].behaviour[1].smoothStart = 1;
  f2->particles[2].behaviour[1].smoothEnd = 1;
  out->BlendValues(f1, f2, 0.5f);
  // (2 + 5) / 2 = 3.5, which is stored as 3.
  EXPECT_EQ(out->particles[2].tpageFrame, 3) << "the truncated mean";
  EXPECT_EQ(out->particles[2].useThisParticle, 0);
  EXPECT_EQ(out->particles[2].restart, 0);
  EXPECT_EQ(out->particles[2].behaviour[1].smoothStart, 0);
  EXPECT_EQ(out->particles[2].behaviour[1].smoothEnd, 0);
  for (CFEntityClass* c : std::vector<CFEntityClass*>{a, b, mix, f1, f2, out}) c->Release();
}
