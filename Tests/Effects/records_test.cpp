// Effect nodes read from whole world scripts: each kind's record and tuning, and a table of malformed
// ones (cut short, wrong tokens, values the effects cannot use), each loaded without harm and with
// the unusable values refused or brought into range with a logged warning.
#include "../WorldRuntime/load_support.h"
#include "bDisplay/display.h"
#include "bKernel/kernel.h"
#include "frRuntime/CFWorldNodeElectricityEffect.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"
#include "frRuntime/CFWorldNodeSparkEffect.h"
#include "frRuntime/CFWorldNodeTrailParticleSystem.h"
#include "frRuntime/CFWorldNodeElectricityEffect.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"
#include "frRuntime/CFWorldNodeSparkEffect.h"
#include "frRuntime/Runtime.h"
#include "worldScriptWriterEffects.h"

namespace {

using qftools::WorldScript;

// Feeds whole world scripts to a world mode and inspects the effect node that comes out. World
// describes a small world with one effect in it, Script turns that into text or binary bytes,
// LoadLogged runs them through a new world and returns what was written to stderr, and Fx fetches
// the resulting node. The current world and its bytes are shared state: each LoadLogged deletes
// the previous world, so a pointer obtained from Fx is good only until the next load.
class EffectRecords : public ::testing::Test {
 protected:
  // The names registered here are the tuning names that the tests pass to World, so a new effect
  // kind needs its descriptor added before a script can refer to it. The descriptor table is
  // cleared first and filled before the runtime is started. The output of kernel and display
  // start-up is captured and dropped.
  void SetUp() override {
    qftest::StartHeadlessHost("effectrecords");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    bInitTimer();
    frClearEntityClassDescriptors();
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTPARTICLESYSTEM, "DefaultParticleSystem",
                               EntityClassFactory_DefaultParticleSystem);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT, "DefaultSingleElectricityEffect",
                               EntityClassFactory_DefaultSingleElectricityEffect);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSPARKEFFECT, "DefaultSparkEffect", EntityClassFactory_DefaultSparkEffect);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTTRAILPARTICLESYSTEM, "DefaultTrailParticleSystem",
                               EntityClassFactory_DefaultTrailParticleSystem);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSINGLETRAILEFFECT, "DefaultSingleTrailEffect",
                               EntityClassFactory_DefaultSingleTrailEffect);
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  }
  // Takes things down in the reverse order of SetUp: the world goes first, while the runtime,
  // display and kernel it was created under are still up.
  void TearDown() override {
    delete world;
    world = nullptr;
    frShutdownRuntime();
    frClearEntityClassDescriptors();
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }
  /// A world whose world sector holds one effect of the class, with these tuning values.
  static qftools::WsWorld World(const std::string& className, const std::string& tuning, const WorldScript& values,
                                int tokenCount = -1) {
    qftools::WsWorld w = worldtest::SmallWorld();
    qftools::WsNode effect;
    effect.keyword = "effect";
    effect.name = "Fx";
    effect.className = className;
    effect.entityClass.none = false;
    effect.entityClass.name = tuning;
    effect.entityClass.kind = 1;
    effect.entityClass.values = values;
    // A count larger than the number of values makes the script claim tokens that are not there,
    // as the row with 500 does.
    effect.entityClass.tokenCount = tokenCount;
    // Enabled and never-ending, so the effect is already running in the extra frames that
    // LoadLogged gives it after the load. The same record is written whatever the class.
    effect.record.enabled = 1;
    qftools::EffectRecordDesc e;
    e.neverEnding = 1;
    qftools::WriteEffectRecord(effect.kindData, e);
    w.sectors[0].nodes.push_back(effect);
    return w;
  }
  /// Loads the script; the log it wrote.
  std::string LoadLogged(const std::vector<unsigned char>& bytes) {
    // The old world must go before data is assigned: its resource points into the vector's buffer,
    // which the assignment may overwrite or reallocate.
    delete world;
    data = bytes;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->SetWorld("testworld", "lv", nullptr);
    world->fCreateAttachmentPool();
    world->vwtResource = new ("File", 0, 0x1001) CFDataResource(0, "testworld.vwtm");
    // Pointer, length and in-memory flag are filled in by hand in place of reading a file. The
    // pointer has to refer to the member and not to the parameter, because callers pass
    // temporaries that are gone while the world lives on.
    world->vwtResource->dataPtr = (char*)data.data();
    world->vwtResource->dataLength = (int)data.size();
    world->vwtResource->clientFlags.inMemory = 1;
    testing::internal::CaptureStderr();
    // Loading is spread over many updates. The limit of 400 turns a load that never ends into a
    // failed check on Ended instead of a hang.
    for (int frames = 0; frames < 400 && !Ended(); ++frames) world->Update();
    // A few frames of the running effects.
    for (int frames = 0; frames < 5 && world->parseStatus != EFPARSESTATUS_FAILED; ++frames) world->Update();
    // The text covers the load and the frames after it, so a warning given at either time
    // satisfies a test.
    return testing::internal::GetCapturedStderr();
  }
  // A dubious load counts as an end just like success or failure, and Fx still returns a node for
  // it. Only the failed state makes Fx return null by itself.
  bool Ended() const {
    const int s = world->parseStatus;
    return s == EFPARSESTATUS_SUCCESS || s == EFPARSESTATUS_DUBIOUS || s == EFPARSESTATUS_FAILED;
  }
  // The tokens are the same for both forms; the flag affects just how worldtest::Form encodes
  // them.
  std::vector<unsigned char> Script(const qftools::WsWorld& w, bool binary) {
    WorldScript s;
    qftools::WriteWorld(s, w);
    return worldtest::Form(s, binary);
  }
  // Null after a failed load or without a tree or world sector. Callers pass the result to
  // dynamic_cast, which gives null for null, so they need no check of their own beforehand.
  CFWorldNode* Fx() const {
    if (world->parseStatus == EFPARSESTATUS_FAILED || !world->bsTreeRoot) return nullptr;
    return world->worldSector ? world->worldSector->firstNodeOfType[EFWORLDNODETYPE_EFFECT] : nullptr;
  }

  CFMode_World* world = nullptr;
  // Backs the resource of the current world, which holds a plain pointer into it. TearDown deletes
  // the world before this vector is destroyed.
  std::vector<unsigned char> data;
};

/// The values with the token at index replaced by a word.
WorldScript WithWord(const WorldScript& values, size_t index) {
  WorldScript rebuilt;
  size_t i = 0;
  for (const qftools::WsToken& t : values.Tokens()) {
    // The index counts from zero, so 3 replaces the fourth token. One token is swapped for one
    // word, which keeps the count unchanged; an index past the end changes nothing.
    if (i++ == index) {
      rebuilt.Word("plenty");
      continue;
    }
    // Copies a token by its kind. Whatever is neither float nor hex is written as an integer, so
    // this suits lists of numbers only.
    switch (t.kind) {
      case qftools::WsKind::Float: rebuilt.Float(t.f); break;
      case qftools::WsKind::Hex: rebuilt.Hex((uint32_t)t.value); break;
      default: rebuilt.Int(t.value); break;
    }
  }
  return rebuilt;
}

TEST_F(EffectRecords, EachKindLoadsFromItsRecordAndTuning) {
  qftools::WsParticleSystemValues p;
  p.noofParticles = 7;
  p.releaseTime = 0.25f;
  qftools::WsElectricityValues e;
  e.numberOfSegments = 5;
  qftools::WsSparkValues s;
  s.noofSparks = 6;
  s.sparkLength = 4;
  for (bool binary : {false, true}) {
    LoadLogged(Script(World("CFWorldNodeParticleSystem", "DefaultParticleSystem", qftools::ParticleSystemValues(p)), binary));
    auto* ps = dynamic_cast<CFWorldNodeParticleSystem*>(Fx());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->noofParticles, 7);
    EXPECT_NE(ps->particles, nullptr);
    EXPECT_TRUE(ps->Flag(FEFFECTFLAG_NEVERENDING));
    EXPECT_FALSE(ps->Flag(FEFFECTFLAG_FINISHED)) << "placed enabled: running on load";

    LoadLogged(Script(World("CFWorldNodeElectricityEffect", "DefaultSingleElectricityEffect", qftools::ElectricityValues(e)),
                      binary));
    auto* es = dynamic_cast<CFWorldNodeElectricityEffect*>(Fx());
    ASSERT_NE(es, nullptr);
    // The tuning's segment number becomes the number of points along the bolt, not of the gaps
    // between them: 5 gives 5 points.
    EXPECT_EQ(es->noofPoints, 5);

    LoadLogged(Script(World("CFWorldNodeSparkEffect", "DefaultSparkEffect", qftools::SparkValues(s)), binary));
    auto* ss = dynamic_cast<CFWorldNodeSparkEffect*>(Fx());
    ASSERT_NE(ss, nullptr);
    EXPECT_EQ(ss->noofSparks, 6);
    EXPECT_EQ(ss->sparkLength, 4);
  }
}

// Each of the 22 rows is loaded as text and as binary, and each of those forms once whole and
// three times cut, which makes 8 loads a row and 176 in all. Nothing is compared with exact mended
// values here, only with the limits the effects need.
TEST_F(EffectRecords, MalformedRecordsAndUnusableValuesAreRefusedOrBroughtIntoRange) {
  qftools::WsParticleSystemValues p0;
  qftools::WsElectricityValues e0;
  qftools::WsSparkValues s0;
  struct Case {
    const char* name;
    std::string className, tuning;
    WorldScript values;
    int tokenCount;      // -1: the values' own
    bool warning;        // a warning about a value is logged
  };
  auto particles = [&](auto edit) {
    // Works on a copy, so the change made for one row leaves p0 as it was for the rows after it.
    qftools::WsParticleSystemValues v = p0;
    edit(v);
    return qftools::ParticleSystemValues(v);
  };
  auto bolt = [&](auto edit) {
    qftools::WsElectricityValues v = e0;
    edit(v);
    return qftools::ElectricityValues(v);
  };
  auto ribbon = [&](auto edit) {
    qftools::WsSingleTrailValues v;
    edit(v);
    return qftools::SingleTrailValues(v);
  };
  auto sparks = [&](auto edit) {
    qftools::WsSparkValues v = s0;
    edit(v);
    return qftools::SparkValues(v);
  };
  const std::string P = "CFWorldNodeParticleSystem", PT = "DefaultParticleSystem";
  const std::string E = "CFWorldNodeElectricityEffect", ET = "DefaultSingleElectricityEffect";
  const std::string S = "CFWorldNodeSparkEffect", ST = "DefaultSparkEffect";
  const std::string R = "CFWorldNodeSingleTrailEffect", RT = "DefaultSingleTrailEffect";
  // Trail particles take a particle block plus four further values. Their "cut short" row
  // therefore needs no special list: it passes the plain particle values and lacks the last four.
  const std::string TP = "CFWorldNodeTrailParticleSystem", TPT = "DefaultTrailParticleSystem";
  const Case cases[] = {
      {"particles: release time 0", P, PT, particles([](auto& v) { v.releaseTime = 0.0f; }), -1, true},
      {"particles: no texture frames", P, PT, particles([](auto& v) { v.textureFrames = 0; }), -1, true},
      {"particles: three texture frames", P, PT, particles([](auto& v) { v.textureFrames = 3; }), -1, true},
      {"particles: negative count", P, PT, particles([](auto& v) { v.noofParticles = -3; }), -1, true},
      {"particles: values cut short", P, PT, WorldScript().Hex(0).Int(0).Int(0), -1, true},
      {"particles: an unknown texture deploy location", P, PT, particles([](auto& v) {
         v.textureCRC = 0x1234u;
         v.textureDeploy = 30;
       }),
       -1, true},
      {"particles: a word for a number", P, PT, WithWord(particles([](auto&) {}), 3), -1, false},
      {"particles: count past the values", P, PT, particles([](auto&) {}), 500, false},
      {"electricity: no segments", E, ET, bolt([](auto& v) { v.numberOfSegments = 0; }), -1, true},
      {"electricity: one segment", E, ET, bolt([](auto& v) { v.numberOfSegments = 1; }), -1, true},
      {"electricity: negative segments", E, ET, bolt([](auto& v) { v.numberOfSegments = -40; }), -1, true},
      {"electricity: values cut short", E, ET, WorldScript().Int(1).Int(2), -1, true},
      {"sparks: length 2", S, ST, sparks([](auto& v) { v.sparkLength = 2; }), -1, true},
      {"sparks: length 0", S, ST, sparks([](auto& v) { v.sparkLength = 0; }), -1, true},
      {"sparks: length 128", S, ST, sparks([](auto& v) { v.sparkLength = 128; }), -1, true},
      {"sparks: release time 0", S, ST, sparks([](auto& v) { v.releaseTime = 0.0f; }), -1, true},
      {"sparks: values cut short", S, ST, WorldScript().Int(4), -1, true},
      {"single trail: section time 0", R, RT, ribbon([](auto& v) { v.trailSectionTime = 0.0f; }), -1, true},
      {"single trail: endless life", R, RT, ribbon([](auto& v) { v.trailLife = 1e30f; }), -1, true},
      {"single trail: values cut short", R, RT, WorldScript().Int(1).Int(2).Int(3), -1, true},
      {"trail particles: values cut short", TP, TPT, particles([](auto&) {}), -1, false},
      {"trail particles: release time 0", TP, TPT,
       qftools::TrailParticleSystemValues({[&] {
                                             // The lambda is called on the spot, because the
                                             // braces need a finished particle block as their
                                             // first member and the release time has to be changed
                                             // before that.
                                             qftools::WsParticleSystemValues v = p0;
                                             v.releaseTime = 0.0f;
                                             return v;
                                           }(),
                                           0.5f, 0.1f, 0, 0}),
       -1, true},
  };
  for (const Case& c : cases) {
    for (bool binary : {false, true}) {
      std::vector<unsigned char> bytes = Script(World(c.className, c.tuning, c.values, c.tokenCount), binary);
      const std::string log = LoadLogged(bytes);
      ASSERT_TRUE(Ended()) << c.name;
      // False in the table makes no demand for silence: such a row may log a warning or not.
      if (c.warning) {
        EXPECT_NE(log.find("WARNING"), std::string::npos) << c.name << (binary ? " (binary)" : " (text)");
      }
      // Refusing an effect is as good as mending it. When Fx returns null all four casts fail and
      // no range is checked, but a node that was built must hold usable values.
      if (auto* ps = dynamic_cast<CFWorldNodeParticleSystem*>(Fx())) {
        const CECDefaultParticleSystem* t = ps->Tuning();
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_GT(t->releaseTime, 0.0f) << c.name;
        // The frame count is an index into particleUVs, so it is usable only where that table has
        // an entry. The rows with 0 and 3 frames must end on a count that has one.
        EXPECT_NE(particleUVs[t->textureFrames], nullptr) << c.name;
        // Zero is accepted: a count of -3 may be mended to no particles at all.
        EXPECT_GE(ps->noofParticles, 0) << c.name;
      }
      if (auto* es = dynamic_cast<CFWorldNodeElectricityEffect*>(Fx())) {
        // A bolt needs a start and an end, so 0, 1 and -40 segments must all come out as at least
        // two points.
        EXPECT_GE(es->noofPoints, 2) << c.name;
      }
      if (auto* ts = dynamic_cast<CFWorldNodeSingleTrailEffect*>(Fx())) {
        ASSERT_NE(ts->Tuning(), nullptr) << c.name;
        EXPECT_GT(ts->Tuning()->trailSectionTime, 0.0f) << c.name;
        // A life of 1e30 must still give a bounded number of sections.
        EXPECT_LE(ts->noofSections, FSINGLETRAIL_MAX_SECTIONS) << c.name;
      }
      if (auto* ss = dynamic_cast<CFWorldNodeSparkEffect*>(Fx())) {
        // The same limits as in the spark tests of CheckTuning: lengths 0 and 2 rise to 3, and 128
        // falls to 127.
        EXPECT_GE(ss->sparkLength, 3) << c.name;
        EXPECT_LE(ss->sparkLength, 127) << c.name;
      }
      // The script cut at a few points ends its load without harm.
      for (size_t cut : {bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() - 3}) {
        // A script of 1000 bytes is cut to 500, 750 and 997, the last losing just the end of its
        // final tokens. Any end state will do here, and the log is ignored.
        LoadLogged(std::vector<unsigned char>(bytes.begin(), bytes.begin() + (long)cut));
        EXPECT_TRUE(Ended()) << c.name << " cut at " << cut;
      }
    }
  }
}

}  // namespace
