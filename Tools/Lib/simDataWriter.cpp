// The simulation-data writer.
#include "simDataWriter.h"

#include <string.h>

#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

uint32_t W(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

namespace {

void PutFloats(ImageWriter& w, const float* f, int n) {
  for (int i = 0; i < n; i++) w.Put32(W(f[i]));
}

}  // namespace

std::vector<uint8_t> BuildSimulationData(const SimData& d) {
  ImageWriter w;
  const std::vector<uint8_t> info = ResourceImage(0, {}, 0, d.crc);
  w.PutBytes(info.data(), info.size());
  w.Put32((uint32_t)d.type);
  w.Put32((uint32_t)d.flags);
  w.PutZeros(8);
  w.Put32((uint32_t)d.geometries.size());
  w.Put32((uint32_t)d.bodies.size());
  w.Put32((uint32_t)d.joints.size());
  w.Put32((uint32_t)d.controllers.size());
  w.PutZeros(16);  // the array offsets, set as the arrays are written

  if (!d.geometries.empty()) {
    const size_t base = w.Size();
    w.Set32(simd::kGeom, (uint32_t)base);
    for (const SimGeometry& g : d.geometries) {
      w.Put32((uint32_t)g.type);
      w.Put32(W(g.mass));
      w.Put32((uint32_t)g.flags);
      w.Put32((uint32_t)g.nextComposite);
      PutFloats(w, g.offset, 4);
      for (uint32_t word : g.data) w.Put32(word);
    }
    // Triangle lists after the records; each list word is relative to its own record.
    for (size_t i = 0; i < d.geometries.size(); i++) {
      const SimGeometry& g = d.geometries[i];
      const size_t record = base + i * simd::kGeomSize;
      if (g.type == 4) w.Set32(record + simd::kGeomList, g.listAt);  // a bounded plane
      if (g.type != 21 || g.triangles.empty()) continue;             // a triangle list
      w.Set32(record + simd::kGeomNoof, (uint32_t)g.triangles.size());
      w.Set32(record + simd::kGeomList, (uint32_t)(w.Size() - record));
      for (const auto& t : g.triangles) PutFloats(w, t.data(), 16);
    }
  }
  if (!d.bodies.empty()) {
    w.Set32(simd::kBody, (uint32_t)w.Size());
    for (const SimBody& b : d.bodies) {
      PutFloats(w, b.position, 4);
      PutFloats(w, b.orientation, 4);
      w.Put32((uint32_t)b.geometry);
      w.Put32(b.childCrc);
      w.Put32(b.parentCrc);
      w.Put32((uint32_t)b.material);
      w.Put32(b.crc);
      w.Put32((uint32_t)b.flags);
      w.PutBytes(b.exclude, 6);
      w.Put16(0);
      PutFloats(w, b.cogOffset, 4);
      w.Put32((uint32_t)b.wheelChassisBody);
      w.PutZeros(12);
    }
  }
  if (!d.joints.empty()) {
    w.Set32(simd::kJoint, (uint32_t)w.Size());
    for (const SimJoint& j : d.joints) {
      w.Put32((uint32_t)j.type);
      w.Put32((uint32_t)j.body1);
      w.Put32((uint32_t)j.body2);
      w.Put32((uint32_t)j.jointDepth);
      PutFloats(w, j.offset1, 4);
      PutFloats(w, j.offset2, 4);
      PutFloats(w, j.majorAxis, 4);
      w.Put32(j.crc);
      w.Put32((uint32_t)j.flags);
      w.Put32(W(j.maxForce));
      w.Put32(0);
      for (uint32_t word : j.parms) w.Put32(word);
    }
  }
  if (!d.controllers.empty()) {
    w.Set32(simd::kController, (uint32_t)w.Size());
    for (const SimController& c : d.controllers) {
      w.Put32((uint32_t)c.type);
      w.Put32((uint32_t)c.body);
      w.Put32(c.crc);
      w.Put32(0);
      for (uint32_t word : c.parms) w.Put32(word);
    }
  }
  return w.Bytes();
}

SimData SampleVehicleData() {
  SimData d;
  d.type = 0;
  d.flags = 0x2;
  d.crc = StringCRC("vehicle");
  auto sphere = [](float r, float mass, int next, int flags) {
    SimGeometry g;
    g.type = 14;
    g.mass = mass;
    g.flags = flags;
    g.nextComposite = next;
    g.data[3] = W(1.0f);
    g.data[4] = W(r);
    return g;
  };
  d.geometries.push_back(sphere(0.5f, 2.0f, 1, 0x1));
  d.geometries.push_back(sphere(0.5f, 2.0f, -1, 0x1));
  d.geometries.back().offset[0] = 1.0f;
  SimGeometry plane;
  plane.type = 4;
  plane.mass = 0.0f;
  plane.data[0] = 2;  // two triangles, its own
  d.geometries.push_back(plane);
  SimGeometry list;
  list.type = 21;
  list.mass = 3.0f;
  list.flags = 0x4;
  list.triangles.push_back({0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0});
  list.triangles.push_back({0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  d.geometries.push_back(list);
  d.geometries.push_back(sphere(0.3f, 1.0f, -1, 0));

  SimBody bounding, root, chassis, wheel, flat;
  bounding.geometry = 0;
  bounding.crc = StringCRC("bounds");
  root.geometry = -1;  // the root record makes no body
  chassis.geometry = 0;
  chassis.crc = StringCRC("chassis");
  chassis.position[1] = 1.0f;
  chassis.childCrc = StringCRC("body");
  chassis.exclude[1] = 1;
  chassis.exclude[5] = 1;
  wheel.geometry = 4;
  wheel.crc = StringCRC("wheel");
  wheel.position[0] = 1.5f;
  wheel.wheelChassisBody = 1;  // less one for the bounding record: the chassis
  wheel.flags = 0x6;
  flat.geometry = 2;
  flat.crc = StringCRC("flat");
  flat.flags = 0x1;
  flat.material = 3;
  d.bodies = {bounding, root, chassis, wheel, flat};

  SimJoint rootJoint, axle, hang;
  axle.type = 10;  // a wheel joint
  axle.body1 = 2;  // less two with the bounding record: the chassis
  axle.body2 = 3;
  axle.crc = StringCRC("axle");
  axle.jointDepth = 1;
  axle.parms[0] = W(0.25f);
  hang.type = 1;
  hang.flags = 0x1;  // anchored to the world
  hang.body2 = 4;
  hang.offset1[1] = 5.0f;
  hang.crc = StringCRC("hang");
  hang.maxForce = 100.0f;
  d.joints = {rootJoint, axle, hang};

  SimController steering, gearbox, brake, motor;
  steering.type = 5;
  steering.body = 1;
  steering.crc = StringCRC("steering");
  steering.parms[1] = 1;  // one joint entry: the axle
  steering.parms[8] = 1;
  gearbox.type = 4;
  gearbox.body = 1;
  gearbox.crc = StringCRC("gearbox");
  gearbox.parms[simd::kGearboxBody / 4] = 2;
  gearbox.parms[simd::kGearboxTorque / 4] = W(1.0f);
  gearbox.parms[simd::kGearboxNoofBodies / 4] = 1;
  brake.type = 6;
  brake.body = 0;  // taken as the first body
  brake.crc = StringCRC("brake");
  brake.parms[simd::kBrakeBody / 4] = W(-4);  // taken as the first body
  brake.parms[simd::kBrakeReference / 4] = 1;
  brake.parms[simd::kBrakeNoofBodies / 4] = 1;
  motor.type = 3;
  motor.body = 99;  // a motor makes no controller: its body is not followed
  d.controllers = {steering, gearbox, brake, motor};
  return d;
}

}  // namespace qftools
