// Lights and light matrices: their records, luminance and bounds, the light source's parameters with
// the fades by range and distance, the area of effect, the rooms a light reaches, copies, malformed
// records, and the trilinear samples of a light matrix built by the light-matrix writer.
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "bDisplay/lightMatrix.h"
#include "bKernel/heap.h"
#include "condition_support.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFLightsource.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "kind_support.h"
#include "load_support.h"
#include "lightMatrixWriter.h"
#include "worldScriptWriterNodes.h"

namespace {

using namespace qftools;
using namespace worldtest;

// Fills in only the type and colour; ranges, attenuation, cone and area of effect keep the
// record's defaults. In these tests type 1 is directional, 2 a point light and 3 a spot.
LightRecordDesc Light(int type, int r, int g, int b) {
  LightRecordDesc d;
  d.lightType = type;
  d.colour[0] = r, d.colour[1] = g, d.colour[2] = b;
  return d;
}

/// A light source's colour, as the engine keeps it.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb ColourOf(const _TBLightsource* l) { return {l->colour[0], l->colour[1], l->colour[2]}; }

// Parses light records into nodes and has SetLightParms write into the one shared source, which
// keeps its contents from call to call. A test that checks for "nothing written" must therefore
// first put known values into it.
class LightTest : public KindTest {
 protected:
  // Only parses: the area of effect and the affected rooms need a PostLoadFixup call afterwards,
  // which the tests that use them make themselves. The caller also deletes the light.
  CFWorldNodeLight* ParsedLight(const LightRecordDesc& d, bool binary = false, const char* name = "lamp") {
    CFWorldNodeLight* light = Add(new ("File", 0, 0x1001) CFWorldNodeLight(), name);
    WorldScript s;
    WriteLightRecord(s, d);
    ParseKind(light, s, binary);
    EXPECT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    return light;
  }
  // Each call makes a new transform that stays in targets until TearDown, so a test can pass the
  // result straight on without releasing it.
  CFTransform* At(float x, float y, float z) {
    targets.emplace_back(new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION));
    CFTransform* t = targets.back();
    t->position[0] = x, t->position[1] = y, t->position[2] = z;
    return t;
  }
  void TearDown() override {
    // Released before the base fixture takes down what it set up.
    for (CFTransform* t : targets) t->Release(EFREFTYPE_HARD);
    KindTest::TearDown();
  }
  std::vector<CFTransform*> targets;
  CFLightsource source;
};

// The stored luminance is one over the brightest channel, so (0, 200, 40) gives 1/200, and black
// gives 1 instead of a division by zero. Radius times attenuation is 1.6667 for a point light and
// 2 for a spot: 0.1 gives 16.67 and 20. The rows without attenuation come out as if it were
// 0.0001, at 16666.67 and 20000.
TEST_F(LightTest, ColourAndTypeGiveLuminanceAndBounds) {
  // A quarter turn. As a cone angle its half is 45 degrees with a tangent of 1, so the spot's box
  // is as wide to each side, 20, as the light reaches.
  const float quarter = 3.14159265f * 0.5f;
  const struct Case {
    const char* name;
    LightRecordDesc d;
    // A radius of 0 means that the row does not check the radius, as for the unknown type.
    float ooLuminance, radius, boxX, boxZ;
  } cases[] = {
      {"black", Light(2, 0, 0, 0), 1.0f, 16666.666f, 16666.666f, 16666.666f},
      {"the brightest channel counts", Light(2, 0, 200, 40), 1.0f / 200.0f, 16666.666f, 16666.666f, 16666.666f},
      {"a point light's reach", [] { LightRecordDesc d = Light(2, 255, 0, 0); d.attenuation = 0.1f; return d; }(),
       1.0f / 255.0f, 16.666666f, 16.666666f, 16.666666f},
      {"a spot without attenuation", Light(3, 10, 10, 10), 0.1f, 20000.0f, 20000.0f * tanf(0.0f), 20000.0f},
      {"a spot's cone", [&] { LightRecordDesc d = Light(3, 10, 10, 10); d.attenuation = 0.1f; d.coneAngle = quarter; return d; }(),
       0.1f, 20.0f, 20.0f * tanf(quarter * 0.5f), 20.0f},
      {"a directional light without range", Light(1, 1, 1, 1), 1.0f, FLT_MAX, 1.0f, 1.0f},
      {"a directional light with range", [] { LightRecordDesc d = Light(1, 1, 1, 1); d.maxRange = 40; return d; }(),
       1.0f, 40.0f, 1.0f, 1.0f},
      {"an unknown type reads nothing more", Light(7, 2, 4, 8), 0.125f, 0.0f, 1.0f, 1.0f},
  };
  for (bool binary : {false, true})
    for (const Case& c : cases) {
      CFWorldNodeLight* light = ParsedLight(c.d, binary);
      EXPECT_FLOAT_EQ(light->ooLuminance, c.ooLuminance) << c.name;
      if (c.radius) {
        EXPECT_FLOAT_EQ(light->boundingRadius, c.radius) << c.name;
      }
      EXPECT_FLOAT_EQ(light->bounds.max[0], c.boxX) << c.name;
      EXPECT_FLOAT_EQ(light->bounds.min[0], -c.boxX) << c.name;
      EXPECT_FLOAT_EQ(light->bounds.max[2], c.boxZ) << c.name;
      EXPECT_EQ(light->light, nullptr) << "a world without light management gives no source";
      EXPECT_EQ(light->fade, 0);
      // Deleted in each round, because the next row adds another node under the same name.
      light->Delete();
    }
}

// With a range of 5 to 15 the fade is (15 - distance) / 10, held at 1 below 5. A distance of 10
// gives 0.5 and turns (200, 100, 50) into (100, 50, 25). At exactly 15 the light is still set, but
// black; beyond that the call returns 0 and leaves the source's colour alone.
TEST_F(LightTest, ADirectionalLightFadesOverItsRange) {
  LightRecordDesc d = Light(1, 200, 100, 50);
  d.minRange = 5, d.maxRange = 15;
  CFWorldNodeLight* light = ParsedLight(d);  // facing -z
  const struct Case {
    float along;
    int result;
    Rgb colour;
  } cases[] = {
      {4, 1, {200, 100, 50}}, {10, 1, {100, 50, 25}}, {15, 1, {0, 0, 0}}, {16, 0, {7, 7, 7}},
  };
  for (const Case& c : cases) {
    // Sets a colour that no fade produces, so the row at 16 can show that the colour was not
    // written.
    baSetLightColour(&source, 7, 7, 7);
    // The target is also 3 and 2 off the axis. Only the distance along the light's direction
    // counts: the full distance for the row at 10 would be about 10.6 and give a darker colour.
    EXPECT_EQ(light->SetLightParms(&source, At(3, 2, -c.along), FLT_MAX, 256), c.result) << c.along;
    EXPECT_EQ(ColourOf(&source), c.colour) << c.along;
    EXPECT_EQ(source.type, BLIGHTTYPE_DIRECTIONAL);
  }
  EXPECT_FLOAT_EQ(light->direction[2], -1.0f);
  // Without a target, or without a range, nothing fades; half the fade halves the colour.
  EXPECT_EQ(light->SetLightParms(&source, nullptr, FLT_MAX, 128), 1);
  EXPECT_EQ(ColourOf(&source), (Rgb{100, 50, 25}));
  light->maxRange = 0;
  // A maxRange of 0 means no limit, not a range of nothing: the target is 1000 away and gets the
  // full colour.
  EXPECT_EQ(light->SetLightParms(&source, At(0, 0, -1000), FLT_MAX, 256), 1);
  EXPECT_EQ(ColourOf(&source), (Rgb{200, 100, 50}));
  EXPECT_EQ(light->SetLightParms(nullptr, nullptr, FLT_MAX, 256), 0) << "no source: nothing set";
  light->Delete();
}

TEST_F(LightTest, APointLightBeyondTheCheatDistanceIsDirectionalAndDimmed) {
  LightRecordDesc d = Light(2, 200, 100, 0);
  d.attenuation = 0.1f;
  CFWorldNodeLight* light = ParsedLight(d);
  EXPECT_EQ(light->SetLightParms(&source, At(0, 0, 10), 50.0f, 256), 1);
  EXPECT_EQ(source.type, BLIGHTTYPE_POINT) << "nearer than the cheat distance";
  EXPECT_EQ(source.point.attenuation, 0.1f);
  EXPECT_EQ(ColourOf(&source), (Rgb{200, 100, 0}));
  EXPECT_EQ(light->SetLightParms(&source, At(0, 0, 100), 50.0f, 256), 1);
  EXPECT_EQ(source.type, BLIGHTTYPE_DIRECTIONAL);
  EXPECT_NEAR(source.directional.unitDirection[2], -1.0f, 1e-6f) << "from the target towards the light";
  // The exact products would be 40 and 20. The expected 39 and 19 match a fade cut down to whole
  // 256ths: 0.2 becomes 51/256, and 200 x 51 / 256 = 39.8, 100 x 51 / 256 = 19.9, both truncated.
  EXPECT_EQ(ColourOf(&source), (Rgb{39, 19, 0})) << "2 / (d x attenuation) = 0.2 of the brightness";
  // Within 2 / attenuation of the target the directional light keeps its full brightness.
  EXPECT_EQ(light->SetLightParms(&source, At(0, 0, 18), 5.0f, 256), 1);
  EXPECT_EQ(source.type, BLIGHTTYPE_DIRECTIONAL);
  EXPECT_EQ(ColourOf(&source), (Rgb{200, 100, 0}));
  light->Delete();
}

TEST_F(LightTest, ASpotLightShinesAlongItsTransform) {
  LightRecordDesc d = Light(3, 100, 60, 20);
  d.attenuation = 0.2f, d.coneAngle = 0.5f;
  CFWorldNodeLight* light = ParsedLight(d);
  // The target is 50 to the side and the cheat distance is 1, yet the source stays a spot and is
  // not dimmed by distance. The halved colour comes from the fade of 128 alone.
  EXPECT_EQ(light->SetLightParms(&source, At(50, 0, 0), 1.0f, 128), 1) << "no cheat distance for spots";
  EXPECT_EQ(source.type, BLIGHTTYPE_SPOT);
  EXPECT_FLOAT_EQ(source.spot.unitDirection[2], -1.0f);
  EXPECT_EQ(source.spot.attenuation, 0.2f);
  EXPECT_EQ(ColourOf(&source), (Rgb{50, 30, 10}));
  light->Delete();
}

// A missing area and an area of the wrong kind behave in opposite ways: a light whose name finds
// no node shines everywhere, while one whose name finds a node that is no sphere trigger shines
// nowhere.
TEST_F(LightTest, TheAreaOfEffect) {
  CFWorldNodeTriggerSphere* sphere = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerSphere(), "zone");
  sphere->InitNode();
  sphere->radius = 5.0f;
  CFWorldNodeTriggerPlane* plane = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerPlane(), "sheet");
  plane->InitNode();
  TestNode* other = AddNode("other");
  const struct Case {
    const char* name;
    const char* area;
    int inside, outside;
  } cases[] = {
      {"no area lights everywhere", nullptr, 1, 1},
      {"a name that finds nothing lights everywhere", "nowhere", 1, 1},
      {"a sphere trigger", "zone", 1, 0},
      {"a plane trigger never", "sheet", 0, 0},
      {"a node of another kind never", "other", 0, 0},
  };
  for (const Case& c : cases) {
    LightRecordDesc d = Light(2, 1, 1, 1);
    d.areaOfEffectCRC = c.area ? bkStringLwrCRC(c.area, 0) : 0;
    CFWorldNodeLight* light = ParsedLight(d);
    // The record holds only the CRC of the area's name; the fix-up looks up the node, so the named
    // nodes must have been added by then.
    light->PostLoadFixup(world, 0);
    // The sphere lies at the origin with radius 5: the first point is about 2.2 from its centre,
    // the second 9.
    float in[4] = {1, 2, 0, 1}, out[4] = {9, 0, 0, 1};
    EXPECT_EQ(light->TestAreaOfEffect(in), c.inside) << c.name;
    EXPECT_EQ(light->TestAreaOfEffect(out), c.outside) << c.name;
    light->Delete();
  }
  (void)other;
}

// The result follows the order of the home room's portals, lists a room once even if two portals
// lead to it, and stops at four. Without a range five rooms qualify (b, d, e, f, g), so g is
// dropped; a range of 10 removes d, 50 away, and g gets the free place.
TEST_F(LightTest, TheRoomsALightReachesThroughItsPortals) {
  CFWorldNodeRoom* home = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "home");
  std::vector<CFWorldNodeRoom*> rooms;
  for (const char* n : {"b", "c", "d", "e", "f", "g"}) rooms.push_back(Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), n));
  // Links the portal into the home room by hand. homeBehind chooses the side that home is on, so
  // both sides are tried as the way out; nz gives the facing and z the distance from the light at
  // the origin.
  const auto portal = [&](const char* name, CFWorldNodeRoom* to, float nz, float z, bool homeBehind) {
    CFWorldNodePortal* p = Add(new ("File", 0, 0x1001) CFWorldNodePortal(), name);
    p->InitNode();
    p->transform->position[2] = z;
    p->normal[0] = p->normal[1] = 0, p->normal[2] = nz;
    p->boundingRadius = 1.0f;
    p->roomBehind = homeBehind ? home : to;
    p->roomInFront = homeBehind ? to : home;
    home->portal[home->noofPortals++] = p;
  };
  // Facing the light (-z): b (twice), d, e, f, g; c faces away.
  portal("pb", rooms[0], -1, -5, true);
  portal("pb2", rooms[0], -1, -6, false);
  portal("pc", rooms[1], 1, -5, true);
  portal("pd", rooms[2], -1, -50, true);
  portal("pe", rooms[3], -1, -5, true);
  portal("pf", rooms[4], -1, -5, true);
  portal("pg", rooms[5], -1, -5, true);
  const struct Case {
    const char* name;
    int type;
    // The point light's reach comes from its attenuation: 1.6667 / 0.1 = 16.7. That touches the
    // portals at 5 and 6 but not the one at 50, and c now counts because facing is not tested for
    // a point light.
    float maxRange, attenuation;
    std::vector<CFWorldNodeRoom*> expected;
  } cases[] = {
      {"directional, no range: every facing room, one entry each, four at most", 1, 0, 0,
       {rooms[0], rooms[2], rooms[3], rooms[4]}},
      {"directional with a range of 10: the far portal is out", 1, 10, 0, {rooms[0], rooms[3], rooms[4], rooms[5]}},
      {"a point light reaching 16.7: the rooms its sphere touches, either side", 2, 0, 0.1f,
       {rooms[0], rooms[1], rooms[3], rooms[4]}},
  };
  for (const Case& c : cases) {
    LightRecordDesc d = Light(c.type, 9, 9, 9);
    d.maxRange = c.maxRange, d.attenuation = c.attenuation;
    CFWorldNodeLight* light = ParsedLight(d);
    // The room has to be set before the fix-up, which starts from it to work out the affected
    // rooms.
    light->room = home;
    light->PostLoadFixup(world, 1);
    ASSERT_EQ(light->noofRooms, c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(light->affectedRooms[i], c.expected[i]) << c.name << " " << i;
    // A copy starts without rooms: it has none of the entries the count would claim.
    CFWorldNodeLight* copy = Add(new ("File", 0, 0x1001) CFWorldNodeLight(), "copy");
    copy->InitNode();
    light->fReplicateNodeData(copy);
    EXPECT_EQ(copy->noofRooms, 0) << c.name;
    EXPECT_EQ(copy->ooLuminance, light->ooLuminance);
    EXPECT_EQ(copy->lightType, light->lightType);
    // The copy has not been placed in a room, so the calculation must cope with having no room to
    // start from.
    copy->CalculateAffectedRooms();
    EXPECT_EQ(copy->noofRooms, 0) << "a copy in no room reaches none";
    copy->Delete();
    light->room = nullptr;
    light->Delete();
  }
}

// The context, the management mode and the rig are in place before the light is parsed, because
// the light gets its source during the parse. The clean-up runs the other way: first the light,
// which clears its entry in the rig, then the rig, then the context.
TEST_F(LightTest, ALightSourceFromAManagingWorldLeavesTheRigWhenDeleted) {
  CFLightingContext* context = new ("File", 0, 0x1001) CFLightingContext("CFLightingContext");
  world->SetLightingContext(context);
  world->manageLights = EFLIGHTMANAGEMENT_FULL;
  world->globalLightingRig = world->CreateLightingRig(3, 10);
  CFWorldNodeLight* light = ParsedLight(Light(2, 40, 80, 120));
  ASSERT_NE(light->light, nullptr);
  EXPECT_EQ(ColourOf(light->light), (Rgb{40, 80, 120}));
  EXPECT_FALSE(light->light->lightFlags.enabled) << "under full management the selection turns it on";
  light->SetColour(10, 20, 5);
  EXPECT_EQ(ColourOf(light->light), (Rgb{10, 20, 5}));
  // SetColour has to renew the stored luminance as well: the brightest of (10, 20, 5) is 20.
  EXPECT_FLOAT_EQ(light->ooLuminance, 1.0f / 20.0f);
  // Enters the light by hand in the second place, so that Delete has to search the rig and not
  // just look at its first entry. noofLights must be 2 for that entry to count.
  world->globalLightingRig->lights[1].lightPtr = light;
  world->globalLightingRig->noofLights = 2;
  light->Delete();
  EXPECT_EQ(world->globalLightingRig->lights[1].lightPtr, nullptr);
  bkHeapFree(world->globalLightingRig);
  // The rig was freed by the test, so the world must not be left with a pointer to it.
  world->globalLightingRig = nullptr;
  // Detached before the delete, so the world does not hold a context that is gone.
  world->SetLightingContext(nullptr);
  delete context;
}

TEST_F(LightTest, MalformedRecordsFailTheParse) {
  struct Case {
    const char* name;
    bool matrix;
    WorldScript record;
  };
  std::vector<Case> cases;
  LightRecordDesc spot = Light(3, 1, 2, 3);
  WorldScript s;
  WriteLightRecord(s, spot);
  // The last cut leaves a single token of the record, the others end nearer to its end, so running
  // out of data is tested at several depths.
  for (int cut : {1, 2, 5, s.TokenCount() - 1}) cases.push_back({"a light cut short", false, DropLastTokens(s, cut)});
  s = WorldScript();
  s.Int(0).Int(0).Int(0).Int(0).Int(0).Int(7);
  cases.push_back({"an int for the area of effect", false, s});
  s = WorldScript();
  // The tokens before the word are of the right types, so the parse gets as far as the attenuation
  // before it fails.
  s.Int(0).Int(0).Int(0).Int(0).Int(0).Hex(0).Int(1).Int(2).Int(3).Int(2).Str("far");
  cases.push_back({"a word for the attenuation", false, s});
  const float box[6] = {0, 0, 0, 1, 1, 1};
  s = WorldScript();
  WriteLightMatrixRecord(s, 1, box);
  for (int cut : {1, 6}) cases.push_back({"a light matrix cut short", true, DropLastTokens(s, cut)});
  for (int deploy : {-1, 5}) {
    s = WorldScript();
    WriteLightMatrixRecord(s, deploy, box);
    cases.push_back({"a deploy location out of range", true, s});
  }
  s = WorldScript();
  s.Str("world");
  cases.push_back({"a name for the deploy location", true, s});
  for (bool binary : {false, true})
    for (const Case& c : cases) {
      // The two node classes have no common pointer type of their own, so one arm is cast to the
      // base for the conditional to compile.
      CFWorldNode* node = c.matrix ? (CFWorldNode*)new ("File", 0, 0x1001) CFWorldNodeLightMatrix()
                                   : new ("File", 0, 0x1001) CFWorldNodeLight();
      Add(node, "bad");
      WorldScript whole;
      WriteNodeRecord(whole, NodeRecordDesc());
      // A light matrix has no advanced record; writing one would shift its own data. This is also
      // why ParseKind, which writes one for every node, is not used here. Nor is a marker word
      // added, so a cut record really ends the data.
      if (!c.matrix) WriteAdvancedRecord(whole, AdvancedRecordDesc());
      whole.Append(c.record);
      script = Form(whole, binary);
      world->fSetData(script.data(), (unsigned int)script.size());
      world->binaryFile = binary;
      world->parseStatus = EFPARSESTATUS_PARSING;
      testing::internal::CaptureStderr();
      node->ParseNode(world);
      // Ends the capture before the checks, so that their own output is not swallowed.
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      EXPECT_NE(log.find("light"), std::string::npos) << c.name << ": " << log;
      if (c.matrix) {
        EXPECT_EQ(sector->lightMatrix, nullptr) << "a refused matrix is not sampled";
      }
      // A node whose parse failed must still be whole enough to be deleted.
      node->Delete();
    }
}

// Adds a light matrix node and a separate grid for it. Matrix leaves the two unconnected: a test
// sets lightMatrix itself, and so can also check the node without a grid.
class LightMatrixTest : public LightTest {
 protected:
  /// A 3 x 3 x 3 grid over the box 0..20 whose point (x, y, z) has colour (100 x, 100 y, 100 z + 7).
  CFWorldNodeLightMatrix* Matrix(bool binary = false) {
    CFWorldNodeLightMatrix* m = Add(new ("File", 0, 0x1001) CFWorldNodeLightMatrix(), "glow");
    const float box[6] = {0, 0, 0, 20, 20, 20};
    WorldScript s;
    WriteNodeRecord(s, NodeRecordDesc());
    WriteLightMatrixRecord(s, 2, box);
    s.Word("next");
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    m->ParseNode(world);
    EXPECT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    // Three points over 20 units lie 10 apart, so each colour changes by 10 per unit. Red goes
    // into bits 16 to 23, green into 8 to 15 and blue into 0 to 7; the largest value, 207, still
    // fits its byte. The extra 7 keeps blue from being equal to another channel at equal
    // coordinates.
    const std::vector<uint8_t> image = BuildDenseLightMatrix(3, 3, 3, false, [](int x, int y, int z) {
      return (uint32_t)(100 * x) << 16 | (uint32_t)(100 * y) << 8 | (uint32_t)(100 * z + 7);
    });
    // The grid is made from this heap copy of the image, and the copy is what gets freed, so block
    // must live as long as grid is in use.
    block = bkHeapCalloc((unsigned int)image.size(), 0, "File", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    grid = bFixupLightMatrixImage(block, (int)image.size());
    EXPECT_NE(grid, nullptr);
    return m;
  }
  void TearDown() override {
    bkHeapFree(block);
    LightTest::TearDown();
  }
  void* block = nullptr;
  _TBLightMatrix* grid = nullptr;
};

TEST_F(LightMatrixTest, SamplesAreTrilinearInsideTheBoxAndFromTheNearestFaceOutside) {
  for (bool binary : {false, true}) {
    CFWorldNodeLightMatrix* m = Matrix(binary);
    EXPECT_EQ(m->lightMatrixDeployLocation, EFDEPLOYLOCATION_SECTOR);
    EXPECT_EQ(m->nameCRC, m->crc) << "the client is named like the node";
    EXPECT_EQ(sector->lightMatrix, m) << "outside rooms it is its sector's";
    int r = 0, g = 0, b = 0;
    float at[4] = {10, 10, 10, 1};
    // Without a grid the call returns 0 but still writes a middle grey to the colour.
    EXPECT_EQ(m->GetLightValue(at, r, g, b), 0) << "no grid yet";
    EXPECT_EQ(r, 127);
    EXPECT_EQ(b, 127);
    m->lightMatrix = grid;
    const struct Case {
      const char* name;
      float p[3];
      int result;
      int rgb[3];
    } cases[] = {
        {"a grid point", {10, 0, 20}, 1, {100, 0, 207}},
        {"the upper faces: fraction 0, nothing read beyond", {20, 20, 20}, 1, {200, 200, 207}},
        {"between points", {5, 15, 5}, 1, {50, 150, 57}},
        {"outside: the nearest face, and 0", {35, 5, -4}, 0, {200, 50, 7}},
    };
    // At (5, 15, 5) every axis lies halfway between two points: red is between 0 and 100, green
    // between 100 and 200, blue between 7 and 107. The point (35, 5, -4) is first brought to (20,
    // 5, 0); this form writes that colour even though it returns 0.
    for (const Case& c : cases) {
      float p[4] = {c.p[0], c.p[1], c.p[2], 1};
      EXPECT_EQ(m->GetLightValue(p, r, g, b), c.result) << c.name;
      EXPECT_EQ(r, c.rgb[0]) << c.name;
      EXPECT_EQ(g, c.rgb[1]) << c.name;
      EXPECT_EQ(b, c.rgb[2]) << c.name;
    }
    // The box lies in the node's space; a colour is written only for a sample inside.
    m->transform->position[0] = 100.0f;
    // With the node moved by 100 in x this is (10, 0, 20) in the node's own space, the grid point
    // of the first row. Alpha is not part of the sample and keeps its 99.
    float moved[4] = {110, 0, 20, 1};
    TFColour colour = {1, 2, 3, 99};
    EXPECT_EQ(m->GetLightValue(moved, &colour), 1);
    EXPECT_EQ(colour.r, 100);
    EXPECT_EQ(colour.b, 207);
    EXPECT_EQ(colour.a, 99);
    // The same numbers as that grid point, but now read in world space: 10 - 100 = -90 lies
    // outside the box. Unlike the form with three ints, this one then writes nothing.
    float away[4] = {10, 0, 20, 1};
    EXPECT_EQ(m->GetLightValue(away, &colour), 0);
    EXPECT_EQ(colour.r, 100) << "left as it was";
    // The grid belongs to the test, so it is taken off the node before the node is deleted.
    m->lightMatrix = nullptr;
    m->Delete();
    EXPECT_EQ(sector->lightMatrix, nullptr) << "a deleted matrix is no longer sampled";
    bkHeapFree(block);
    // The next round makes a new block, and after the last round TearDown would otherwise free
    // this one a second time.
    block = nullptr;
  }
}

}  // namespace

namespace {

using namespace qftools;
using namespace worldtest;

/// The small world with a lit prop in the hall, a point and a spot light, and a light matrix of the
/// world sector.
WsWorld LitWorld() {
  WsWorld w = SmallWorld();
  // This reference points into the sector's node list, so it is good only until that list grows.
  WsNode& hall = w.sectors[0].nodes[0];
  WsNode crate;
  crate.keyword = "prop";
  crate.name = "Crate";
  PropRecordDesc prop;
  prop.lods = {{"crate.lmp", 0.0f}};
  prop.lightmapSplit = 1;
  prop.isDynamicLit = 1;
  prop.castStencilShadow = 1;
  prop.collision = "<merged>";
  WritePropRecord(crate.kindData, prop);
  WsNode lamp;
  lamp.keyword = "dynamic_light";
  lamp.name = "Lamp";
  LightRecordDesc point = Light(2, 0, 200, 40);
  point.attenuation = 0.1f;
  WriteLightRecord(lamp.kindData, point);
  WsNode beam = lamp;
  beam.name = "Beam";
  // The copy brought the point light's record along. Without this the spot's record would be
  // written after it, and the parser would read the point light's.
  beam.kindData = WorldScript();
  LightRecordDesc spot = Light(3, 50, 50, 50);
  // Names the crate by the CRC of its lower-case name, which becomes a node pointer only at
  // fix-up.
  spot.areaOfEffectCRC = bkStringLwrCRC("Crate", 0);
  WriteLightRecord(beam.kindData, spot);
  hall.children.push_back(crate);
  hall.children.push_back(lamp);
  hall.children.push_back(beam);
  WsNode glow;
  glow.keyword = "light_matrix";
  glow.name = "Glow";
  const float box[6] = {-10, -10, -10, 10, 10, 10};
  WriteLightMatrixRecord(glow.kindData, 1, box);
  // Added last: growing the list may move the hall, so hall must not be used after this.
  w.sectors[0].nodes.push_back(glow);
  return w;
}

TEST_F(LoadTest, AWorldOfPropsLightsAndALightMatrixLoadsInBothForms) {
  for (bool binary : {false, true}) {
    NewWorld(LitWorld(), binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS) << (binary ? "binary" : "text");
    // Looks names up in lower case, though the world spells them with capitals; the CRC ignores
    // case.
    const auto find = [&](const char* name) -> CFWorldNode* { return world->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1); };
    CFWorldNodeProp* crate = dynamic_cast<CFWorldNodeProp*>(find("crate"));
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->actorResource, nullptr);
    ASSERT_NE(crate->lmActorResource, nullptr);
    EXPECT_EQ(crate->shadowResource, crate->actorResource) << "registered with the world";
    EXPECT_TRUE(crate->propFlags.mergedCollision);
    CFWorldNodeLight* lamp = dynamic_cast<CFWorldNodeLight*>(find("lamp"));
    CFWorldNodeLight* beam = dynamic_cast<CFWorldNodeLight*>(find("beam"));
    // A null here means that the node was not found or was built as another class, since
    // dynamic_cast gives null for both.
    ASSERT_TRUE(lamp && beam);
    EXPECT_FLOAT_EQ(lamp->ooLuminance, 1.0f / 200.0f);
    EXPECT_FLOAT_EQ(lamp->boundingRadius, 16.666666f);
    EXPECT_FLOAT_EQ(beam->boundingRadius, 20000.0f);
    EXPECT_EQ(beam->areaOfEffect, (CFWorldNode*)crate) << "found at fix-up";
    CFWorldNodeLightMatrix* glow = dynamic_cast<CFWorldNodeLightMatrix*>(find("glow"));
    ASSERT_NE(glow, nullptr);
    // The deploy value 1 in the record puts the matrix on the world sector.
    EXPECT_EQ(world->worldSector->lightMatrix, glow);
    EXPECT_EQ(glow->lightMatrixDeployLocation, EFDEPLOYLOCATION_WORLD);
  }
}

}  // namespace
