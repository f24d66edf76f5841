// The fixture of the simulation-object, joint and character tests: the world-runtime node fixture with
// the simulated things' entity classes in its tables, a simulation node with a world of its own, and
// builders of body objects placed by code or read from records written by the world-script writer.
#pragma once
#include <string.h>

#include <string>

#include "../WorldRuntime/kind_support.h"
#include "bCollision/simulationContact.h"
#include "bDisplay/display.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeJoint.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/SimEntityClasses.h"
#include "frRuntime/fPlaneId.h"
#include "worldScriptWriterSimObjects.h"
#include "frRuntime/CFWorldNodeSimulation.h"

namespace simtest {

/// The values of a sim-body record: the item's, the body's (the world-script writer's), then the
/// shape's (given by the caller).
using BodyValues = qftools::SimBodyValues;

class SimObjectTest : public worldtest::KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    frShutdownEntityClassTables();
    frAddEngineEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
    CFSystem::deltaTSeconds = 1.0f / 60;
    CFSystem::deltaT60ths = 1.0f;
    // Objects with no simulation above them join the first simulation of the world's sector.
    world->worldSector = sector;
  }
  void TearDown() override {
    world->worldSector = nullptr;
    KindTest::TearDown();
  }

  /// A simulation node at the top of the sector with a world of its own (gravity 10 down).
  CFWorldNodeSimulation* Simulation(const char* name = "sim") {
    CFWorldNodeSimulation* s = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), name);
    bcSimulationCreate(s, 64, BSIMCREATE_NOAUTODISABLE, nullptr, 0, 0, 8, nullptr, 24, 16);
    bcSimulationSetMethod(s, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, 1.0f / 60, 1.0f / 120);
    const float g[4] = {0, -10, 0, 1};
    bcSimulationSetGravity(s, g);
    s->feSimulationNode = s;
    s->maxTimestep = 1.0f / 30;
    return s;
  }
  void Steps(CFWorldNodeSimulation* s, int n) {
    for (int i = 0; i < n; ++i) bcSimulationStep(s, 1.0f / 60, -1, 8, 0);
  }

  /// An object placed by code at (x, y, z) under parent, on the class given (the object takes it).
  CFWorldNodeSimulationObject* Object(const char* name, CFEntityClass* ec, float x, float y, float z,
                                      CFWorldNode* parent = nullptr, bool merged = false) {
    CFWorldNodeSimulationObject* o = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), name, parent);
    o->InitNode();
    const float p[4] = {x, y, z, 1};
    memcpy(o->transform->position, p, sizeof p);
    memcpy(o->nextTransform->position, p, sizeof p);
    o->simObjectType = EFSIMOBJECT_BODY;
    o->simObjectEntityClass = ec;
    o->propFlags.mergedCollision = merged ? 1 : 0;
    o->CreateBody();
    return o;
  }
  static CECSimBodyBox* Box(float x, float y, float z) {
    CECSimBodyBox* b = new ("File", 0, 0x1001) CIECSimBodyBox();
    b->box[0] = x, b->box[1] = y, b->box[2] = z;
    return b;
  }
  static CECSimBodyPlane* Plane() { return new ("File", 0, 0x1001) CIECSimBodyPlane(); }

  /// A private sim-body class record of the named class with the values and shape values.
  static qftools::EntityClassRecordDesc BodyClass(const std::string& name, const BodyValues& v,
                                                  const qftools::WorldScript& shape) {
    qftools::EntityClassRecordDesc d;
    d.name = name;
    d.kind = 1;
    qftools::WriteSimBodyValues(d.values, v);
    d.values.Append(shape);
    return qftools::WithSimClassLayout(d);
  }
  /// One display frame later (PostSimulation runs once per frame).
  static void NextFrame() { ++bFlipCount; }
};

}  // namespace simtest
