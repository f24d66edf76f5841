// The fixture of the system-object tests: system objects placed by code whose simulation-data
// resources are filled by the test, the sample ragdoll's data (and a variant whose torso is a
// composite), and collision nodes read from their records.
#pragma once
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/simulationSystem.h"
#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "simDataWriter.h"
#include "simobject_support.h"
#include "worldScriptWriterPhysics.h"

namespace simtest {

class SystemObjectTest : public SimObjectTest {
 protected:
  void TearDown() override {
    // The resources go with their nodes and must not free the data; the data go after the systems.
    for (CFResource* r : resources_) r->simulationDataPtr = nullptr;
    SimObjectTest::TearDown();
    for (_TBSimulationData* d : data_) bDeleteSimulationData(d);
  }
  _TBSimulationData* Data(const qftools::SimData& source) {
    const std::vector<uint8_t> image = qftools::BuildSimulationData(source);
    _TBSimulationData* d = bFixupSimulationData(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(d, nullptr);
    if (d) d->resInfo.packageId32 = 0;
    data_.push_back(d);
    return d;
  }
  _TBSimulationData* Ragdoll() { return Data(qftools::SampleRagdollData()); }
  /// The sample ragdoll with a pelvis of two parts: its capsule and a sphere beside it.
  _TBSimulationData* RagdollWithCompositeTorso() {
    qftools::SimData d = qftools::SampleRagdollData();
    qftools::SimGeometry extra;
    extra.mass = 0.05f;
    extra.offset[0] = 0.1f;
    extra.data[3] = qftools::W(1.0f);
    extra.data[4] = qftools::W(0.08f);
    extra.flags = d.geometries[0].flags = 0x1;  // parts of a composite
    d.geometries.push_back(extra);
    d.geometries[0].nextComposite = (int32_t)d.geometries.size() - 1;
    return Data(d);
  }
  /// A system object at (0, y, 0) on the class given (a plain system's when none) whose data resource
  /// has no data yet.
  CFWorldNodeSimulationObject* SystemObject(const char* name, float y, CFWorldNode* parent = nullptr,
                                            CECSimSystem* ec = nullptr) {
    CFWorldNodeSimulationObject* o = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), name, parent);
    o->InitNode();
    const float p[4] = {0, y, 0, 1};
    memcpy(o->transform->position, p, sizeof p);
    memcpy(o->nextTransform->position, p, sizeof p);
    o->simObjectType = EFSIMOBJECT_SYSTEM;
    o->simObjectEntityClass = ec ? ec : new ("File", 0, 0x1001) CIECSimSystem();
    o->simulationDataResource = new ("File", 0, 0x1001) CFResource(0, name, EFRESCLIENT_SIMULATIONDATA);
    resources_.push_back(o->simulationDataResource);
    return o;
  }
  /// A collision node read from its record under parent (it joins the simulation's space).
  CFWorldNodeCollisionNode* CollisionNode(const char* name, CFWorldNode* parent) {
    CFWorldNodeCollisionNode* n = Add(new ("File", 0, 0x1001) CFWorldNodeCollisionNode(), name, parent);
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
    qftools::WriteCollisionNodeRecord(s, qftools::CollisionNodeRecordDesc());
    script = worldtest::Form(s, true);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = 1;
    world->parseStatus = EFPARSESTATUS_PARSING;
    n->ParseNode(world);
    return n;
  }
  std::vector<_TBSimulationData*> data_;
  std::vector<CFResource*> resources_;
};

}  // namespace simtest
