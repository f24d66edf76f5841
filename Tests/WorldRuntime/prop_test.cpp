// Props: their record (levels of detail and the lightmap split, collision, the plain prop's last
// item), malformed records, bounds taken from the actor once it is there, the stencil shadow drawn
// once per light, the preparation list on update and on delete, and copies.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "bDisplay/renderState.h"
#include "bKernel/heap.h"
#include "condition_support.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResource.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "kind_support.h"
#include "worldScriptWriterNodes.h"

namespace {

using namespace qftools;
using namespace worldtest;

/// An actor whose instance is a plain record the test fills in, counting its draws and updates.
class CountingActor : public CFActorResource {
 public:
  CountingActor() : CFActorResource(0, "counted", 0, 0) {}
  // The instance is a member of this object, so the pointer is cleared before the base destructor
  // runs and the base finds no instance to deal with.
  ~CountingActor() override { actorInstance = nullptr; }
  /// The actor "loads": an instance with the box.
  void Arrive(const float* min, const float* max) {
    // Everything but the box is zeroed first, so calling this on an actor that is already there
    // starts from a fresh record.
    memset(&instance, 0, sizeof instance);
    for (int a = 0; a < 3; ++a) instance.boundsMin[a] = min[a], instance.boundsMax[a] = max[a];
    actorInstance = &instance;
    // Only the solid pass is switched on here. A test that wants alpha draws sets doAlphaPass
    // itself.
    actorFlags.doSolidPass = 1;
  }
  int Update(float) override {
    ++updates;
    // The result tells the prop whether the actor is to be prepared: with 1 the prop queues it,
    // with 0 the prop leaves it out.
    return updateResult;
  }
  void fRenderSolid() override { ++solidDraws; }
  void fRenderAlpha() override { ++alphaDraws; }
  _TBActorInstance instance;
  int updates = 0, updateResult = 1, solidDraws = 0, alphaDraws = 0;
};

/// A prop that makes counting actors.
class CountingProp : public CFWorldNodeProp {
 public:
  // The prop makes its actors through this override whatever name is asked for. The casts to
  // CountingActor in the tests hold only because of it, so they must not be used on a plain
  // CFWorldNodeProp.
  CFActorResource* CreateActorResource(unsigned int, char*) override { return new ("File", 0, 0x1001) CountingActor(); }
  CountingActor* Actor() { return static_cast<CountingActor*>(actorResource); }
};

// The smallest record that gives a prop an actor: one named level at distance 0. The tests change
// single fields of it.
PropRecordDesc OneMesh(const std::string& mesh = "crate") {
  PropRecordDesc d;
  d.lods = {{mesh, 0.0f}};
  return d;
}

class PropTest : public KindTest {
 protected:
  // Adds the prop to the world, writes the record in the asked form and parses it. Pass a prop to
  // get counting actors or another node type; otherwise a plain one is made. The caller deletes
  // the result.
  CFWorldNodeProp* ParsedProp(const PropRecordDesc& d, bool binary, CFWorldNodeProp* prop = nullptr) {
    if (!prop) prop = new ("File", 0, 0x1001) CFWorldNodeProp();
    Add(prop, binary ? "prop1" : "prop0");
    WorldScript s;
    WritePropRecord(s, d);
    ParseKind(prop, s, binary);
    // EXPECT rather than ASSERT, because a fatal check can only be used in a function that returns
    // void.
    EXPECT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    return prop;
  }
  // The limit and the allocation must come from the same size, because the prop stops queueing
  // when the count reaches maxVisibleNodes.
  void GivePrepList(int size) {
    world->maxVisibleNodes = size;
    world->prepList = (CFActorResource**)bkHeapCalloc((unsigned int)size * sizeof(CFActorResource*), 0, "File", 0, 0x2001);
    world->prepListCount = 0;
  }
};

TEST_F(PropTest, LevelsOfDetailAndTheLightmapSplit) {
  // The levels are what the record holds; meshes and lightmaps are the names each actor must end
  // up with, and an empty list means that actor must not exist. With the split on, a.lmp.lmp gives
  // the mesh actor a.lmp while the lightmap actor keeps the full name. The name wall has no tag,
  // so it gives no lightmap actor.
  const struct Case {
    const char* name;
    int split;
    std::vector<WsPropLod> lods;
    std::vector<std::string> meshes, lightmaps;
  } cases[] = {
      {"split: two actors with the same distances", 1, {{"wall.lmp", 10}, {"wall_lo.lmp", 40}},
       {"wall", "wall_lo"}, {"wall.lmp", "wall_lo.lmp"}},
      {"no split: one actor with the full names", 0, {{"wall.lmp", 10}, {"wall_lo.lmp", 40}},
       {"wall.lmp", "wall_lo.lmp"}, {}},
      {"split without the tag: one actor", 1, {{"wall", 10}}, {"wall"}, {}},
      {"only the first tag is cut", 1, {{"a.lmp.lmp", 10}}, {"a.lmp"}, {"a.lmp.lmp"}},
      {"<nomesh> levels are skipped", 0, {{"<nomesh>", 5}, {"rock", 20}}, {"rock"}, {}},
      {"no named level: no actor", 0, {{"<nomesh>", 5}}, {}, {}},
  };
  for (bool binary : {false, true})
    for (const Case& c : cases) {
      PropRecordDesc d;
      d.lightmapSplit = c.split;
      d.lods = c.lods;
      CFWorldNodeProp* prop = ParsedProp(d, binary);
      // A fatal check inside this lambda leaves only the lambda, so the rest of the case still
      // runs after a failure.
      const auto expect = [&](CFActorResource* actor, const std::vector<std::string>& names, const char* which) {
        if (names.empty()) {
          EXPECT_EQ(actor, nullptr) << c.name << " " << which;
          return;
        }
        ASSERT_NE(actor, nullptr) << c.name << " " << which;
        // Skipped levels leave no gap: <nomesh> followed by rock gives a count of 1, with rock at
        // index 0.
        ASSERT_EQ(actor->noofDetailLevels, (char)names.size()) << c.name << " " << which;
        EXPECT_EQ(actor->ownerNode, prop);
        // The pointers are compared: the actor uses the prop's own transform, so moving the prop
        // moves the actor with it.
        EXPECT_EQ(actor->transform, prop->transform);
        for (size_t i = 0; i < names.size(); ++i)
          EXPECT_EQ(actor->actorCRCs[i], bkStringLwrCRC(names[i].c_str(), 0)) << c.name << " " << which << " " << i;
      };
      expect(prop->actorResource, c.meshes, "mesh");
      expect(prop->lmActorResource, c.lightmaps, "lightmap");
      // Mesh and lightmap must change level at the same distance, or a wall would be drawn with
      // the lightmap of another level. The level counts were already matched against the names
      // above.
      if (prop->actorResource && prop->lmActorResource) {
        for (int i = 0; i < prop->actorResource->noofDetailLevels; ++i)
          EXPECT_EQ(prop->actorResource->squaredDistances[i], prop->lmActorResource->squaredDistances[i]) << c.name;
      }
      // The flag asks for the bounds to be taken from the actor later, so a prop without an actor
      // must not have it set.
      EXPECT_EQ(prop->propFlags.actorChanged, prop->actorResource != nullptr) << c.name;
      prop->Delete();
    }
}

TEST_F(PropTest, CollisionShadowLightingAndTheLastItem) {
  for (bool binary : {false, true}) {
    PropRecordDesc d = OneMesh();
    // This name is a marker and no resource: it sets the flag and leaves collisionResource null.
    d.collision = "<merged>";
    CFWorldNodeProp* merged = ParsedProp(d, binary);
    EXPECT_TRUE(merged->propFlags.mergedCollision);
    EXPECT_EQ(merged->collisionResource, nullptr);
    merged->Delete();

    // The same description now names a real mesh, and the merged flag must be off for the prop
    // made from it.
    d.collision = "crate_coll";
    d.castStencilShadow = 1;
    d.shadow = "Crate_Shadow";
    d.overrideWorldLighting = 1;
    d.maxLights = 2;
    // The record says first whether there is a distance. The prop keeps its square, so 30 becomes
    // 900 below.
    d.hasMaxDistance = 1;
    d.maxDistance = 30.0f;
    // Names are written here in mixed case and looked up below in lower case, because the CRC is
    // taken of the lower-case form.
    d.animation = "Crate_Anims";
    CFWorldNodeProp* prop = ParsedProp(d, binary);
    // Fatal, because the next lines read through the pointer.
    ASSERT_NE(prop->collisionResource, nullptr);
    EXPECT_EQ(prop->collisionResource->clientType, EFRESCLIENT_COLLISIONMESH);
    EXPECT_EQ(prop->collisionResource->nameCRC, bkStringLwrCRC("crate_coll", 0));
    EXPECT_FALSE(prop->propFlags.mergedCollision);
    EXPECT_TRUE(prop->pollFlags.renderExtra) << "a shadow caster draws in the extra pass";
    EXPECT_EQ(prop->shadowResourceCRC, bkStringLwrCRC("crate_shadow", 0));
    EXPECT_EQ(prop->animResourceCRC, bkStringLwrCRC("crate_anims", 0));
    EXPECT_EQ(prop->sqrMaxRenderDistance, 900.0f);
    ASSERT_NE(prop->lightingRig, nullptr);
    EXPECT_EQ(prop->lightingRig->maxLights, 2);
    prop->Delete();

    // A node of another type reads the record without the plain prop's last integer.
    PropRecordDesc sim = OneMesh();
    // Two things must agree here: the writer leaves the integer out, and the node type given to
    // the constructor keeps the parser from asking for it.
    sim.plainProp = false;
    CFWorldNodeProp* other = ParsedProp(sim, binary, new ("File", 0, 0x1001) CFWorldNodeProp(EFWORLDNODETYPE_SIMULATIONOBJECT));
    EXPECT_NE(other->actorResource, nullptr);
    other->Delete();
  }
}

TEST_F(PropTest, MalformedRecordsFailTheParse) {
  struct Case {
    const char* name;
    WorldScript record;
  };
  std::vector<Case> cases;
  PropRecordDesc d = OneMesh();
  // lodCount is written in place of the real number of levels, so the count and the data can
  // disagree.
  d.lodCount = -1;
  WorldScript s;
  WritePropRecord(s, d);
  cases.push_back({"a negative level count", s});
  d = OneMesh();
  d.lodCount = 6;
  // All six levels are really written, so the count itself is what must be refused and not missing
  // data.
  d.lods.assign(6, {"crate", 0.0f});
  // The writer appends to the script it is given, so each record starts from an empty one.
  s = WorldScript();
  WritePropRecord(s, d);
  cases.push_back({"more levels than an actor holds", s});
  d = OneMesh();
  // Only one level follows the count of 3, so the parser meets the record's later fields where it
  // expects two more levels.
  d.lodCount = 3;
  s = WorldScript();
  WritePropRecord(s, d);
  cases.push_back({"fewer levels than counted", s});
  s = WorldScript();
  WritePropRecord(s, OneMesh());
  const int whole = s.TokenCount();
  // The number is how many tokens are taken off the end: 1 loses just the last item, whole - 6
  // leaves six tokens and whole - 1 leaves a single one.
  for (int cut : {1, 5, whole - 6, whole - 1}) cases.push_back({"cut short", DropLastTokens(s, cut)});
  s = WorldScript();
  // Built token by token, because the fields of a description can only hold values of the right
  // type.
  s.Int(0).Int(0).Int(0).Int(0).Int(1).Int(1).Float(3.0f);  // a number where the mesh name belongs
  cases.push_back({"a float for a name", s});
  s = WorldScript();
  s.Int(0).Float(1.0f);
  cases.push_back({"a float for an int", s});
  s = WorldScript();
  s.Int(0).Int(0).Int(0).Int(0).Int(0).Int(1).Str("<nomesh>").Int(1).Int(5);
  cases.push_back({"an int for a hex word", s});
  for (bool binary : {false, true})
    for (const Case& c : cases) {
      CFWorldNodeProp* prop = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), "bad");
      // Well-formed node and advanced records go in front, so the failure must come from the
      // prop's own part.
      WorldScript whole;
      WriteNodeRecord(whole, NodeRecordDesc());
      WriteAdvancedRecord(whole, AdvancedRecordDesc());
      whole.Append(c.record);
      // The script is not a local of this loop, so the bytes handed to fSetData are still there
      // while ParseNode reads them.
      script = Form(whole, binary);
      world->fSetData(script.data(), (unsigned int)script.size());
      world->binaryFile = binary;
      // The case before left the status at failed. Without this reset a record that was wrongly
      // accepted would still pass the check below.
      world->parseStatus = EFPARSESTATUS_PARSING;
      // The message goes to stderr. It is captured so that the test can check that it names the
      // prop, which tells whoever reads the log where to look.
      testing::internal::CaptureStderr();
      prop->ParseNode(world);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      EXPECT_NE(log.find("prop"), std::string::npos) << c.name << ": " << log;
      prop->Delete();
    }
}

TEST_F(PropTest, BoundsComeFromTheActorOnceItHasLoaded) {
  const float nearMin[3] = {-2, -1, -3}, nearMax[3] = {1, 4, 2};
  const float farMin[3] = {600, 0, 0}, farMax[3] = {700, 10, 10};
  // centre is the expected useBoundingBoxCentre. The far box has its middle at (650, 5, 5), well
  // beyond the distance of 50, and only together with that distance is the flag expected.
  const struct Case {
    const char* name;
    const float *min, *max;
    float maxDistance;
    bool centre;
  } cases[] = {
      {"a far box with a render distance", farMin, farMax, 50.0f, true},
      {"the same box without one", farMin, farMax, 0.0f, false},
      {"a near box", nearMin, nearMax, 50.0f, false},
  };
  for (const Case& c : cases) {
    CountingProp* prop = new ("File", 0, 0x1001) CountingProp();
    ParsedProp(OneMesh(), false, prop);
    // Set after the parse, which would otherwise decide it. The field holds the square, and 0
    // stands for no limit.
    prop->sqrMaxRenderDistance = c.maxDistance * c.maxDistance;
    // Only y is stretched, yet the radius expected below is doubled as a whole: a sphere has to
    // reach as far as the most stretched axis.
    prop->transform->scale[1] = 2.0f;
    CountingActor* actor = prop->Actor();
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(prop->propFlags.actorChanged);
    // Not loaded yet: no bounds, nothing drawn, and the flag stays for the next frame's test.
    EXPECT_EQ(prop->CalculateBounds(), 0);
    prop->TestVisibility(nullptr, nullptr);
    EXPECT_TRUE(prop->propFlags.actorChanged) << c.name;
    prop->Render_Midground(nullptr);
    EXPECT_EQ(actor->solidDraws, 0);
    actor->Arrive(c.min, c.max);
    // Starts as the opposite of what is expected, so the test passes only if the prop really
    // writes the flag, both when it sets it and when it clears it.
    prop->nodeFlags.useBoundingBoxCentre = !c.centre;
    prop->TestVisibility(nullptr, nullptr);
    // The flag goes down once the bounds are taken, so they are not worked out again until the
    // actor changes.
    EXPECT_FALSE(prop->propFlags.actorChanged) << c.name;
    EXPECT_EQ(prop->bounds.min[0], c.min[0]);
    EXPECT_EQ(prop->bounds.max[2], c.max[2]);
    float e[3];
    // The radius is measured from the node's origin and not from the middle of the box, so each
    // axis takes the side that reaches further. The near box gives 2, 4 and 3, a length of
    // sqrt(29), about 5.39, and about 10.77 after the scale of 2.
    for (int a = 0; a < 3; ++a) e[a] = fmaxf(fabsf(c.min[a]), fabsf(c.max[a]));
    EXPECT_FLOAT_EQ(prop->boundingRadius, sqrtf(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) * 2.0f) << c.name;
    EXPECT_EQ((bool)prop->nodeFlags.useBoundingBoxCentre, c.centre) << c.name;
    prop->Render_Midground(nullptr);
    // One draw in total: the call before the actor arrived added none.
    EXPECT_EQ(actor->solidDraws, 1) << c.name;
    prop->Delete();
  }
}

TEST_F(PropTest, AStencilShadowWithoutANameIsTheOwnActorDrawnOncePerLight) {
  PropRecordDesc d = OneMesh();
  d.castStencilShadow = 1;
  CountingProp* prop = new ("File", 0, 0x1001) CountingProp();
  ParsedProp(d, false, prop);
  // The shadow is settled here and not in the parse. With no shadow name in the record, it becomes
  // the prop's own actor.
  prop->RegisterResourceClients(world, 0, 0);
  ASSERT_EQ(prop->shadowResource, prop->actorResource);
  EXPECT_EQ(prop->actorResource->refCount, 2) << "the shadow holds its own reference";
  const float min[3] = {-1, -1, -1}, max[3] = {1, 1, 1};
  prop->Actor()->Arrive(min, max);
  // Room for four lights, so the three used below fit. The loop sets the light count directly and
  // adds no real lights.
  world->globalLightingRig = world->CreateLightingRig(4, 10);
  for (int lights : {0, 1, 3}) {
    world->globalLightingRig->noofLights = (unsigned char)lights;
    // Reset in each pass, so the count belongs to this number of lights alone. With no lights
    // there is no shadow to draw.
    prop->Actor()->solidDraws = 0;
    prop->Render_Extra(nullptr);
    EXPECT_EQ(prop->Actor()->solidDraws, lights);
  }
  prop->Actor()->actorFlags.hidden = 1;
  prop->Render_Extra(nullptr);
  // The count still holds the 3 of the last pass, so an unchanged 3 means that this call drew
  // nothing.
  EXPECT_EQ(prop->Actor()->solidDraws, 3) << "a hidden shadow is not drawn";
  prop->UnregisterResourceClients();
  prop->Delete();
}

TEST_F(PropTest, UpdateQueuesTheActorsAndDeleteTakesThemAllOff) {
  GivePrepList(8);
  PropRecordDesc d = OneMesh();
  d.castStencilShadow = 1;
  // With a name of its own the shadow gets a separate actor, which has to be queued and taken off
  // as well.
  d.shadow = "crate_shadow";
  CountingProp* prop = new ("File", 0, 0x1001) CountingProp();
  ParsedProp(d, false, prop);
  prop->RegisterResourceClients(world, 0, 0);
  ASSERT_NE(prop->shadowResource, nullptr);
  ASSERT_NE(prop->shadowResource, prop->actorResource) << "a shadow actor of its own";
  EXPECT_EQ(prop->shadowResource->nameCRC, bkStringLwrCRC("crate_shadow", 0));
  EXPECT_EQ(prop->shadowResource->ownerNode, prop);
  CountingProp* other = new ("File", 0, 0x1001) CountingProp();
  ParsedProp(OneMesh(), true, other);
  // The other prop goes first, so its entry stands before the two that are removed later and must
  // survive with its place.
  other->Update();
  prop->Update();
  // With a result of 0 the second update must add nothing, so the list stays at three entries.
  other->Actor()->updateResult = 0;
  other->Update();  // not prepared this time
  ASSERT_EQ(world->prepListCount, 3) << "the other's actor, then this actor and its shadow";
  EXPECT_EQ(world->prepList[0], other->actorResource);
  EXPECT_EQ(world->prepList[1], prop->actorResource);
  EXPECT_EQ(world->prepList[2], prop->shadowResource);
  // Deleted in the middle of the frame: nothing of the prop stays for the world to prepare.
  prop->Delete();
  // The count drops along with the entries, so the world does not walk over pointers to deleted
  // actors.
  ASSERT_EQ(world->prepListCount, 1);
  EXPECT_EQ(world->prepList[0], other->actorResource);
  // A full list takes no more.
  world->prepListCount = 8;
  other->Actor()->updateResult = 1;
  other->Update();
  EXPECT_EQ(world->prepListCount, 8);
  other->Delete();
}

TEST_F(PropTest, AnAnimationSetArrivingMarksThePropsActorChanged) {
  CFWorldNodeProp* prop = ParsedProp(OneMesh(), false);
  // The parse has already set the flag, so it is cleared to make the effect of the call visible.
  prop->propFlags.actorChanged = 0;
  fSetPropActorChanged(prop);
  EXPECT_TRUE(prop->propFlags.actorChanged);
  // This node has the prop's type but is not a CFWorldNodeProp, so going by the type alone and
  // writing propFlags would write outside the object.
  TestNode* plain = AddNode("plain", nullptr, EFWORLDNODETYPE_PROP);
  fSetPropActorChanged(plain);  // a node of the prop's type that is no prop is left alone
  fSetPropActorChanged(nullptr);
  prop->Delete();
}

TEST_F(PropTest, ACopyHasItsOwnActorsAndRig) {
  PropRecordDesc d = OneMesh("wall.lmp");
  d.lightmapSplit = 1;
  d.collision = "wall_coll";
  d.overrideWorldLighting = 1;
  d.castStencilShadow = 1;
  CFWorldNodeProp* prop = ParsedProp(d, false);
  prop->RegisterResourceClients(world, 0, 0);
  CFWorldNodeProp* copy = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), "copy");
  // The copy is initialised first, because its actors take the copy's own transform when the data
  // is replicated.
  copy->InitNode();
  prop->fReplicateNodeData(copy);
  ASSERT_NE(copy->actorResource, nullptr);
  EXPECT_NE(copy->actorResource, prop->actorResource);
  EXPECT_EQ(copy->actorResource->ownerNode, copy);
  EXPECT_EQ(copy->actorResource->transform, copy->transform);
  // The source was parsed from wall.lmp, so the copy must take over the name with the tag already
  // cut.
  EXPECT_EQ(copy->actorResource->actorCRCs[0], bkStringLwrCRC("wall", 0));
  ASSERT_NE(copy->lmActorResource, nullptr);
  EXPECT_EQ(copy->lmActorResource->ownerNode, copy);
  ASSERT_NE(copy->collisionResource, nullptr);
  EXPECT_NE(copy->collisionResource, prop->collisionResource);
  // The source's shadow is its own actor. Copying that pointer would tie the copy to an actor that
  // goes away with the source.
  EXPECT_EQ(copy->shadowResource, copy->actorResource) << "the copy shadows with its own actor";
  EXPECT_TRUE(copy->propFlags.actorChanged);
  ASSERT_NE(copy->lightingRig, nullptr);
  EXPECT_NE(copy->lightingRig, prop->lightingRig);
  prop->UnregisterResourceClients();
  // The source goes first. Anything the two still shared would be gone when the copy is deleted
  // after it.
  prop->Delete();
  copy->Delete();
}

TEST_F(PropTest, TheLightmapDrawsInASecondSolidPassAndTheAlphaPassInTheForeground) {
  PropRecordDesc d = OneMesh("wall.lmp");
  d.lightmapSplit = 1;
  CountingProp* prop = new ("File", 0, 0x1001) CountingProp();
  ParsedProp(d, false, prop);
  CountingActor* mesh = prop->Actor();
  // The lightmap actor also comes from CreateActorResource, so it counts its draws too.
  CountingActor* lightmap = static_cast<CountingActor*>(prop->lmActorResource);
  ASSERT_TRUE(mesh && lightmap);
  const float min[3] = {-1, -1, -1}, max[3] = {1, 1, 1};
  mesh->Arrive(min, max);
  lightmap->Arrive(min, max);
  // The three flags are set on the actors before drawing, and the three numbers are the draws
  // expected from one midground and one foreground pass.
  const struct Case {
    const char* name;
    bool lightmapHidden, alphaPass, meshHidden;
    int meshSolid, lightmapSolid, alpha;
  } cases[] = {
      {"both solid passes, no alpha pass", false, false, false, 1, 1, 0},
      {"a hidden lightmap is not drawn", true, true, false, 1, 0, 1},
      {"a hidden mesh draws in neither pass", false, true, true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because the second midground call below adds draws that belong to no
    // expectation.
    mesh->solidDraws = lightmap->solidDraws = mesh->alphaDraws = 0;
    lightmap->actorFlags.hidden = c.lightmapHidden;
    mesh->actorFlags.hidden = c.meshHidden;
    mesh->actorFlags.doAlphaPass = c.alphaPass;
    prop->Render_Midground(nullptr);
    prop->Render_Foreground(nullptr);
    EXPECT_EQ(mesh->solidDraws, c.meshSolid) << c.name;
    EXPECT_EQ(lightmap->solidDraws, c.lightmapSolid) << c.name;
    EXPECT_EQ(mesh->alphaDraws, c.alpha) << c.name;
    // The lightmap pass gives back the states it pushed and locked.
    prop->Render_Midground(nullptr);
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr), 1u) << c.name;
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr), 0u) << c.name;
    // A state that is still locked refuses the change. Reading the value back is therefore not
    // enough to show that the lock was given back as well.
    EXPECT_NE(bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED) << c.name;
    EXPECT_NE(bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED) << c.name;
  }
  // A node with a box of its own keeps it, whatever its actor says.
  prop->nodeFlags.customBoundingBox = 1;
  // The flag is raised as if an actor had just arrived. The actor's box ends at 1, so taking its
  // bounds would replace the 9 set below, and the flag stays up because the refresh is skipped.
  prop->propFlags.actorChanged = 1;
  prop->bounds.max[0] = 9.0f;
  prop->TestVisibility(nullptr, nullptr);
  EXPECT_EQ(prop->bounds.max[0], 9.0f);
  EXPECT_TRUE(prop->propFlags.actorChanged);
  prop->Delete();
}

TEST_F(PropTest, ADynamicallyLitPropTakesTheWorldsRigOrGathersItsOwn) {
  world->manageLights = EFLIGHTMANAGEMENT_FULL;
  const float min[3] = {-1, -1, -1}, max[3] = {1, 1, 1};
  // worldRig expects the draw to turn on world lighting, and gathered expects the prop's own rig
  // to be set up around the prop. The last case has a rig but must use neither.
  const struct Case {
    const char* name;
    int dynamic, own;
    bool worldRig, gathered;
  } cases[] = {
      {"world lighting", 1, 0, true, false},
      {"its own rig", 1, 1, false, true},
      {"not dynamically lit", 0, 1, false, false},
  };
  for (const Case& c : cases) {
    PropRecordDesc d = OneMesh();
    d.isDynamicLit = c.dynamic;
    d.overrideWorldLighting = c.own;
    CountingProp* prop = new ("File", 0, 0x1001) CountingProp();
    ParsedProp(d, false, prop);
    prop->Actor()->Arrive(min, max);
    // Cleared for each case, because the flag belongs to the world and would carry over from the
    // prop before.
    world->worldFlags.usingWorldLighting = 0;
    prop->Render_Midground(nullptr);
    EXPECT_EQ((bool)world->worldFlags.usingWorldLighting, c.worldRig) << c.name;
    if (prop->lightingRig) {
      // A gathered rig points at the prop's transform, which shows that the draw has used it. In
      // the first case there is no rig and this check is skipped.
      EXPECT_EQ(prop->lightingRig->transform == prop->transform, c.gathered) << c.name;
    }
    EXPECT_EQ(prop->Actor()->solidDraws, 1) << c.name;
    prop->Delete();
  }
  // Set back, because the fixture's world is still there after the test body.
  world->manageLights = EFLIGHTMANAGEMENT_NONE;
}

}  // namespace
