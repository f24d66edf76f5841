// Loading "SIMD" simulation data. The whole image is checked against its own size before anything is
// built from it: the arrays lie inside the file without overlapping the header or each other, every
// geometry index and composite chain stays within the geometry records, triangle lists lie within the
// geometry data, and every body, joint and controller reference the system builder follows resolves,
// under the file's numbering rules, to a member that exists. A refused file is logged and gives NULL.
// Triangle lists of bounded planes and triangle-list geometries lie in the geometry data: the records
// and the words after them up to the next array.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bCollision/joint.h"
#include "bCollision/simulationData.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"

namespace {

constexpr u32 kHeaderSize = sizeof(_TBSimulationData);
constexpr u32 kTriangleSize = 64;

struct Region {
  u64 start, end;
};

struct Checker {
  unsigned char* base;
  u32 size;
  const char* problem;
  bool Fail(const char* why) {
    if (!problem) problem = why;
    return false;
  }
};

/// An array of count records at offset: within the file, aligned, past the header; none when empty.
bool CheckArray(Checker& c, u32 offset, int count, u32 elem, const char* what, Region* out) {
  *out = {0, 0};
  if (count < 0) return c.Fail(what);
  if (count == 0) {
    // An empty array's offset is kept as a pointer; it must still point into the file.
    if (offset > c.size) return c.Fail(what);
    return true;
  }
  if (offset == 0 || (offset & 3) || offset < kHeaderSize) return c.Fail(what);
  const u64 end = (u64)offset + (u64)count * elem;
  if (end > c.size) return c.Fail(what);
  *out = {offset, end};
  return true;
}

bool Overlap(const Region& a, const Region& b) { return a.start < a.end && b.start < b.end && a.start < b.end && b.start < a.end; }

/// A controller or brake body reference: (value - 1), negative taken as 0, within the bodies.
bool BodyRef(int value, int noofBodies) {
  const long long b = (long long)value - 1 < 0 ? 0 : (long long)value - 1;
  return b < noofBodies;
}

bool CheckGeometries(Checker& c, _TBCollisionGeometryData* geoms, int noof, const Region& region) {
  for (int i = 0; i < noof; i++) {
    _TBCollisionGeometryData& g = geoms[i];
    if (g.type < 0 || g.type >= EBBODY_TYPES) return c.Fail("a geometry of a bad type");
    // A mesh, sphere list, user or combined geometry keeps addresses (its mesh, spheres, functions,
    // parts) in its record, which a file cannot give: the words would be taken as pointers.
    if (g.type == EBBODY_MESH || g.type == EBBODY_SPHERELIST || g.type == EBBODY_USER || g.type == EBBODY_COMBINED)
      return c.Fail("a geometry of a kind a file cannot hold");
    if (g.nextComposite != -1 && (g.nextComposite < 0 || g.nextComposite >= noof))
      return c.Fail("a composite chain past the geometries");
    if (g.type != EBBODY_BOUNDEDPLANE && g.type != EBBODY_TRIANGLELIST) continue;
    const u32 list = g.data.triList.list.raw();
    if (list == 0) continue;
    const int tris = g.data.triList.noof;
    const u64 at = (u64)((unsigned char*)&g - c.base) + list;
    if (tris < 0 || (list & 3) || at < region.start || at + (u64)tris * kTriangleSize > region.end)
      return c.Fail("a triangle list past the geometry data");
  }
  // Every chain ends: each walk stops at -1 or at a record an earlier walk finished; reaching a record
  // of its own walk again is a cycle.
  int* mark = nullptr;
  if (noof) {
    mark = (int*)bkHeapCalloc((unsigned)noof * sizeof(int), 0, "File", 0, 0x2009);
    if (!mark) return c.Fail("no memory to check the composite chains");
  }
  bool ok = true;
  for (int i = 0; i < noof && ok; i++) {
    for (int at = i; at != -1; at = geoms[at].nextComposite) {
      if (mark[at] == i + 1) {
        ok = c.Fail("a composite chain that does not end");
        break;
      }
      if (mark[at]) break;
      mark[at] = i + 1;
    }
  }
  if (mark) bkHeapFree(mark);
  return ok;
}

bool CheckReferences(Checker& c, _TBSimulationData* d) {
  const int bounding = (d->flags & BSIMDATAFLAG_BOUNDING) ? 1 : 0;
  if (bounding && d->noofBodies < 2) return c.Fail("a bounding flag without bounding and root records");
  const int systemBodies = d->noofBodies > 1 + bounding ? d->noofBodies - 1 - bounding : 0;
  const int systemJoints = d->noofJoints > 1 ? d->noofJoints - 1 : 0;
  _TBBodyData* bodies = d->body;
  for (int i = 0; i < d->noofBodies; i++) {
    if (i == bounding) continue;  // the root record makes no body
    const _TBBodyData& b = bodies[i];
    if (b.geometry < 0 || b.geometry >= d->noofGeoms) return c.Fail("a body's geometry past the geometries");
    int chassis = b.wheelChassisBody;
    if (bounding && chassis > 0) chassis--;
    if (chassis >= systemBodies) return c.Fail("a wheel's chassis past the bodies");
  }
  _TBJointData* joints = d->joint;
  for (int i = 1; i < d->noofJoints; i++) {
    const _TBJointData& j = joints[i];
    const long long body1 = (long long)j.body1 - 1 - bounding, body2 = (long long)j.body2 - 1 - bounding;
    if (!(j.flags & BSIMJOINTFLAG_WORLD) && (body1 < 0 || body1 >= systemBodies))
      return c.Fail("a joint's first body past the bodies");
    if (body2 < 0 || body2 >= systemBodies) return c.Fail("a joint's second body past the bodies");
  }
  _TBControllerData* controllers = d->controller;
  for (int i = 0; i < d->noofControllers; i++) {
    const _TBControllerData& k = controllers[i];
    switch (k.type) {
      case EBBODYCONTROLLER_STEERING: {
        const _TBBodySteeringControlData& s = k.parms.steering;
        if (s.noofJoints < 0 || s.noofJoints > 4) return c.Fail("a steering joint count past its list");
        for (int e = 0; e < s.noofJoints; e++) {
          const long long joint = (long long)s.joint[e] - 1 < 0 ? 0 : (long long)s.joint[e] - 1;
          if (joint < systemJoints && joints[joint + 1].type == EBJOINT_WHEEL) continue;
          const int body = s.joint[e] < 0 ? 0 : s.joint[e];
          if (body >= systemBodies) return c.Fail("a steering entry past the joints and bodies");
        }
        break;
      }
      case EBBODYCONTROLLER_GEARBOX: {
        const _TBBodyGearBoxControlData& g = k.parms.gearbox;
        if (g.noofBodies < 0 || g.noofBodies > 4) return c.Fail("a gearbox body count past its list");
        for (int e = 0; e < g.noofBodies; e++)
          if (!BodyRef(g.body[e], systemBodies)) return c.Fail("a gearbox body past the bodies");
        break;
      }
      case EBBODYCONTROLLER_BRAKE: {
        const _TBBodyBrakeControlData& b = k.parms.brake;
        if (b.noofBodies < 0 || b.noofBodies > 4) return c.Fail("a brake body count past its list");
        for (int e = 0; e < b.noofBodies; e++)
          if (!BodyRef(b.body[e], systemBodies)) return c.Fail("a brake body past the bodies");
        if (!BodyRef(b.referenceBody, systemBodies)) return c.Fail("a brake reference body past the bodies");
        break;
      }
      default:
        continue;  // the other kinds make no controller
    }
    if (!BodyRef(k.body, systemBodies)) return c.Fail("a controller's body past the bodies");
  }
  return true;
}

bool CheckData(Checker& c) {
  _TBSimulationData* d = (_TBSimulationData*)c.base;
  bkSwapResourceInfo(&d->resInfo);
  bkSwapWords32((unsigned char*)d + sizeof(_TBResourceInfo), (kHeaderSize - sizeof(_TBResourceInfo)) / 4);
  if (d->type != BSIMDATATYPE_PLAIN && d->type != BSIMDATATYPE_BIPED && d->type != BSIMDATATYPE_ROPE)
    return c.Fail("a bad system type");
  Region r[4];
  if (!CheckArray(c, d->geom.raw(), d->noofGeoms, sizeof(_TBCollisionGeometryData), "a geometry array past the file",
                  &r[0]) ||
      !CheckArray(c, d->body.raw(), d->noofBodies, sizeof(_TBBodyData), "a body array past the file", &r[1]) ||
      !CheckArray(c, d->joint.raw(), d->noofJoints, sizeof(_TBJointData), "a joint array past the file", &r[2]) ||
      !CheckArray(c, d->controller.raw(), d->noofControllers, sizeof(_TBControllerData),
                  "a controller array past the file", &r[3]))
    return false;
  for (int a = 0; a < 4; a++)
    for (int b = a + 1; b < 4; b++)
      if (Overlap(r[a], r[b])) return c.Fail("two arrays share bytes of the file");
  // The geometry data runs on past its records to the next array (or the end of the file): triangle
  // lists are kept there. It is all 32-bit words.
  Region geometryData = r[0];
  if (r[0].end) {
    geometryData.end = c.size & ~3u;
    for (int a = 1; a < 4; a++)
      if (r[a].end && r[a].start >= r[0].end && r[a].start < geometryData.end) geometryData.end = r[a].start;
    r[0] = geometryData;
  }
  for (int a = 0; a < 4; a++)
    if (r[a].end) bkSwapWords32(c.base + r[a].start, (unsigned)((r[a].end - r[a].start) / 4));
  // The collision-exclude bytes of a body record are single bytes: put them back as they were.
  for (int i = 0; i < d->noofBodies; i++) {
    unsigned int* words = (unsigned int*)(c.base + r[1].start + (u64)i * sizeof(_TBBodyData));
    const size_t w = offsetof(_TBBodyData, noStaticColl) / 4;
    words[w] = bkBigEndian32(words[w]);
    words[w + 1] = bkBigEndian32(words[w + 1]);
    _TBBodyData* b = (_TBBodyData*)words;
    b->pad = bkBigEndian16(b->pad);
  }
  auto at = [&](u32 offset) { return offset ? c.base + offset : nullptr; };
  d->geom = (_TBCollisionGeometryData*)at(d->geom.raw());
  d->body = (_TBBodyData*)at(d->body.raw());
  d->joint = (_TBJointData*)at(d->joint.raw());
  d->controller = (_TBControllerData*)at(d->controller.raw());
  if (!CheckGeometries(c, d->geom, d->noofGeoms, r[0])) return false;
  if (!CheckReferences(c, d)) return false;
  for (int i = 0; i < d->noofGeoms; i++) {
    _TBCollisionGeometryData& g = d->geom[i];
    if (g.type != EBBODY_BOUNDEDPLANE && g.type != EBBODY_TRIANGLELIST) continue;
    _TBCollisionTriangleList& t = g.data.triList;
    const u32 list = t.list.raw();
    t.list = list ? (_TBCollisionTriangle*)((unsigned char*)&g + list) : nullptr;
    // The file holds no bounds list; a stored word is no address.
    t.boundsList = nullptr;
  }
  return true;
}

void* DataFixup(unsigned char* image, int size, void*);
// What the record of fixed images names simulation data by: the loader's fix-up function.
const void* const kDataKind = (const void*)(uintptr_t)&DataFixup;

}  // namespace

_TBSimulationData* bFixupSimulationData(unsigned char* image, int size) {
  if (!image || size < (int)kHeaderSize || ((uintptr_t)image & 3)) {
    bkPrintf("Simulation data refused: %d bytes cannot hold its header\n", size);
    return nullptr;
  }
  if (bkImageFixedUpKind(image, (unsigned int)size) == kDataKind) return (_TBSimulationData*)image;
  if (bkImageFixedUp(image, (unsigned int)size)) {
    bkPrintf("Simulation data refused: its image was made as another kind of resource already\n");
    return nullptr;
  }
  Checker c = {image, (u32)size, nullptr};
  if (!CheckData(c)) {
    bkPrintf("Simulation data refused: %s\n", c.problem ? c.problem : "malformed");
    return nullptr;
  }
  if (!bkNoteImageFixedUp(image, (unsigned int)size, kDataKind)) {
    bkPrintf("Simulation data refused: no room to record it as fixed up\n");
    return nullptr;
  }
  return (_TBSimulationData*)image;
}

namespace {
void* DataFixup(unsigned char* image, int size, void*) { return bFixupSimulationData(image, size); }
}  // namespace

_TBSimulationData* bLoadSimulationDataByCRC(_TBPackageIndex* pakIndex, unsigned int crc) {
  return (_TBSimulationData*)bkLoadFixedUpFile(pakIndex, crc, DataFixup, nullptr);
}

void bDeleteSimulationData(_TBSimulationData* data) {
  if (!data) return;
  if (data->resInfo.packageId.loaded) return;
  bkForgetFixedUpImages(data, 1);
  bkHeapFree(data);
}
