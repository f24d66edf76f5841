// Bodies from the sim-body classes, merged children, joining simulations, pausing and the pull of the
// body's pose after the step; and the sim-object record, read whole and refused when malformed.
#include <gtest/gtest.h>

#include "simobject_support.h"
#include "system_support.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterSimObjects.h"
#include "collMeshWriter.h"
#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "worldScriptWriterPhysics.h"
#include "bCollision/collMesh.h"

namespace {

using namespace qftools;
using namespace simtest;

// Adds nothing to SimObjectTest; it groups the cases that start from an entity class. Their usual
// path is Object(), which builds a body or leaves the geometry waiting for a parent, then
// FixupBody(), which brings the body into a simulation, then Steps() and PostSimulation(), which
// copies the body's pose back to the node.
class BodyObjectTest : public SimObjectTest {};

TEST_F(BodyObjectTest, EachShapeClassBuildsItsBody) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so an entity class is
    // allocated when its row runs. The casts give the lambdas one common return type, which that
    // conversion needs. The mesh row expects EBBODY_NONE, not EBBODY_TYPES: a body does exist
    // there, but its shape is empty because no mesh was supplied.
    CFEntityClass* (*make)();
    EBBodyType type;  // EBBODY_TYPES: no body
  } cases[] = {
      {"sphere", [] { return (CFEntityClass*)new ("File", 0, 0x1001) CIECSimBodySphere(); }, EBBODY_SPHERE},
      {"cylinder", [] { return (CFEntityClass*)new ("File", 0, 0x1001) CIECSimBodyCylinder(); }, EBBODY_CYLINDER},
      {"capsule", [] { return (CFEntityClass*)new ("File", 0, 0x1001) CIECSimBodyCapsule(); }, EBBODY_CAPSULE},
      {"cone", [] { return (CFEntityClass*)new ("File", 0, 0x1001) CIECSimBodyCone(); }, EBBODY_CONE},
      {"plane", [] { return (CFEntityClass*)new ("File", 0, 0x1001) CIECSimBodyPlane(); }, EBBODY_PLANE},
      {"mesh", [] { return (CFEntityClass*)new ("File", 0, 0x1001) CIECSimBodyMesh(); }, EBBODY_NONE},
      {"an item, not a body", [] { return (CFEntityClass*)new ("File", 0, 0x1001) CIECSimItem(); }, EBBODY_TYPES},
  };
  // The simulation has to exist before FixupBody(), which joins the body to it. It also gives the
  // last row its meaning: with a simulation at hand, only the missing body can be what keeps that
  // object out.
  CFWorldNodeSimulation* sim = Simulation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFWorldNodeSimulationObject* o = Object(c.name, c.make(), 0, 5, 0);
    if (c.type == EBBODY_TYPES) {
      EXPECT_EQ(o->body, nullptr);
      o->FixupBody();
      EXPECT_EQ(o->simulationNode, nullptr) << "no body, never in a simulation";
      continue;
    }
    ASSERT_NE(o->body, nullptr);
    EXPECT_EQ(o->body->collision->type, c.type);
    EXPECT_EQ(o->body->feSimulationObjectNode, o);
    o->FixupBody();
    EXPECT_EQ(o->simulationNode, sim);
    // The body refers to the _TBSimulation base of the node, so the node pointer is converted to
    // that base before the two are compared.
    EXPECT_EQ(o->body->simulation, static_cast<_TBSimulation*>(sim));
    EXPECT_TRUE(o->transform->flags.noVelocity);
  }
}

// With the origin on a base plane, the centre of mass moves by half the box's extent along the
// axis that the plane leaves out, on top of the class offset. For the 2 x 4 x 6 box on XZ the axis
// is y: 4 / 2 = 2, plus the offset 0.5, gives 2.5. XY lifts z by 3 and ZY lifts x by 1.
TEST_F(BodyObjectTest, ABoxWithItsOriginAtTheBaseSitsHalfItsHeightAboveTheOffset) {
  struct Case {
    EFPlaneId basePlane;
    int axis;
    float lift;
  } cases[] = {{EFPLANEID_XZ, 1, 2}, {EFPLANEID_XY, 2, 3}, {EFPLANEID_ZY, 0, 1}};
  for (const Case& c : cases) {
    CECSimBodyBox* ec = Box(2, 4, 6);
    ec->boxBaseOrigin = 1;
    ec->boxBasePlane = c.basePlane;
    ec->offset[c.axis] = 0.5f;
    CFWorldNodeSimulationObject* o = Object(c.basePlane == 0 ? "a" : c.basePlane == 1 ? "b" : "c", ec, 0, 0, 0);
    ASSERT_NE(o->body, nullptr);
    EXPECT_FLOAT_EQ(o->body->collision->centreOfMass[c.axis], 0.5f + c.lift) << c.basePlane;
    // The base origin shifts the box without resizing it: half of the height 4 is 2 in each row.
    EXPECT_FLOAT_EQ(o->body->collision->data.box->halfSize[1], 2.0f);
  }
}

TEST_F(BodyObjectTest, APlaneHasNoMassAndAlwaysItsOwnBody) {
  CECSimBodyPlane* ec = Plane();
  ec->mass = 5;
  CFWorldNodeSimulationObject* parent = Object("parent", Box(1, 1, 1), 0, 0, 0);
  // The parent accepts merged children and both children below ask to be merged, so a body of
  // their own can only come from the class itself: a plane in one case, a class with moving set to
  // 0 in the other.
  parent->simObjectFlags.compositeGeomParent = 1;
  CFWorldNodeSimulationObject* o = Object("plane", ec, 0, 0, 0, parent, /*merged*/ true);
  // The zero is written back into the entity class, where the test had put 5, and not merely
  // applied to the body.
  EXPECT_EQ(ec->mass, 0.0f);
  ASSERT_NE(o->body, nullptr) << "a merged plane still gets a body";
  EXPECT_FALSE(o->simObjectFlags.compositeGeomChild);
  CECSimBodyBox* still = Box(1, 1, 1);
  still->moving = 0;
  CFWorldNodeSimulationObject* s = Object("still", still, 0, 0, 0, parent, true);
  EXPECT_NE(s->body, nullptr) << "a class that does not move is never merged";
}

TEST_F(BodyObjectTest, ACompositeParentMergesTheFirst32Children) {
  Simulation();
  CFWorldNodeSimulationObject* parent = Object("parent", Box(1, 1, 1), 0, 0, 0);
  parent->simObjectFlags.compositeGeomParent = 1;
  // Object() built the parent's body before the flag was set, so the body is made again for
  // CreateBody() to see compositeGeomParent.
  parent->DeleteBody();
  parent->CreateBody();
  ASSERT_NE(parent->body, nullptr);
  std::vector<CFWorldNodeSimulationObject*> kids;
  for (int i = 0; i < 33; ++i) {
    std::string name = "child" + std::to_string(i);
    // A child that is to be merged gets no body. It holds its collisionGeometry until the parent's
    // FixupBody() takes it over.
    kids.push_back(Object(name.c_str(), Box(0.5f, 0.5f, 0.5f), (float)i, 0, 0, parent, true));
    ASSERT_EQ(kids.back()->body, nullptr);
    ASSERT_TRUE(kids.back()->simObjectFlags.compositeGeomChild);
  }
  parent->FixupBody();
  int merged = 0, waiting = 0;
  // A child whose geometry was taken has a null collisionGeometry, so that pointer tells merged
  // children from waiting ones: 33 children split into 32 and 1.
  for (CFWorldNodeSimulationObject* k : kids) (k->collisionGeometry ? waiting : merged)++;
  EXPECT_EQ(merged, 32);
  EXPECT_EQ(waiting, 1) << "the child beyond 32 keeps its own geometry";
  ASSERT_EQ(parent->body->collision->type, EBBODY_COMBINED);
  // The expected 33 parts are the parent's own box and the 32 merged children. The array has room
  // for 40, so a part too many would show in the count instead of being cut off by the limit.
  _TBCollisionGeometry* parts[40];
  EXPECT_EQ(bCollisionGeometryChildren(parent->body->collision, parts, 40), 33);
}

TEST_F(BodyObjectTest, CreateBodyWithoutATransformDoesNothing) {
  CFWorldNodeSimulationObject* o = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), "bare");
  // Type and class are both filled in, which leaves the missing transform as the one reason for
  // CreateBody() to stop. It must stop before it makes any geometry, not just before the body.
  o->simObjectType = EFSIMOBJECT_BODY;
  o->simObjectEntityClass = Box(1, 1, 1);
  o->CreateBody();
  EXPECT_EQ(o->body, nullptr);
  EXPECT_EQ(o->collisionGeometry, nullptr);
}

TEST_F(BodyObjectTest, WithoutASimulationNodeTheObjectStaysOut) {
  CFWorldNodeSimulationObject* o = Object("lonely", Box(1, 1, 1), 0, 3, 0);
  EXPECT_EQ(o->fSwitchSimulation(nullptr, nullptr), 0);
  // The body was built at height 3, so a pull would overwrite this 7. The new frame rules out the
  // once-per-frame limit as the reason why nothing is pulled.
  o->nextTransform->position[1] = 7;
  NextFrame();
  o->PostSimulation();
  EXPECT_EQ(o->nextTransform->position[1], 7.0f) << "nothing is pulled";
}

TEST_F(BodyObjectTest, PostSimulationPullsThePoseOncePerFrame) {
  CFWorldNodeSimulation* sim = Simulation();
  CFWorldNodeSimulationObject* o = Object("box", Box(1, 1, 1), 0, 3, 0);
  o->FixupBody();
  Steps(sim, 10);
  // Steps() does not advance the frame, and PostSimulation() pulls at most once in a frame, so the
  // test has to start a new frame before each pull it expects.
  NextFrame();
  o->PostSimulation();
  const float y = o->nextTransform->position[1];
  EXPECT_LT(y, 3.0f);
  EXPECT_EQ(y, o->body->position[1]);
  // The body falls further during these steps, yet the node keeps the old height y until the next
  // NextFrame(). That shows the limit follows the frame and not the body's movement.
  Steps(sim, 10);
  o->PostSimulation();
  EXPECT_EQ(o->nextTransform->position[1], y) << "a second call in the same frame changes nothing";
  NextFrame();
  o->PostSimulation();
  EXPECT_LT(o->nextTransform->position[1], y);
}

TEST_F(BodyObjectTest, PausingTwiceKeepsTheFirstTypeAndPermDisableHoldsASleepingBody) {
  CFWorldNodeSimulation* sim = Simulation();
  CFWorldNodeSimulationObject* o = Object("box", Box(1, 1, 1), 0, 3, 0);
  o->FixupBody();
  o->Pause(1, EFSIMOBJECTPAUSE_TEMPDISABLE);
  // The object is already paused, so this call changes neither the stored type nor the body's
  // flags. The resume below passes the wrong type on purpose: it must undo TEMPDISABLE, the type
  // that was stored.
  o->Pause(1, EFSIMOBJECTPAUSE_NOCOLLISION);
  EXPECT_EQ(o->pauseType, EFSIMOBJECTPAUSE_TEMPDISABLE);
  EXPECT_FALSE(o->body->flags & BBODYFLAG_NOCOLLISION);
  EXPECT_TRUE(o->body->state & BBODYSTATE_DISABLED);
  o->Pause(0, EFSIMOBJECTPAUSE_NOCOLLISION);
  EXPECT_FALSE(o->body->state & BBODYSTATE_DISABLED) << "resumed by the stored type";

  // The body is put to sleep first, because this part is about PERMDISABLE on a body that already
  // sleeps. The hold is a state bit of its own, HELDDISABLED, beside DISABLED; bcBodyEnable() and
  // five steps must not wake the body while it is set.
  bcBodyDisable(o->body, 0, 0, 1);
  o->Pause(1, EFSIMOBJECTPAUSE_PERMDISABLE);
  EXPECT_TRUE(o->body->state & BBODYSTATE_HELDDISABLED);
  bcBodyEnable(o->body, 0);
  Steps(sim, 5);
  EXPECT_TRUE(o->body->state & BBODYSTATE_DISABLED) << "held asleep through a wake";
  o->Pause(0, EFSIMOBJECTPAUSE_NONE);
  EXPECT_FALSE(o->body->state & BBODYSTATE_HELDDISABLED);
}

TEST_F(BodyObjectTest, RemoveFromSimTakesTheBodyOutUntilResumed) {
  CFWorldNodeSimulation* sim = Simulation();
  CFWorldNodeSimulationObject* o = Object("box", Box(1, 1, 1), 0, 3, 0);
  o->FixupBody();
  o->Pause(1, EFSIMOBJECTPAUSE_REMOVEFROMSIM);
  EXPECT_EQ(o->body->simulation, nullptr);
  // Both links are cleared, the body's pointer to the simulation and the object's simulationNode.
  // Resuming finds the same simulation again without another FixupBody().
  EXPECT_EQ(o->simulationNode, nullptr);
  o->Pause(0, EFSIMOBJECTPAUSE_REMOVEFROMSIM);
  EXPECT_EQ(o->body->simulation, static_cast<_TBSimulation*>(sim));
}

TEST_F(BodyObjectTest, ANodeMovedByOthersIsPushedIntoTheBody) {
  Simulation();
  CFWorldNodeSimulationObject* o = Object("box", Box(1, 1, 1), 0, 3, 0);
  o->FixupBody();
  // This is the opposite direction to PostSimulation(): a pose written to the node from outside
  // reaches the body through PostUpdate(), with no step in between.
  o->nextTransform->position[0] = 4;
  o->PostUpdate();
  EXPECT_FLOAT_EQ(o->body->position[0], 4.0f);
}

// --- The record ---

class SimObjectRecordTest : public SimObjectTest {
 protected:
  // Writes the part of the record that comes before the simulation object's own fields, so the
  // cases can append good or bad fields after it.
  static WorldScript Prop() {
    WorldScript r;
    WritePropRecord(r, SimObjectRecordDesc::NotPlain());
    return r;
  }
  // Appends the object's own fields in the order the parser reads them: the type, the entity class
  // record, then the parent flag. That flag is the last token, which is why dropping one token
  // gives the "cut before the parent flag" case. The type and the box height can be varied.
  WorldScript BoxRecord(int type = 0, float boxY = 4) {
    WorldScript r = Prop();
    r.Int(type);
    WorldScript shape;
    shape.Float(2).Float(boxY).Float(6).Int(1).Int(0);
    WriteEntityClassRecord(r, BodyClass("SimBodyBox", BodyValues(), shape));
    r.Int(0);
    return r;
  }
};

TEST_F(SimObjectRecordTest, ABodyRecordBuildsItsBodyAtOnce) {
  for (bool binary : {false, true}) {
    CFWorldNodeSimulationObject* o =
        Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), binary ? "b1" : "b0");
    ParseKind(o, BoxRecord(), binary);
    // PARSING is the state of a read that has not failed; a refused record changes it to FAILED,
    // as the next test shows.
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_PARSING);
    EXPECT_EQ(o->simObjectType, EFSIMOBJECT_BODY);
    ASSERT_NE(o->body, nullptr);
    // The class is released after the build, so this enum is what still tells which kind of class
    // the body came from.
    EXPECT_EQ(o->bodyEntityClassEnum, EFENTITYCLASSID_SIMBODYBOX);
    EXPECT_EQ(o->simObjectEntityClass, nullptr) << "released once the body is built";
    EXPECT_TRUE(o->pollFlags.postUpdate);
  }
}

TEST_F(SimObjectRecordTest, MalformedRecordsAreRefused) {
  struct Case {
    const char* name;
    WorldScript record;
    // A type of 7 is reported and survived, so the status is not checked for it, only the warning
    // count. In both kinds of row the object must end up without a body.
    bool failed;  // else read with a warning
  };
  WorldScript cut = BoxRecord();
  WorldScript cutShort;
  // Copies the tokens except the last. Writing i + 1 < size, not i < size - 1, matters for an
  // empty list, where the unsigned subtraction would wrap round to a huge bound.
  for (size_t i = 0; i + 1 < cut.Tokens().size(); ++i) {
    const WsToken& t = cut.Tokens()[i];
    WorldScript one;
    switch (t.kind) {
      case WsKind::Word: one.Word(t.text); break;
      case WsKind::String: one.Str(t.text); break;
      case WsKind::S32: one.Int(t.value); break;
      case WsKind::Hex: one.Hex((uint32_t)t.value); break;
      case WsKind::Float: one.Float(t.f); break;
      default: continue;
    }
    cutShort.Append(one);
  }
  WorldScript wrongType = Prop();
  wrongType.Float(0.0f);  // the type as a float
  WorldScript badType = BoxRecord(7);
  std::vector<Case> cases;
  cases.push_back({"cut before the parent flag", cutShort, true});
  cases.push_back({"a float for the type", wrongType, true});
  cases.push_back({"a type out of range", badType, false});
  for (const Case& c : cases) {
    for (bool binary : {true, false}) {
      // Binary tokens carry their kind, so a float where an integer belongs is detected. In text
      // the digits before the point read as a valid 0, so there is nothing to refuse.
      if (std::string(c.name) == "a float for the type" && !binary) continue;  // text reads its prefix
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
      // This object is not passed to Add(), so the loop owns it and deletes it at the end of the
      // pass.
      CFWorldNodeSimulationObject* o = new ("File", 0, 0x1001) CFWorldNodeSimulationObject();
      // The rows share one world, so the count is cleared here and the status is set back to
      // PARSING below. Otherwise a warning or failure from an earlier row could satisfy this one.
      world->parseWarnings = 0;
      testing::internal::CaptureStderr();
      WorldScript s;
      // ParseNode() reads a whole node, so valid node and advanced records go in front and the
      // damaged part is reached only after them.
      WriteNodeRecord(s, NodeRecordDesc());
      WriteAdvancedRecord(s, AdvancedRecordDesc());
      s.Append(c.record);
      script = worldtest::Form(s, binary);
      world->fSetData(script.data(), (unsigned int)script.size());
      world->binaryFile = binary;
      world->parseStatus = EFPARSESTATUS_PARSING;
      o->ParseNode(world);
      const std::string log = testing::internal::GetCapturedStderr();
      if (c.failed)
        EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      else
        EXPECT_GT(world->parseWarnings, 0);
      EXPECT_NE(log.find("CFWorldNodeSimulationObject::ParseNode"), std::string::npos) << log;
      EXPECT_EQ(o->body, nullptr);
      delete o;
    }
  }
}

}  // namespace

namespace {

using namespace simtest;

class LoadingTest : public SimObjectTest {};

TEST_F(LoadingTest, AMeshBodyUnloadedAndLoadedAgainKeepsItsMassAndPlace) {
  std::vector<qftools::CollMeshTriangle> tris(2);
  // Two triangles form the unit square from (0, 0, 0) to (1, 0, 1) in the plane y = 0. Both share
  // the diagonal and are wound the same way, so by the right-hand rule their normals point to +y.
  const float v[2][3][3] = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}};
  for (int i = 0; i < 2; i++) memcpy(tris[i].v, v[i], sizeof(v[i]));
  qftools::CollMeshOptions options;
  options.layout = qftools::CollMeshLayout::BoxTree;
  std::string error;
  const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, options, &error);
  ASSERT_FALSE(image.empty()) << error;
  // The image is const, while the fixup needs a block it may write to, so it gets a copy from the
  // engine's heap. The test frees that copy itself at the end.
  unsigned char* copy = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "test", 0, 0);
  memcpy(copy, image.data(), image.size());
  _TBCollisionMesh* mesh = bFixupCollisionMesh(copy, (int)image.size());
  ASSERT_NE(mesh, nullptr);

  CECSimBodyMesh* ec = new ("File", 0, 0x1001) CIECSimBodyMesh();
  ec->mass = 3;
  CFWorldNodeSimulationObject* o = Object("rock", ec, 5, 2, 0);
  // The resource is attached after Object() has built the body, so the body starts with an empty
  // shape and Load() has to swap the mesh in.
  o->collisionResource = new ("File", 0, 0x1001) CFResource(0, "rock", EFRESCLIENT_COLLISIONMESH);
  o->collisionResource->collisionMeshPtr = mesh;
  ASSERT_NE(o->body, nullptr);
  EXPECT_EQ(o->body->collision->type, EBBODY_NONE) << "the mesh comes with its package";
  EXPECT_EQ(o->Load(nullptr), 1);
  ASSERT_EQ(o->body->collision->type, EBBODY_MESH);
  EXPECT_FLOAT_EQ(o->body->collision->mass, 3.0f);
  // Unloading replaces the shape but keeps the body. Mass and position are checked on the empty
  // shape as well as after the second load, so a loss in either swap is noticed.
  o->Unload();
  ASSERT_EQ(o->body->collision->type, EBBODY_NONE);
  EXPECT_FLOAT_EQ(o->body->collision->mass, 3.0f);
  EXPECT_FLOAT_EQ(o->body->position[0], 5.0f);
  EXPECT_FLOAT_EQ(o->body->position[1], 2.0f);
  EXPECT_EQ(o->Load(nullptr), 1);
  EXPECT_EQ(o->body->collision->type, EBBODY_MESH) << "the mesh back";
  EXPECT_FLOAT_EQ(o->body->collision->mass, 3.0f);
  EXPECT_FLOAT_EQ(o->body->position[0], 5.0f);
  // The order matters: the body that uses the mesh goes first, then the resource's pointer is
  // cleared, and only then is the block holding the mesh freed.
  o->DeleteBody();
  o->collisionResource->collisionMeshPtr = nullptr;
  bkHeapFree(copy);
}

TEST_F(LoadingTest, ASystemWaitsForItsSimulationData) {
  CFWorldNodeSimulationObject* o = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), "ragdoll");
  o->InitNode();
  o->simObjectType = EFSIMOBJECT_SYSTEM;
  o->simulationDataResource = new ("File", 0, 0x1001) CFResource(0, "ragdoll", EFRESCLIENT_SIMULATIONDATA);
  EXPECT_EQ(o->Load(nullptr), 1) << "the load succeeds without the data";
  EXPECT_EQ(o->system, nullptr);
  // Until a system exists, mainBodyPtr refers to the object's own body member, so code that goes
  // through it has a valid address to read.
  EXPECT_EQ(o->mainBodyPtr, &o->body);
  CFWorldNodeSimulationObject* bare = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), "bare");
  // This object skipped InitNode(), so it has no transform and LoadSystem() reports 0, unlike the
  // missing data above, which still counts as a successful load.
  bare->simObjectType = EFSIMOBJECT_SYSTEM;
  EXPECT_EQ(bare->LoadSystem(nullptr), 0) << "no transform";
}

}  // namespace

namespace {

using namespace simtest;

class CollisionPlaceTest : public SystemObjectTest {};

TEST_F(CollisionPlaceTest, ABodyHangsUnderItsCollisionNodeAncestorOrTheOneItsClassNames) {
  CFWorldNodeSimulation* sim = Simulation();
  CFWorldNodeCollisionNode* group = CollisionNode("group", sim);
  ASSERT_NE(group->cNode, nullptr);
  // Both collision nodes lie in the simulation's own space, so the bodies below can hang under
  // them and still belong to that simulation.
  ASSERT_EQ(group->cNode->space, sim->space);
  CFWorldNodeCollisionNode* named = CollisionNode("named", sim);
  // Under the group: the ancestor gives the place.
  CFWorldNodeSimulationObject* inside = Object("inside", Box(1, 1, 1), 0, 3, 0, group);
  inside->FixupBody();
  EXPECT_EQ(inside->parentCollisionNode, group->cNode);
  EXPECT_EQ(inside->body->cNode->spaceParent, group->cNode);
  // Named by the class: that place, wherever the object is.
  CECSimBodyBox* ec = Box(1, 1, 1);
  // Only the CRC of the name is set, so the node has to be found by it. The object is also placed
  // under "group", which makes the class's choice compete with an ancestor and win.
  ec->collisionNode.nodeCrc = named->crc;
  CFWorldNodeSimulationObject* byName = Object("byname", ec, 3, 3, 0, group);
  byName->FixupBody();
  EXPECT_EQ(byName->parentCollisionNode, named->cNode);
  EXPECT_EQ(byName->body->cNode->spaceParent, named->cNode);
}

}  // namespace
