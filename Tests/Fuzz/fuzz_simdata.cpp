// "SIMD" simulation data made twice from an in-memory package, every reference the system builder
// follows read through (geometries and their composite chains and triangle lists, bodies, joints and
// the controllers' body and joint entries), and a system built from the data and deleted again.
#define QF_FUZZ_KERNEL
#include "bCollision/simulationData.h"
#include "bCollision/simulationSystem.h"
#include "fuzzSupport.h"
#include "simDataWriter.h"

namespace {

void Use(_TBSimulationData* d) {
  size_t sum = 0;
  for (int i = 0; i < d->noofGeoms; i++) {
    const _TBCollisionGeometryData& g = d->geom.get()[i];
    int steps = 0;
    for (int at = i; at != -1 && steps <= d->noofGeoms; at = d->geom.get()[at].nextComposite, steps++)
      sum += (size_t)d->geom.get()[at].type;
    if ((g.type == EBBODY_BOUNDEDPLANE || g.type == EBBODY_TRIANGLELIST) && g.data.triList.list) {
      const _TBCollisionTriangle* t = g.data.triList.list;
      for (int k = 0; k < g.data.triList.noof; k++) sum += (size_t)(t[k].normal[1] > 0.0f);
    }
  }
  const int bounding = (d->flags & BSIMDATAFLAG_BOUNDING) ? 1 : 0;
  for (int i = 0; i < d->noofBodies; i++) {
    const _TBBodyData& b = d->body.get()[i];
    if (i == bounding) continue;  // the root record makes no body
    sum += (size_t)d->geom.get()[b.geometry].flags;
    if (b.wheelChassisBody >= 0) {
      const int chassis = bounding && b.wheelChassisBody > 0 ? b.wheelChassisBody - 1 : b.wheelChassisBody;
      sum += (size_t)d->body.get()[chassis + 1 + bounding].crc;  // a system body's record
    }
  }
  for (int i = 1; i < d->noofJoints; i++) {
    const _TBJointData& j = d->joint.get()[i];
    sum += (size_t)d->body.get()[j.body2].crc;  // the record of system body (body2 - 1 - bounding)
    if (!(j.flags & BSIMJOINTFLAG_WORLD)) sum += (size_t)d->body.get()[j.body1].crc;
  }
  for (int i = 0; i < d->noofControllers; i++) {
    const _TBControllerData& c = d->controller.get()[i];
    if (c.type == EBBODYCONTROLLER_GEARBOX)
      for (int e = 0; e < c.parms.gearbox.noofBodies; e++) sum += (size_t)c.parms.gearbox.body[e];
    if (c.type == EBBODYCONTROLLER_BRAKE)
      for (int e = 0; e < c.parms.brake.noofBodies; e++) sum += (size_t)c.parms.brake.body[e];
    if (c.type == EBBODYCONTROLLER_STEERING)
      for (int e = 0; e < c.parms.steering.noofJoints; e++) sum += (size_t)c.parms.steering.joint[e];
  }
  qffuzz::Touch(sum);
  for (int flags : {BSIMSYSTEMFLAG_BODIES, BSIMSYSTEMFLAG_BODIES | BSIMSYSTEMFLAG_ALLFIXED}) {
    if (_TBSimulationSystem* s = bcSystemCreate(nullptr, d, flags, 1, nullptr, 0, nullptr, 1)) {
      qffuzz::Touch((size_t)s->noofBodies);
      bcSystemDelete(s);
    }
  }
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("vehicle", qftools::BuildSimulationData(qftools::SampleVehicleData()));
  seeds.Add("ragdoll", qftools::BuildSimulationData(qftools::SampleRagdollData()));
  qftools::SimData rope;
  rope.type = 2;
  seeds.Add("empty", qftools::BuildSimulationData(rope));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_SIMULATIONDATA, "SIMD", data, size,
                            [](_TBResourceInfo* r) { Use((_TBSimulationData*)r); });
}
