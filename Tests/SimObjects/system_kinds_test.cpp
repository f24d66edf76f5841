// The system kinds of a system object beside the plain one: buoyancy systems, one fluid volume per
// shape class, standing at their node and lifting what is in them; the rag doll's torso made one
// capsule; which of a system's collision groups meets the world outside it; and the collision nodes
// and systems inside a system object hanging under the system's collision node.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "bCollision/buoyancy.h"
#include "bCollision/collMesh.h"
#include "collMeshWriter.h"
#include "system_support.h"
#include "worldScriptWriterSimObjects.h"

namespace {

using namespace simtest;

// Builds buoyancy objects through SystemObject, with the fluid's entity class in place of the
// plain one. Load turns the class into a system, which Of() reads as a _TBBuoyancy, and Unload
// takes it away.
class FluidObjectTest : public SystemObjectTest {
 protected:
  void TearDown() override {
    // The base class goes first because the objects it tears down may still use the mesh in this
    // block. The pointer stays null in tests that make no mesh.
    SystemObjectTest::TearDown();
    if (meshBlock_) bkHeapFree(meshBlock_);
  }
  /// A fluid object of the class at (x, y, 0).
  CFWorldNodeSimulationObject* Fluid(const char* name, CECSimSystemBuoyancy* ec, float x = 0, float y = 0) {
    // SystemObject takes only a height, so the x is set afterwards, on both transforms and before
    // the test calls Load.
    CFWorldNodeSimulationObject* o = SystemObject(name, y, nullptr, ec);
    o->transform->position[0] = o->nextTransform->position[0] = x;
    return o;
  }
  static CECSimSystemBuoyancyBox* Tank(float size, float density) {
    CECSimSystemBuoyancyBox* b = new ("File", 0, 0x1001) CIECSimSystemBuoyancyBox();
    b->box[0] = b->box[1] = b->box[2] = size;
    b->fluidDensity = density;
    return b;
  }
  static CECSimBodySphere* Ball(float radius) {
    CECSimBodySphere* s = new ("File", 0, 0x1001) CIECSimBodySphere();
    s->radius = radius;
    return s;
  }
  /// A flat square of two triangles, as a collision mesh in a heap block of its own.
  _TBCollisionMesh* Mesh() {
    // The two triangles share the diagonal of a unit square at y = 0, and both are wound so that
    // their normal points up.
    std::vector<qftools::CollMeshTriangle> tris(2);
    const float v[2][3][3] = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}};
    for (int i = 0; i < 2; i++) memcpy(tris[i].v, v[i], sizeof(v[i]));
    qftools::CollMeshOptions options;
    options.layout = qftools::CollMeshLayout::BoxTree;
    std::string error;
    const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, options, &error);
    EXPECT_FALSE(image.empty()) << error;
    // The built image is a local vector, but the mesh is used until the tear-down, so it is copied
    // into a block that lasts. meshBlock_ holds a single block, so a test may call this only once.
    meshBlock_ = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "test", 0, 0);
    memcpy(meshBlock_, image.data(), image.size());
    return bFixupCollisionMesh(meshBlock_, (int)image.size());
  }
  // Valid only for an object whose system is of the buoyancy type; the cast checks nothing, and a
  // null system stays null.
  static _TBBuoyancy* Of(CFWorldNodeSimulationObject* o) { return reinterpret_cast<_TBBuoyancy*>(o->system); }
  unsigned char* meshBlock_ = nullptr;
};

TEST_F(FluidObjectTest, EachShapeClassFillsItsShapeWithTheFluid) {
  struct Case {
    const char* name;
    // A plain function pointer, so each entity class is made only when its case runs and is then
    // taken by the object.
    CECSimSystemBuoyancy* (*make)();
    EBBodyType volume;
  } cases[] = {
      {"box", [] { return (CECSimSystemBuoyancy*)Tank(4, 10); }, EBBODY_BOX},
      {"sphere", [] { return (CECSimSystemBuoyancy*)new ("File", 0, 0x1001) CIECSimSystemBuoyancySphere(); },
       EBBODY_SPHERE},
      {"cylinder", [] { return (CECSimSystemBuoyancy*)new ("File", 0, 0x1001) CIECSimSystemBuoyancyCylinder(); },
       EBBODY_CYLINDER},
      {"capsule", [] { return (CECSimSystemBuoyancy*)new ("File", 0, 0x1001) CIECSimSystemBuoyancyCapsule(); },
       EBBODY_CAPSULE},
      {"cone", [] { return (CECSimSystemBuoyancy*)new ("File", 0, 0x1001) CIECSimSystemBuoyancyCone(); },
       EBBODY_CONE},
      {"plane",
       [] {
         CECSimSystemBuoyancyPlane* p = new ("File", 0, 0x1001) CIECSimSystemBuoyancyPlane();
         p->y = 2;  // taken as it stands
         return (CECSimSystemBuoyancy*)p;
       },
       EBBODY_PLANE},
      {"mesh", [] { return (CECSimSystemBuoyancy*)new ("File", 0, 0x1001) CIECSimSystemBuoyancyMesh(); },
       EBBODY_MESH},
  };
  CFWorldNodeSimulation* sim = Simulation();
  _TBCollisionMesh* mesh = Mesh();
  ASSERT_NE(mesh, nullptr);
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // x grows before it is passed, so the volumes stand at 20, 40 and so on, and x still holds
    // this object's place for the position check below.
    CFWorldNodeSimulationObject* o = Fluid(c.name, c.make(), x += 20, 3);
    if (c.volume == EBBODY_MESH) {
      // The mesh class waits for its resource. The first Load returns 1 but builds nothing, and
      // once the mesh pointer is filled in, a second Load builds the system.
      o->collisionResource = new ("File", 0, 0x1001) CFResource(0, "pool", EFRESCLIENT_COLLISIONMESH);
      EXPECT_EQ(o->Load(nullptr), 1) << "the mesh is not there yet";
      EXPECT_EQ(o->system, nullptr);
      o->collisionResource->collisionMeshPtr = mesh;
    }
    ASSERT_EQ(o->Load(nullptr), 1);
    ASSERT_NE(o->system, nullptr);
    EXPECT_EQ(o->system->type, EBSIMSYSTEM_BUOYANCY);
    ASSERT_NE(o->system->body[0], nullptr);
    ASSERT_NE(o->system->body[0]->collision, nullptr);
    EXPECT_EQ(o->system->body[0]->collision->type, c.volume);
    // The level given as 2 arrives in the normal as 2; it is not brought to unit length.
    if (c.volume == EBBODY_PLANE) {
      EXPECT_EQ(o->system->body[0]->collision->data.plane->normal[1], 2.0f);
    }
    // The links run both ways: the system knows its node, and the node's mainBodyPtr holds the
    // address of the system's main body pointer instead of its own.
    EXPECT_EQ(o->system->feSimulationObjectNode, o);
    EXPECT_EQ(o->mainBodyPtr, &o->system->mainBody);
    EXPECT_EQ(o->simulationNode, sim);
    EXPECT_EQ(o->system->simulation, static_cast<_TBSimulation*>(sim));
    // At the node, its surface at the node's height plus the level.
    float at[4];
    bcSystemGetPosition(o->system, at, EBSIMSYSTEMPOSREF_SET);
    EXPECT_EQ(at[0], x);
    EXPECT_EQ(at[1], 3.0f);
    // The fourth component of the plane is its height. With the node at 3 and no level added it is
    // 3 for every shape, whatever the shape's own size.
    EXPECT_FLOAT_EQ(Of(o)->planeBody->worldCollision.plane->normal[3], 3.0f);
    o->Unload();
    EXPECT_EQ(o->system, nullptr);
    EXPECT_EQ(o->simulationNode, nullptr);
    // The mesh lies in the fixture's block and is freed there, so the resource must not keep a
    // pointer to it.
    if (o->collisionResource) o->collisionResource->collisionMeshPtr = nullptr;
  }
}

TEST_F(FluidObjectTest, ThePlainBuoyancyClassBuildsNothing) {
  Simulation();
  CFWorldNodeSimulationObject* o = Fluid("shapeless", new ("File", 0, 0x1001) CIECSimSystemBuoyancy());
  // Having nothing to build is not a failure: Load returns 1, and mainBodyPtr still points at the
  // object's own body.
  EXPECT_EQ(o->Load(nullptr), 1);
  EXPECT_EQ(o->system, nullptr);
  EXPECT_EQ(o->mainBodyPtr, &o->body);
}

TEST_F(FluidObjectTest, DensityAndViscosityAreTakenPerCubicMetreInTheWorldsUnits) {
  Simulation();
  // At 100 units per metre a cubic metre is 100 * 100 * 100 = 1e6 cubic units, so the same fluid
  // has a far smaller density per unit.
  world->unitsPerMetre = 100;
  CECSimSystemBuoyancyBox* ec = Tank(400, 997);
  ec->fluidViscosity = 2;
  ec->fluidLevel = 50;
  ec->fluidCrossSection = 7;
  ec->fluidDragCoefficient = 0.25f;
  CFWorldNodeSimulationObject* o = Fluid("tank", ec);
  ASSERT_EQ(o->Load(nullptr), 1);
  ASSERT_NE(o->system, nullptr);
  _TBBuoyancy* f = Of(o);
  // The density is divided by the scale three times: 997 / 1e6 = 0.000997.
  EXPECT_FLOAT_EQ(f->fluidDensity, 997.0f / 1e6f);
  // The viscosity is divided by the scale only once: 2 * 0.001005 / 100 = 0.0000201.
  EXPECT_FLOAT_EQ(f->fluidViscosity, 2 * 0.001005f / 100);
  // The drag coefficient, the cross-section and the level come through as given; a level of 50 is
  // already in world units.
  EXPECT_FLOAT_EQ(f->fluidDragCoefficient, 0.25f);
  EXPECT_FLOAT_EQ(f->fluidCrossSection, 7.0f);
  EXPECT_FLOAT_EQ(f->fluidLevel, 50.0f);
  EXPECT_TRUE(f->flags & BBUOYANCYFLAG_FIXEDLEVEL);
}

TEST_F(FluidObjectTest, AWorldWithoutUnitsPerMetreGetsNoFluid) {
  Simulation();
  // The density is divided by the cube of this value, so zero would give no finite result and a
  // negative one would turn its sign.
  for (float u : {0.0f, -1.0f}) {
    SCOPED_TRACE(u);
    world->unitsPerMetre = u;
    CFWorldNodeSimulationObject* o = Fluid(u == 0 ? "zero" : "negative", Tank(4, 10));
    testing::internal::CaptureStderr();
    // Unlike the class without a shape, which loads with 1 and builds nothing, this is an error
    // and returns 0.
    EXPECT_EQ(o->Load(nullptr), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("units per metre"), std::string::npos) << log;
    EXPECT_EQ(o->system, nullptr);
    EXPECT_EQ(o->simulationNode, nullptr);
  }
}

TEST_F(FluidObjectTest, ABallInTheFluidRisesWhileOneBesideItFalls) {
  CFWorldNodeSimulation* sim = Simulation();
  // The tank stands at x = 50 with its surface at the node's height of 0, so the ball put there at
  // y = -2 starts under the surface. The other ball is 50 units to the side, well outside a tank
  // 10 wide.
  CFWorldNodeSimulationObject* tank = Fluid("tank", Tank(10, 10), 50, 0);
  ASSERT_EQ(tank->Load(nullptr), 1);
  ASSERT_NE(tank->system, nullptr);
  CFWorldNodeSimulationObject* wet = Object("wet", Ball(0.5f), 50, -2, 0);
  CFWorldNodeSimulationObject* dry = Object("dry", Ball(0.5f), 0, -2, 0);
  wet->FixupBody();
  dry->FixupBody();
  ASSERT_EQ(wet->simulationNode, sim);
  // A third of a second is enough to tell the two apart: in free fall under a gravity of 10 a ball
  // drops about half a unit.
  Steps(sim, 20);
  EXPECT_GT(wet->body->position[1], -2.0f) << "lifted by the fluid at the tank's node";
  EXPECT_LT(dry->body->position[1], -2.0f);
  // Without the fluid the ball falls too.
  tank->Unload();
  // The height is taken after the fluid has gone. The ball may still be moving upwards, so it gets
  // a full second to lose that speed and fall below this point.
  const float top = wet->body->position[1];
  Steps(sim, 60);
  EXPECT_LT(wet->body->position[1], top);
}

// --- Rag dolls ------------------------------------------------------------------------------------

class RagDollTest : public SystemObjectTest {};

TEST_F(RagDollTest, TheRagDollsTorsoBecomesOneCapsuleOfItsSizeTimesTheScale) {
  struct Case {
    const char* name;
    bool ragdoll;
    float scale;
  } cases[] = {{"plain system", false, 1}, {"rag doll", true, 1}, {"rag doll scaled", true, 2}};
  Simulation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CECSimSystem* ec;
    if (c.ragdoll) {
      // This class carries the torso's measurements itself; they replace the shape that the
      // simulation data gives for body 0.
      CECSimSystemRagDoll* doll = new ("File", 0, 0x1001) CIECSimSystemRagDoll();
      doll->torsoRadius = 0.2f;
      doll->torsoHeight = 0.3f;
      doll->torsoOffsetY = 0.05f;
      ec = doll;
    } else {
      ec = new ("File", 0, 0x1001) CIECSimSystem();
    }
    // The node's scale counts only with this flag, so the scaled case sets it.
    if (c.scale != 1) ec->systemFlags.applyInitialScale = 1;
    CFWorldNodeSimulationObject* o = SystemObject(c.name, 4, nullptr, ec);
    // The scale has to be in place before Load, which builds the bodies from it.
    o->transform->scale[0] = o->transform->scale[1] = o->transform->scale[2] = c.scale;
    // All cases get the same data, with a torso made of several parts, so a capsule found in body
    // 0 can only come from the rag doll class.
    o->simulationDataResource->simulationDataPtr = RagdollWithCompositeTorso();
    ASSERT_EQ(o->Load(nullptr), 1);
    ASSERT_NE(o->system, nullptr);
    const _TBCollisionGeometry* torso = o->system->body[0]->collision;
    ASSERT_NE(torso, nullptr);
    if (!c.ragdoll) {
      // The control case: a plain system leaves the combined torso as it is.
      EXPECT_EQ(torso->type, EBBODY_COMBINED) << "kept";
      continue;
    }
    ASSERT_EQ(torso->type, EBBODY_CAPSULE);
    // At a scale of 2 the radius becomes 0.4 and, below, the height 0.6.
    EXPECT_FLOAT_EQ(torso->data.capsule->radius, 0.2f * c.scale);
    EXPECT_FLOAT_EQ(torso->data.capsule->height, 0.3f * c.scale);
    for (int i = 1; i < o->system->noofBodies; ++i)
      EXPECT_NE(o->system->body[i]->collision->type, EBBODY_COMBINED) << "only the torso had parts";
  }
}

// --- The system's collision groups against the world -----------------------------------------------

TEST_F(RagDollTest, TheExternalCollisionSettingChoosesTheGroupThatMeetsTheWorld) {
  // The setting names the group that may meet the world, and the other one is held back.
  // ANIMDRIVEN therefore keeps the physics group out, PHYSICSDRIVEN the animation group, ALL
  // neither and NONE both.
  struct Case {
    EPSESystemBodyType outside;
    bool animationKept, physicsKept;  // kept from the world outside the system
  } cases[] = {
      {EPSESYSTEMBODYTYPE_ALL, false, false},
      {EPSESYSTEMBODYTYPE_ANIMDRIVEN, false, true},
      {EPSESYSTEMBODYTYPE_PHYSICSDRIVEN, true, false},
      {EPSESYSTEMBODYTYPE_NONE, true, true},
  };
  Simulation();
  // A temporary object is enough to read the default, which is the same as the third row.
  EXPECT_EQ(CIECSimSystem().externalCollision, EPSESYSTEMBODYTYPE_PHYSICSDRIVEN) << "by default";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outside);
    CECSimSystem* ec = new ("File", 0, 0x1001) CIECSimSystem();
    ec->externalCollision = c.outside;
    // The setting's number serves as the name, so every object in the shared world has a different
    // one.
    CFWorldNodeSimulationObject* o = SystemObject(std::to_string((int)c.outside).c_str(), 4, nullptr, ec);
    o->simulationDataResource->simulationDataPtr = Ragdoll();
    ASSERT_EQ(o->Load(nullptr), 1);
    ASSERT_NE(o->system, nullptr);
    ASSERT_NE(o->system->cNodeAnimation, nullptr);
    ASSERT_NE(o->system->cNodePhysics, nullptr);
    // A group is kept from the world by BCOLLNODE_NORINGTEST on its collision node, so a set flag
    // means held back and a clear one means it collides.
    EXPECT_EQ((o->system->cNodeAnimation->flags & BCOLLNODE_NORINGTEST) != 0, c.animationKept);
    EXPECT_EQ((o->system->cNodePhysics->flags & BCOLLNODE_NORINGTEST) != 0, c.physicsKept);
    o->Unload();
  }
}

// --- System-object records of the rag doll and the fluids ------------------------------------------

class SystemRecordTest : public FluidObjectTest {
 protected:
  /// A system object's record on the class named, its values and the kind's own values.
  static qftools::WorldScript Record(const std::string& className, const qftools::SimSystemValues& v,
                                     const qftools::WorldScript& own) {
    qftools::SimObjectRecordDesc d;
    d.type = 1;
    d.entityClass.none = false;
    d.entityClass.name = className;
    d.entityClass.kind = 1;
    // The order matters: the values common to all systems come first and the kind's own are
    // appended after them.
    qftools::WriteSimSystemValues(d.entityClass.values, v);
    d.entityClass.values.Append(own);
    d.dataName = "<nomesh>";
    qftools::WorldScript r;
    qftools::WriteSimObjectRecord(r, d);
    return r;
  }
  // The fluid's values come before those of its shape. The box is 6 along each side, so its half
  // size is 3 once it is built.
  static qftools::WorldScript TankValues(float level) {
    qftools::WorldScript own;
    qftools::FluidValues fluid;
    fluid.level = level;
    fluid.density = 10;
    qftools::WriteFluidValues(own, fluid);
    own.Float(6).Float(6).Float(6).Int(0).Int(0);  // the box
    return own;
  }
};

TEST_F(SystemRecordTest, FluidAndRagDollRecordsAreReadWhole) {
  CFWorldNodeSimulation* sim = Simulation();
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // Both passes run in one world, so the name tells the text object from the binary one.
    CFWorldNodeSimulationObject* tank =
        Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), binary ? "tank1" : "tank0");
    ParseKind(tank, Record("SimSystemBuoyancyBox", qftools::SimSystemValues(), TankValues(2)), binary);
    // Parsing a single node does not end a load, so a status still at parsing means that nothing
    // was refused.
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_PARSING);
    // The record gives the class only by name; the cast shows that the name led to the right type.
    ASSERT_NE(dynamic_cast<CECSimSystemBuoyancyBox*>(tank->simObjectEntityClass), nullptr);
    ASSERT_EQ(tank->Load(nullptr), 1);
    ASSERT_NE(tank->system, nullptr);
    EXPECT_EQ(tank->simulationNode, sim);
    EXPECT_FLOAT_EQ(Of(tank)->fluidLevel, 2.0f);
    EXPECT_FLOAT_EQ(tank->system->body[0]->collision->data.box->halfSize[0], 3.0f);
    tank->Unload();

    CFWorldNodeSimulationObject* doll =
        Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), binary ? "doll1" : "doll0");
    qftools::WorldScript torso;
    // The second value is the height and the fourth the Y offset. Each differs from its
    // neighbours, so a reader that is one field out would fail the checks below.
    torso.Float(0.2f).Float(0.3f).Float(0).Float(0.1f).Float(0);
    ParseKind(doll, Record("SimSystemRagDoll", qftools::SimSystemValues(), torso), binary);
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_PARSING);
    CECSimSystemRagDoll* ec = dynamic_cast<CECSimSystemRagDoll*>(doll->simObjectEntityClass);
    ASSERT_NE(ec, nullptr);
    EXPECT_FLOAT_EQ(ec->torsoHeight, 0.3f);
    EXPECT_FLOAT_EQ(ec->torsoOffsetY, 0.1f);
  }
}

TEST_F(SystemRecordTest, MalformedRecordsAreRefused) {
  struct Case {
    const char* name;
    qftools::WorldScript record;
    bool failed;            // else read with a warning
    const char* logged;
  };
  // The record with its last token (the deploy location) dropped, and with a word in its place.
  const qftools::WorldScript whole = Record("SimSystemBuoyancyBox", qftools::SimSystemValues(), TankValues(0));
  qftools::WorldScript cut, wordForLocation;
  // Writing the bound as i + 1 < size leaves out the last token and cannot wrap round when there
  // are none.
  for (size_t i = 0; i + 1 < whole.Tokens().size(); ++i) {
    const qftools::WsToken& t = whole.Tokens()[i];
    qftools::WorldScript one;
    switch (t.kind) {
      case qftools::WsKind::Word: one.Word(t.text); break;
      case qftools::WsKind::String: one.Str(t.text); break;
      case qftools::WsKind::S32: one.Int(t.value); break;
      case qftools::WsKind::Hex: one.Hex((uint32_t)t.value); break;
      case qftools::WsKind::Float: one.Float(t.f); break;
      // This continues the outer loop, so a token of another kind is passed over and nothing is
      // appended for it.
      default: continue;
    }
    cut.Append(one);
  }
  wordForLocation.Append(cut);
  wordForLocation.Word("disc");
  qftools::SimSystemValues outside;
  // The value 7 lies outside the setting's range. It does not fail the record: a warning is logged
  // and the class ends up with the default.
  outside.externalCollision = 7;
  std::vector<Case> cases;
  cases.push_back({"cut before the deploy location", cut, true, "CFWorldNodeSimulationObject::ParseNode"});
  cases.push_back({"a word for the deploy location", wordForLocation, true, "CFWorldNodeSimulationObject::ParseNode"});
  cases.push_back({"an external collision out of range", Record("SimSystemBuoyancyBox", outside, TankValues(0)),
                   false, "externalCollision 7 out of range"});
  for (const Case& c : cases) {
    for (bool binary : {true, false}) {
      if (std::string(c.name) == "a word for the deploy location" && !binary) continue;  // text reads its prefix
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
      // The node is not added to the world, so each pass deletes its own.
      CFWorldNodeSimulationObject* o = new ("File", 0, 0x1001) CFWorldNodeSimulationObject();
      world->parseWarnings = 0;
      testing::internal::CaptureStderr();
      qftools::WorldScript s;
      // ParseNode reads the common node record and the advanced record before the kind's own, so
      // both have to be there and intact for the damage to be met in the right place.
      qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
      qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
      s.Append(c.record);
      script = worldtest::Form(s, binary);
      world->fSetData(script.data(), (unsigned int)script.size());
      world->binaryFile = binary;
      // A refused record leaves the status at failed, which would carry over into the next pass.
      world->parseStatus = EFPARSESTATUS_PARSING;
      o->ParseNode(world);
      const std::string log = testing::internal::GetCapturedStderr();
      if (c.failed) {
        EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      } else {
        EXPECT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
        CECSimSystem* ec = dynamic_cast<CECSimSystem*>(o->simObjectEntityClass);
        ASSERT_NE(ec, nullptr);
        EXPECT_EQ(ec->externalCollision, EPSESYSTEMBODYTYPE_PHYSICSDRIVEN);
      }
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      // Parsing alone builds no system, whether the record was taken or refused; that is left to
      // Load.
      EXPECT_EQ(o->system, nullptr);
      delete o;
    }
  }
}

// --- Collision nodes inside a system object ----------------------------------------------------------

class SystemCollisionTreeTest : public SystemObjectTest {};

TEST_F(SystemCollisionTreeTest, CollisionNodesAndSystemsInsideTheObjectHangUnderItsSystem) {
  // Both orders of loading: the inner system before the outer one and after it.
  for (bool innerFirst : {true, false}) {
    SCOPED_TRACE(innerFirst ? "inner first" : "outer first");
    // Each pass builds a new simulation and tree in the same world, hence the two sets of names.
    CFWorldNodeSimulation* sim = Simulation(innerFirst ? "sim1" : "sim2");
    // The tree is: the outer object under the simulation, the inner object and group under the
    // outer one, nested under group, and beside directly under the simulation.
    CFWorldNodeSimulationObject* outer = SystemObject(innerFirst ? "outer1" : "outer2", 4, sim);
    CFWorldNodeSimulationObject* inner = SystemObject(innerFirst ? "inner1" : "inner2", 8, outer);
    CFWorldNodeCollisionNode* group = CollisionNode(innerFirst ? "group1" : "group2", outer);
    CFWorldNodeCollisionNode* nested = CollisionNode(innerFirst ? "nested1" : "nested2", group);
    CFWorldNodeCollisionNode* beside = CollisionNode(innerFirst ? "beside1" : "beside2", sim);
    ASSERT_NE(group->cNode, nullptr);
    // The collision nodes are in the simulation's space before any system is loaded, so loading
    // the outer system has to move group from its earlier parent.
    ASSERT_EQ(group->cNode->space, sim->space);
    outer->simulationDataResource->simulationDataPtr = Ragdoll();
    inner->simulationDataResource->simulationDataPtr = Ragdoll();
    // With the inner system first, the outer one has to take over a system that is already there;
    // with the outer first, the inner one has to find its parent when it loads.
    CFWorldNodeSimulationObject* order[2] = {innerFirst ? inner : outer, innerFirst ? outer : inner};
    for (CFWorldNodeSimulationObject* o : order) ASSERT_EQ(o->Load(nullptr), 1);
    ASSERT_NE(outer->system, nullptr);
    ASSERT_NE(inner->system, nullptr);
    _TBCollisionNode* own = outer->system->cNode;
    ASSERT_EQ(own->space, sim->space);
    EXPECT_EQ(group->cNode->spaceParent, own) << "a collision node inside the object";
    // Only the nearest collision nodes hang directly under the system. The nested one reaches it
    // through group.
    EXPECT_NE(nested->cNode->spaceParent, own) << "behind another collision node";
    EXPECT_NE(beside->cNode->spaceParent, own) << "outside the object";
    EXPECT_EQ(inner->system->cNode->spaceParent, own) << "the system inside the object";
    // The inner object is unloaded first whichever was loaded first, so a child leaves the tree
    // before its parent.
    for (CFWorldNodeSimulationObject* o : {inner, outer}) o->Unload();
  }
}

TEST_F(SystemCollisionTreeTest, ACollisionNodeNamedInsideTheSystemLeavesItInPlace) {
  CFWorldNodeSimulation* sim = Simulation();
  CECSimSystem* ec = new ("File", 0, 0x1001) CIECSimSystem();
  CFWorldNodeSimulationObject* o = SystemObject("looped", 4, sim, ec);
  CFWorldNodeCollisionNode* group = CollisionNode("inside", o);
  // Two rules now pull against each other: the class puts the system under group, while group,
  // being inside the object, would go under the system. Following both would close a loop.
  ec->collisionNode.nodeCrc = group->crc;
  o->simulationDataResource->simulationDataPtr = Ragdoll();
  testing::internal::CaptureStderr();
  ASSERT_EQ(o->Load(nullptr), 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("would hang inside itself"), std::string::npos) << log;
  ASSERT_NE(o->system, nullptr);
  // The place named by the class wins, and group is left where it was.
  EXPECT_EQ(o->system->cNode->spaceParent, group->cNode) << "the place its class names";
  EXPECT_NE(group->cNode->spaceParent, o->system->cNode);
  int depth = 0;
  // The walk towards the root stops at 100 steps, so a loop in the tree makes the test fail
  // instead of hang.
  for (const _TBCollisionNode* p = group->cNode; p && depth < 100; p = p->spaceParent) ++depth;
  EXPECT_LT(depth, 100) << "no loop in the tree";
  o->Unload();
}

}  // namespace
