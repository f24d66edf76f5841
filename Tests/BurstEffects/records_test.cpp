// The four burst effects' entity-class records: read whole in both forms with the values given, and a
// table of malformed records (cut short, a token of the wrong type, values out of range), each refused
// with a logged error and the class's defaults back.
#include <math.h>

#include <functional>
#include <memory>

#include "../WorldRuntime/world_support.h"
#include "qexp_FlashEffect.h"
#include "qexp_SuperNovaEffect.h"
#include "qexp_TextEffect.h"
#include "burstEffectWriter.h"
#include "qexp_TeleportEffect.h"

namespace {

using qftools::BurstClass;
using qftools::BurstFieldValues;


// Builds a class object for each burst kind, feeds it a record written from named values, and
// parses it as text and then as binary. Tables drive both tests: a row gives the kind, the values
// that replace the writer's own, and either a check callback or the field name the log must carry.
// The object from Make has to be Released, which the tests leave to a unique_ptr deleter. Early
// and AtDefaults work as a pair: the refusal test moves the Early field to 4 so that AtDefaults
// can tell whether the default came back.
CFEntityClass* Make(BurstClass kind) {
  switch (kind) {
    case BurstClass::Text: return EntityClassFactory_TextEffect();
    case BurstClass::SuperNova: return EntityClassFactory_SuperNovaEffect();
    case BurstClass::Teleport: {
      // This kind is built with new rather than through a factory function, so InitEntityClass has
      // to be called by hand before the object is handed out.
      CFEntityClass* c = new ("File", 0, 0x1001) CECTeleportEffect();
      c->InitEntityClass();
      return c;
    }
    default: return EntityClassFactory_FlashEffect();
  }
}

/// Parses the values (and a following "next") into the class; the parse's result.
int Parse(CFEntityClass& c, const qftools::WorldScript& values, bool binary, std::string* log, int* status) {
  // Word appends to the script, so the extra word goes on a copy and the caller's values stay as
  // they were.
  qftools::WorldScript s = values;
  s.Word("next");
  return worldtest::ParseClassRecord(c, s, binary, log, status);
}

/// A field of each class read early in its record.
const char* Early(BurstClass kind) {
  // Each field named here has a default other than 4 (100, 20, 300 and 1 in AtDefaults), so a 4
  // left behind after a refusal is noticed.
  switch (kind) {
    case BurstClass::Text: return "height";
    case BurstClass::SuperNova: return "maxSpokeWidth";
    case BurstClass::Teleport: return "radius";
    default: return "numTextureFrames";
  }
}

/// That field and a later one hold their defaults.
bool AtDefaults(BurstClass kind, CFEntityClass* c) {
  // The first comparison in each case is the field that Early names. A change to one function
  // needs the same change in the other, or the refusal test stops proving anything.
  switch (kind) {
    case BurstClass::Text: {
      const CECTextEffect* t = static_cast<CECTextEffect*>(c);
      return t->height == 100.0f && t->textStyle == EPSETEXT_EFFECT_TEXT_STYLE_DEFAULT && t->blobTexture.deployLocation == 4;
    }
    case BurstClass::SuperNova: {
      const CECSuperNovaEffect* n = static_cast<CECSuperNovaEffect*>(c);
      return n->maxSpokeWidth == 20.0f && n->numSpokes == 5 && n->rotationType == EPSEROTATION_TYPE_EITHER;
    }
    case BurstClass::Teleport: {
      const CECTeleportEffect* t = static_cast<CECTeleportEffect*>(c);
      // The strength is fixed point with 0x10000 as 1, so 0x3C6A (15466) is about 0.236.
      return t->radius == 300.0f && t->textureWidth == 64 && t->groundGlowStrengthLsh16 == 0x3C6Au;
    }
    default: {
      const CECFlashEffect* f = static_cast<CECFlashEffect*>(c);
      return f->numTextureFrames == 1 && f->particles[1].tpageFrame == 0 && f->blendMode == 1;
    }
  }
}

class BurstRecords : public worldtest::HeapTest {};

}  // namespace

// A row sets a few fields, and its check reads those back together with some it left alone. A
// value that slipped into a neighbouring field would therefore show up as a changed default.
TEST_F(BurstRecords, EachRecordReadsWholeWithItsValues) {
  const struct {
    BurstClass kind;
    // Maps a field's name to the list of numbers written for it, since a field such as a colour or
    // a texture takes more than one.
    BurstFieldValues set;
    // Runs on the parsed object and again on its copy, so it should read the object and not change
    // it.
    std::function<void(CFEntityClass*)> check;
  } rows[] = {
      {BurstClass::Text,
       {{"style", {4}}, {"kerning", {-2}}, {"string", {0x11, 0x22}}, {"blobInertia", {0.5}}, {"textTopColour", {1, 2, 3, 4}}},
       [](CFEntityClass* c) {
         const CECTextEffect* t = static_cast<CECTextEffect*>(c);
         EXPECT_EQ(t->style, EPSETEXT_EFFECT_STYLE_POP);
         EXPECT_EQ(t->kerning, -2.0f);
         // The field is written as two numbers, 0x11 and 0x22, and the second is the one that
         // lands in attributeCRC.
         EXPECT_EQ(t->string.attributeCRC, 0x22u);
         EXPECT_EQ(t->blobInertia, 0.5f);
         // The colour was written as 1, 2, 3, 4 in the order r, g, b, a, so blue is the third.
         EXPECT_EQ(t->textTopColour.b, 3);
         EXPECT_EQ(t->textStyle, EPSETEXT_EFFECT_TEXT_STYLE_DEFAULT);
         // The row does not set this one: the object's own class id has to come through the parse
         // unchanged.
         EXPECT_EQ(t->classEnum, EFENTITYCLASSID_TEXT_EFFECT);
       }},
      {BurstClass::SuperNova, {{"numSpokes", {9}}, {"texture", {0xABCD, 1}}, {"zTest", {0}}}, [](CFEntityClass* c) {
         const CECSuperNovaEffect* n = static_cast<CECSuperNovaEffect*>(c);
         EXPECT_EQ(n->numSpokes, 9);
         // Of the two numbers written for a texture, the first is the resource CRC.
         EXPECT_EQ(n->texture.resourceCrc, 0xABCDu);
         EXPECT_EQ(n->zTest, 0);
         EXPECT_EQ(n->innerColour.r, 255);
         EXPECT_EQ(n->growMul, 1.2f);
       }},
      {BurstClass::Teleport, {{"stable", {1}}, {"groundGlowStrengthLsh16", {0x8000}}}, [](CFEntityClass* c) {
         const CECTeleportEffect* t = static_cast<CECTeleportEffect*>(c);
         EXPECT_EQ(t->stable, 1);
         // 0x8000 is one half on the scale where the default strength checked below, 0x10000, is
         // 1.
         EXPECT_EQ(t->groundGlowStrengthLsh16, 0x8000u);
         EXPECT_EQ(t->shockwaveStrengthLsh16, 0x10000u);
         EXPECT_EQ(t->depthOffset, -368.42102f);
         EXPECT_EQ(t->flashTexelHeight, 50);
       }},
      {BurstClass::Flash, {{"particle3.behaviour2.duration", {0.75}}, {"particle4.tpageFrame", {-3}}, {"blendMode", {0}}},
       [](CFEntityClass* c) {
         const CECFlashEffect* f = static_cast<CECFlashEffect*>(c);
         // The record's names count from 1 and the arrays from 0, so particle3.behaviour2 is
         // particles[2].behaviour[1].
         EXPECT_EQ(f->particles[2].behaviour[1].duration, 0.75f);
         // The frame is signed and takes -3, while the refusal test has 200 turned down for the
         // same field.
         EXPECT_EQ(f->particles[3].tpageFrame, -3);
         EXPECT_EQ(f->particles[0].fadeInTime, 0.1f);
         EXPECT_EQ(f->blendMode, 0);
       }},
  };
  for (bool binary : {false, true})
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string((int)r.kind));
      // The object goes back through Release and not delete, and does so even when an expectation
      // fails on the way.
      std::unique_ptr<CFEntityClass, void (*)(CFEntityClass*)> c(Make(r.kind), [](CFEntityClass* x) { x->Release(); });
      std::string log;
      int status = 0;
      EXPECT_EQ(Parse(*c, qftools::BurstEffectValues(r.kind, r.set), binary, &log, &status), 0);
      // Compared with the empty string, so even a warning that does not fail the parse would fail
      // the row.
      EXPECT_EQ(log, "");
      r.check(c.get());
      // A copy holds the same values; a blend halfway between two copies of it changes none.
      std::unique_ptr<CFEntityClass, void (*)(CFEntityClass*)> copy(c->ReplicateEntityClass(), [](CFEntityClass* x) { x->Release(); });
      copy->CopyEntityClass(c.get());
      copy->BlendValues(c.get(), c.get(), 0.5f);
      r.check(copy.get());
    }
}

// A record is spoilt in one of two ways: it ends after a given number of fields, or it is written
// whole with one bad value. In both cases the parse must return 1, set the failed status and put
// the defaults back.
TEST_F(BurstRecords, MalformedRecordsAreRefusedWithALoggedErrorAndTheDefaultsBack) {
  // The value lists hold numbers, so NaN serves the rows as the mark for a token that is not a
  // number.
  const double word = NAN;
  const struct {
    const char* what;
    BurstClass kind;
    BurstFieldValues set;
    // The number of fields written before the record ends, or -1 for a whole record. The flash
    // row's 3 + 3 * 27 + 20 = 104 passes three leading fields and three particles of 27 fields,
    // then stops 20 fields into the fourth.
    int fields;
    // The name expected in the log. For a record cut short it is the first field missing: the
    // teleport cut after 3 fields complains about the fourth, the radius.
    const char* field;
  } rows[] = {
      {"a text record cut short", BurstClass::Text, {}, 30, "vibrateAmplitude"},
      {"style 5", BurstClass::Text, {{"style", {5}}}, -1, "style"},
      {"text style 12", BurstClass::Text, {{"textStyle", {12}}}, -1, "textStyle"},
      {"a word for the width", BurstClass::Text, {{"width", {word}}}, -1, "width"},
      {"300 texture sections", BurstClass::Text, {{"numTextureSections", {300}}}, -1, "numTextureSections"},
      {"deploy location 99", BurstClass::Text, {{"blobTexture", {1, 99}}}, -1, "blobTexture"},
      {"300 spokes", BurstClass::SuperNova, {{"numSpokes", {300}}}, -1, "numSpokes"},
      {"rotation type 3", BurstClass::SuperNova, {{"rotationType", {3}}}, -1, "rotationType"},
      {"blend mode 12", BurstClass::SuperNova, {{"alphaBlendMode", {12}}}, -1, "alphaBlendMode"},
      {"a nova cut short", BurstClass::SuperNova, {}, 0, "type"},
      {"a frame of 200", BurstClass::Flash, {{"particle2.tpageFrame", {200}}}, -1, "tpageFrame"},
      {"a flash cut in its last behaviour", BurstClass::Flash, {}, 3 + 3 * 27 + 20, "smoothEnd"},
      {"flash blend mode -1", BurstClass::Flash, {{"blendMode", {-1}}}, -1, "blendMode"},
      {"a teleport cut short", BurstClass::Teleport, {}, 3, "radius"},
      {"a word for the radius", BurstClass::Teleport, {{"radius", {word}}}, -1, "radius"},
      {"stable 2", BurstClass::Teleport, {{"stable", {2}}}, -1, "stable"},
      {"a flash 300 texels wide", BurstClass::Teleport, {{"flashTexelWidth", {300}}}, -1, "flashTexelWidth"},
      {"a flash offset of -200", BurstClass::Teleport, {{"flashUOffset", {-200}}}, -1, "flashUOffset"},
  };
  for (bool binary : {false, true})
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
      std::unique_ptr<CFEntityClass, void (*)(CFEntityClass*)> c(Make(r.kind), [](CFEntityClass* x) { x->Release(); });
      // A value away from its default read before the fault, so that the refusal's defaults show.
      BurstFieldValues set = r.set;
      // An entry the row already has stays as it is, so the NaN given for the teleport's radius is
      // not replaced by a good 4. Where the record ends before this field, as in the nova cut at
      // 0, the 4 is not reached.
      set.insert({Early(r.kind), {4}});
      std::string log;
      int status = 0;
      EXPECT_EQ(Parse(*c, qftools::BurstEffectValues(r.kind, set, r.fields), binary, &log, &status), 1);
      // The status is reported apart from the return value, so both are checked.
      EXPECT_EQ(status, EFPARSESTATUS_FAILED);
      EXPECT_NE(log.find("*** ERROR"), std::string::npos) << log;
      EXPECT_NE(log.find(r.field), std::string::npos) << log;
      EXPECT_NE(log.find("refused"), std::string::npos) << log;
      EXPECT_TRUE(AtDefaults(r.kind, c.get()));
    }
}
