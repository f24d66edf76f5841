// The sample disc's grime level (see sampleLevelGrime.h).
#include "sampleLevelGrime.h"

#include <math.h>

#include <map>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "gameParticleWriter.h"
#include "packageFolder.h"
#include "sampleCharacterActors.h"
#include "packageWriter.h"
#include "textureWriter.h"
#include "toolImage.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

static const uint32_t kCloudParticleContentsCRC = 0xB8B0DFAFu;
static const uint32_t kSplineParticleContentsCRC = 0xEFFFC6AFu;

using Values = std::map<std::string, WsFieldValue>;

void Vector(WorldScript& s, float x, float y, float z) { s.Float(x).Float(y).Float(z); }

/// The oily footprint: a sole's dark outline, a rounded heel and a wider ball, toes pointing up the
/// texture (-z of the decal's turn, the way the character faces).
PackageFile FootprintTexture() {
  const int size = 32;
  TextureDesc d;
  d.format = kTexRGBA8;
  RgbaImage image = MakeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = ((float)x + 0.5f) / (float)size * 2.0f - 1.0f;
      const float v = ((float)y + 0.5f) / (float)size * 2.0f - 1.0f;
      const float ball = (u * u) / 0.16f + ((v + 0.35f) * (v + 0.35f)) / 0.25f;
      const float heel = (u * u) / 0.09f + ((v - 0.5f) * (v - 0.5f)) / 0.12f;
      const bool inside = ball < 1.0f || heel < 1.0f;
      image.Set(x, y, (0x201810u << 8) | (inside ? 0xE0u : 0u));
    }
  d.frames.push_back(image);
  return PackageFile{"grime_print", BuildTexture(d), {Tag("TEXR")}};
}

/// The level's own textures, in its package: the steam's white puff whose edge swells in three soft
/// bumps (its alpha solid inside and falling off over the rim, so the outline shows round it), the
/// puff's interior lines (two curls of thin white line on nothing), and the oil's dark blot, the
/// puff's shape in black-brown.
std::vector<PackageFile> GrimeTextures() {
  constexpr int size = 64;
  auto texture = [](const char* name, bool lines, uint32_t rgb) {
    TextureDesc d;
    d.format = kTexRGBA8;
    RgbaImage image = MakeImage(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float u = ((float)x + 0.5f) / (float)size * 2.0f - 1.0f;
        const float v = ((float)y + 0.5f) / (float)size * 2.0f - 1.0f;
        const float r = sqrtf(u * u + v * v);
        float a;
        if (lines) {
          // Two arcs round points off the centre, each a line about two texels wide.
          const float r1 = sqrtf((u + 0.25f) * (u + 0.25f) + (v - 0.15f) * (v - 0.15f));
          const float r2 = sqrtf((u - 0.3f) * (u - 0.3f) + (v + 0.2f) * (v + 0.2f));
          const bool arc1 = fabsf(r1 - 0.3f) < 0.035f && v > 0.0f;
          const bool arc2 = fabsf(r2 - 0.22f) < 0.035f && u < 0.35f;
          a = (arc1 || arc2) ? 1.0f : 0.0f;
        } else {
          const float edge = 0.8f + 0.12f * cosf(3.0f * atan2f(v, u));
          a = r < edge - 0.15f ? 1.0f : r >= edge ? 0.0f : (edge - r) / 0.15f;
        }
        image.Set(x, y, (rgb << 8) | (uint32_t)(a * 255.0f + 0.5f));
      }
    d.frames.push_back(image);
    return PackageFile{name, BuildTexture(d), {Tag("TEXR")}};
  };
  return {texture("grime_puff", false, 0xFFFFFF), texture("grime_curls", true, 0xFFFFFF),
          texture("grime_oil", false, 0x201810), FootprintTexture()};
}

/// An effect node of the class, running from the level's start for ever.
WsNode RunningEffect(const char* keyword, const char* name, const char* className, const EntityClassRecordDesc& tuning,
                     float x, float y, float z) {
  WsNode n = SamplePlacedNode(keyword, name, x, y, z);
  n.className = className;
  n.entityClass = tuning;
  n.record.isStatic = 0;
  EffectRecordDesc effect;
  effect.neverEnding = 1;
  effect.duration = 0.0f;
  WriteEffectRecord(n.kindData, effect);
  return n;
}

/// Emits along its own z: a quarter turn about x points it up.
void PointUp(WsNode& n) {
  n.record.placement.orientation[0] = 0.70710677f;
  n.record.placement.orientation[3] = 0.70710677f;
}

EntityClassRecordDesc Named(const char* row, const Values& values) { return EntityClassRecord(*WsFindEntityClassRow(row), values); }

/// The oil: dark decals laid by a generator on the path, growing to a metre and a half, turning and
/// fading over their last third, staining the feet with oil.
WsNode OilSpill() {
  Values v;
  v["texture"].numbers = {(double)StringLwrCRC("grime_oil"), 4};  // in the level's package
  v["numDecals"].numbers = {24};
  v["decalSize"].numbers = {40};
  v["pass2Offset"].numbers = {2, 0, 2};
  v["hardAnimModifier"].numbers = {2};
  v["hardSizeModifier"].numbers = {1.5};
  v["lifetime"].numbers = {5};
  v["lifetimeVariation"].numbers = {1};
  v["sizeDelta"].numbers = {30};
  v["sizeDeltaVariation"].numbers = {20};
  v["rotationSpeed"].numbers = {0.3};
  v["startFadeOffFraction"].numbers = {0.66};
  v["randomOffset"].numbers = {40, 0, 40};
  v["generatorMinimumDelay"].numbers = {0.3};
  v["generatorMaximumDelay"].numbers = {0.6};
  v["footprintTrailType"].numbers = {0};  // oil
  v["cameraOffsetFactor"].numbers = {1};
  v["cameraOffsetDistance"].numbers = {500};
  WsNode oil = SamplePlacedNode("refpoint", "Oil", 0, 1, kSampleGrimeOilZ);
  oil.className = "CDecalSystemVeryAdvanced";
  oil.entityClass = Named("Decal System Very Advanced", v);
  oil.record.isStatic = 0;
  oil.children = {SamplePlacedNode("refpoint", "OilLeak", 0, 1, kSampleGrimeOilZ)};
  return oil;
}

/// The main character's footprints: small dark prints it leaves while its feet are oily, each fading
/// over the last third of its 4 s.
WsNode Footprints() {
  Values v;
  v["texture"].numbers = {(double)StringLwrCRC("grime_print"), 4};  // in the level's package
  v["numFrames"].numbers = {1};
  v["frameSize"].numbers = {32};
  v["numDecals"].numbers = {16};
  v["decalSize"].numbers = {30};
  v["pass2Offset"].numbers = {2, 0, 2};
  v["hardAnimModifier"].numbers = {2};
  v["hardSizeModifier"].numbers = {1.5};
  v["lifetime"].numbers = {4};
  v["startFadeOffFraction"].numbers = {0.66};
  v["generatorMinimumDelay"].numbers = {0.5};
  v["generatorMaximumDelay"].numbers = {0.5};
  v["footprintTrailType"].numbers = {2};  // laid by the feet, staining nothing
  WsNode prints = SamplePlacedNode("refpoint", "Footprints", 0, 0, 0);
  prints.className = "CDecalSystemVeryAdvanced";
  prints.entityClass = Named("Decal System Very Advanced", v);
  prints.record.isStatic = 0;
  return prints;
}

/// The playground's main character wearing "grimehero" (its actor with footfalls), leaving prints
/// through "Footprints" only while its feet are oily (no print of its own on clean ground).
WsNode GrimeHero() {
  WsNode hero = SamplePlaygroundHero();
  hero.kindData = SampleCapsuleHeroNode("grimehero").kindData;
  Values values;
  values["controller"].numbers = {(double)StringLwrCRC("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["footprintDecalSystem"].numbers = {(double)StringLwrCRC("Footprints")};
  values["footprintFrameForOILTRAIL"].numbers = {1};
  hero.entityClass = Named("Main Character", values);
  return hero;
}

/// A footfall on the frame: the foot's "FootDown" action (left or right, at walking or running
/// strength, only on the ground).
ActorEventDesc FootDownEvent(int frame, bool left, int strength) {
  return SampleActionEvent(frame, WsActionEntry("FootDown")
                                      .Set("leftFoot", {left ? 1.0 : 0.0})
                                      .Set("strength", {(double)strength})
                                      .Set("alwaysShow", {0}));
}

/// The playground's main character's actor with a footfall on each foot as it comes down in "walk"
/// and "run". An event fires in whatever animation plays its frame, so the two move animations are
/// moved on to frames of their own past every other segment before their footfalls are added.
bool GrimeHeroActor(const std::string& heroSource, PackageFile* out, std::string* error) {
  ActorDesc d;
  if (!ParseActorSource(heroSource, &d, error)) return false;
  const int legl = SampleActorNodeIndex(d, "legl"), legr = SampleActorNodeIndex(d, "legr");
  if (legl < 0 || legr < 0) return *error = "the playground's character has no legl or legr", false;
  int end = 0;
  for (const ActorSegmentDesc& s : d.segments) end = s.endFrame > end ? s.endFrame : end;
  // Each foot comes down where its leg swings back: the walk's 40 frames at 0 and 20, the run's 24 at
  // 0 and 12, the left leg first.
  const struct { const char* name; int half, strength; } moves[] = {{"walk", 20, 0}, {"run", 12, 1}};
  for (const auto& m : moves) {
    ActorSegmentDesc* s = nullptr;
    for (ActorSegmentDesc& c : d.segments)
      if (c.name == m.name) s = &c;
    if (!s) return *error = std::string("the playground's character has no ") + m.name, false;
    const int shift = end + 10 - s->startFrame;
    s->startFrame += shift, s->endFrame += shift;
    for (ActorAnim& a : s->anims)
      for (std::vector<ActorKey>* track : {&a.position, &a.scale, &a.orientation})
        for (ActorKey& k : *track) k.time = (uint16_t)(k.time + shift);
    d.nodes[(size_t)legl].events.push_back(FootDownEvent(s->startFrame, true, m.strength));
    d.nodes[(size_t)legr].events.push_back(FootDownEvent(s->startFrame + m.half, false, m.strength));
    end = s->endFrame;
  }
  out->name = "grimehero";
  out->data = BuildActor(d);
  out->tags = {TagOfExtension("grimehero.actr")};
  return true;
}

/// The steam: white puffs rising from a vent, outlined in grey, scalding inside a box round the vent.
WsNode SteamCloud() {
  WsParticleSystemValues p;
  p.startColour[0] = p.startColour[1] = p.startColour[2] = 250, p.startColour[3] = 255;
  p.endColour[0] = p.endColour[1] = p.endColour[2] = 250, p.endColour[3] = 255;
  p.noofParticles = 24;
  p.particleLife = 2.0f;
  p.particleFadeIn = 0.3f, p.particleFadeOut = 0.6f;
  p.releaseTime = 0.1f;
  p.speed = 80.0f, p.speedVariation = 20.0f;
  p.releaseAngleVarX = p.releaseAngleVarY = 20.0f;
  p.initialSize = 30.0f, p.initialSizeVariation = 10.0f, p.sizeDelta = 15.0f;
  p.rotationSpeed = 0.2f;
  WsQFParticleValues q;
  q.scale = 1.0f;
  q.intensityFlags = 0;
  WorldScript s = QFParticleSystemValues(p, q);
  Vector(s, 200, 240, 200);  // the danger test's box
  s.Int(0).Int(0);
  Vector(s, 0, 0, 120);  // round the rising puffs, in the vent's own (turned) space
  s.Int(0).Int(1);       // tested, every other puff
  // The inner and the outline texture the puff, the interior lines the curls; all in the level's package.
  for (const char* texture : {"grime_puff", "grime_puff", "grime_curls"}) s.Hex(StringLwrCRC(texture)).Int(4);
  s.Int(90).Int(90).Int(100).Int(255);
  s.Float(1.0f).Int(1).Int(4).Int(0).Int(15).Int(15).Int(1).Int(1);
  WsNode steam = RunningEffect("effect", "Steam", "CCloudParticleEffect",
                               WsPrivateClassRecord("Cloud Particle Effect", kCloudParticleContentsCRC, s), 0, 0,
                               kSampleGrimeSteamZ);
  PointUp(steam);
  return steam;
}

/// A grey smoke plume rising beside the path.
WsNode SmokePlume() {
  Values v;
  v["numberOfPoints"].numbers = {10};
  v["numberOfSections"].numbers = {10};
  v["colour"].numbers = {160, 160, 170, 90};
  v["height"].numbers = {500};
  v["wavelength"].numbers = {120};
  v["amplitude"].numbers = {80};
  v["randomVelocityHorizontal"].numbers = {1};
  v["randomVelocityVertical"].numbers = {0.5};
  v["thicknessAtBase"].numbers = {10};
  v["thicknessAtTop"].numbers = {60};
  v["verticalSpeed"].numbers = {100};
  v["textureScrollSpeed"].numbers = {100};
  v["textureStretch"].numbers = {100};
  v["shutdownTime"].numbers = {5};
  v["blendMode"].numbers = {1};
  v["alphaMinimum"].numbers = {1};
  v["alphaFrequency"].numbers = {1};
  return RunningEffect("effect", "Smoke", "CFxPlume", Named("Plume Effect", v), -300, 0, 600);
}

/// Goo poured from a pipe 1.5 m up, arcing back along the path onto the oil.
WsNode GooStream() {
  Values v;
  v["numSections"].numbers = {20};
  v["gravity"].numbers = {0.25};
  v["timeDelta"].numbers = {1};
  v["heightAboveFloor"].numbers = {150};
  v["decalSystem"].numbers = {(double)StringLwrCRC("Oil")};
  v["decalDelay"].numbers = {0.4};
  v["minimumPressure"].numbers = {6};
  v["maximumPressure"].numbers = {12};
  v["pressureCycleTime"].numbers = {4};
  v["startThicknessAtMinPressure"].numbers = {5};
  v["startThicknessAtMaxPressure"].numbers = {6};
  v["extraThicknessAtMinPressure"].numbers = {10};
  v["extraThicknessAtMaxPressure"].numbers = {20};
  v["textureTileDistance"].numbers = {200};
  v["textureScrollSpeed"].numbers = {1};
  v["parentAnimationSpeed"].numbers = {1};
  return RunningEffect("effect", "Goo", "CFxGloopStream", Named("Gloop Stream Effect", v), 250, 150, 350);
}

/// Drops falling from a box 3 m up onto the ground beside the path, laying oil where they land.
WsNode Drips() {
  Values v;
  v["texture"].numbers = {(double)StringLwrCRC("grime_puff"), 4};  // round drops
  v["size"].numbers = {8};
  v["minimumDelay"].numbers = {0.3};
  v["maximumDelay"].numbers = {1.0};
  v["gravity"].numbers = {-1000};
  v["numberOfDripsPerPoint"].numbers = {1};
  v["boxDripDensity"].numbers = {100};
  v["blendMode"].numbers = {1};
  v["decalSystem"].numbers = {(double)StringLwrCRC("Oil")};
  v["growTime"].numbers = {0.3};
  WsNode drip = RunningEffect("effect", "Drips", "CFxDrip", Named("Drip Effect", v), -150, 300, 250);
  WsNode box = SamplePlacedNode("trigger_box", "DripBox", -150, 300, 250);
  const float lo[3] = {-100, 0, -100}, hi[3] = {100, 10, 100};
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  drip.children = {box};
  return drip;
}

/// Yellow sparks born along a line beside the path.
std::vector<WsNode> SplineSparks() {
  WsNode line = SamplePlacedNode("spline", "SparkLine", 0, 0, 0);
  WriteSplineRecord(line.kindData, WsStraightSpline({{-400, 30, 0}, {-400, 30, 800}}));
  WsParticleSystemValues p;
  p.startColour[0] = 127, p.startColour[1] = 110, p.startColour[2] = 20, p.startColour[3] = 127;
  p.endColour[0] = 127, p.endColour[1] = 40, p.endColour[2] = 0, p.endColour[3] = 0;
  p.alphaBlendMode = 1;
  p.noofParticles = 20;
  p.particleLife = 1.0f;
  p.releaseTime = 0.05f;
  p.speed = 40.0f;
  p.releaseAngleVarX = p.releaseAngleVarY = 60.0f;
  p.initialSize = 6.0f;
  WorldScript s = ParticleSystemValues(p);
  s.Hex(StringLwrCRC("SparkLine")).Float(0.0f).Int(0).Int(0).Int(0);
  Vector(s, 0, 10, 0);
  WsNode sparks = RunningEffect("effect", "Sparks", "CFxSplineParticleSystem",
                                WsPrivateClassRecord("Spline Particle Effect", kSplineParticleContentsCRC, s), 0, 0, 0);
  return {line, sparks};
}

}  // namespace

WsWorld SampleGrimeWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  hall.children[2].children[1] = GrimeHero();
  hall.children.insert(hall.children.end(), {OilSpill(), Footprints(), SteamCloud(), SmokePlume(), GooStream(), Drips()});
  for (WsNode& n : SplineSparks()) hall.children.push_back(std::move(n));
  for (WsNode& n : SamplePlaygroundDeathRun()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleGrimeStartWorld() { return SampleStartWorldTowards(kSampleGrimeWorld); }

bool BuildSampleGrimeWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own = GrimeTextures();
  std::string heroSource;
  if (!SamplePlaygroundHeroSource(dataDir, &heroSource, error)) return false;
  PackageFile hero;
  if (!GrimeHeroActor(heroSource, &hero, error)) return false;
  own.push_back(hero);
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleGrimeWorld, "grime", SampleGrimeStartWorld(),
                                      SampleGrimeWorld(), std::move(own), out, error);
}

}  // namespace qftools
