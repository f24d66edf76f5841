// "SIMD" simulation data: a written vehicle loads to the image of what was written, field by field;
// empty arrays, list words and package-owned blocks behave; and malformed files are refused whole.
#include <ctype.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/joint.h"
#include "bCollision/simulationData.h"
#include "bKernel/crc.h"
#include "bKernel/package.h"
#include "packageWriter.h"
#include "simDataWriter.h"
#include "toolImage.h"

namespace {

using discfix::Get32;
using discfix::HeapCopy;
using discfix::Set32;
using qftools::SimData;
namespace simd = qftools::simd;

// Gives the load tests one way from a written image to live data. It builds on the disc fixture
// because the malformed cases further down also put packages on a disc and read the log.
class SimDataLoad : public discfix::DiscTest {
 protected:
  // Returns NULL when the fix-up refuses the image. The fix-up works in place, so it gets a heap
  // copy; the caller's vector keeps its file form and can be loaded again or spoilt afterwards. A
  // caller that gets data back must pass it to bDeleteSimulationData.
  _TBSimulationData* Load(const std::vector<uint8_t>& image) {
    _TBSimulationData* d = bFixupSimulationData(HeapCopy(image), (int)image.size());
    // No package owns this copy, so its package id is cleared. Data that belongs to a package is
    // left alone by bDeleteSimulationData, as the in-memory package test shows.
    if (d) d->resInfo.packageId32 = 0;
    return d;
  }
};

// Compares loaded data with its source record by record. The four counts are asserted before any
// loop, because the loops run over the source's sizes and would index past a shorter loaded array.
// A failed ASSERT leaves only this function; the calling test carries on.
void ExpectSame(const SimData& s, const _TBSimulationData* d) {
  EXPECT_EQ(d->type, s.type);
  EXPECT_EQ(d->flags, s.flags);
  EXPECT_EQ(d->resInfo.crc, s.crc);
  ASSERT_EQ(d->noofGeoms, (int)s.geometries.size());
  ASSERT_EQ(d->noofBodies, (int)s.bodies.size());
  ASSERT_EQ(d->noofJoints, (int)s.joints.size());
  ASSERT_EQ(d->noofControllers, (int)s.controllers.size());
  for (size_t i = 0; i < s.geometries.size(); i++) {
    const qftools::SimGeometry& g = s.geometries[i];
    const _TBCollisionGeometryData& l = d->geom.get()[i];
    EXPECT_EQ(l.type, g.type) << i;
    // Compared exactly, with no tolerance: a float must come through the file unrounded.
    EXPECT_EQ(l.mass, g.mass) << i;
    EXPECT_EQ(l.flags, g.flags) << i;
    EXPECT_EQ(l.nextComposite, g.nextComposite) << i;
    EXPECT_EQ(memcmp(l.offset, g.offset, 16), 0) << i;
    // These two types keep a triangle list in the geometry's data, whose list word becomes an
    // address on loading. It can't be compared with the source as raw words, so the two are
    // handled apart from the other shapes.
    if (g.type == EBBODY_BOUNDEDPLANE || g.type == EBBODY_TRIANGLELIST) {
      const _TBCollisionTriangle* list = l.data.triList.list;
      if (g.type == EBBODY_BOUNDEDPLANE) {
        // listAt counts bytes from the geometry's own record, not from the start of the file, so
        // the loaded address must be the record's address plus listAt. Only the address is checked
        // for a bounded plane, not the triangles behind it.
        EXPECT_EQ((const unsigned char*)list, (const unsigned char*)&l + g.listAt) << i;
      } else {
        ASSERT_EQ(l.data.triList.noof, (int)g.triangles.size());
        // A triangle is three vertices and a normal of four floats each: 4 x 16 = 64 bytes.
        for (size_t t = 0; t < g.triangles.size(); t++)
          EXPECT_EQ(memcmp(&list[t], g.triangles[t].data(), 64), 0) << i << " " << t;
      }
      // The list must come out of loading without a bounds list.
      EXPECT_EQ(l.data.triList.boundsList.get(), nullptr);
    } else {
      // What the words mean depends on the type, so they are compared as raw bits. This is
      // stricter than comparing floats: 0 and -0 would differ here.
      EXPECT_EQ(memcmp(l.data.words, g.data, sizeof g.data), 0) << i;
    }
  }
  for (size_t i = 0; i < s.bodies.size(); i++) {
    const qftools::SimBody& b = s.bodies[i];
    const _TBBodyData& l = d->body.get()[i];
    EXPECT_EQ(memcmp(l.position, b.position, 16), 0) << i;
    EXPECT_EQ(memcmp(l.orientation, b.orientation, 16), 0) << i;
    EXPECT_EQ(l.geometry, b.geometry) << i;
    EXPECT_EQ(l.childCrc, b.childCrc) << i;
    EXPECT_EQ(l.parentCrc, b.parentCrc) << i;
    EXPECT_EQ(l.material, b.material) << i;
    EXPECT_EQ(l.crc, b.crc) << i;
    EXPECT_EQ(l.flags, b.flags) << i;
    // The loaded record keeps these as six named bytes and the source as one array. The order here
    // must follow that of SimBody's exclude, or the comparison below pairs the wrong flags.
    const unsigned char exclude[6] = {l.noStaticColl, l.onlyStaticColl, l.noMeshColl,
                                      l.onlyMeshColl, l.noDisbledColl, l.noCameraColl};
    EXPECT_EQ(memcmp(exclude, b.exclude, 6), 0) << i;
    EXPECT_EQ(memcmp(l.cogOffset, b.cogOffset, 16), 0) << i;
    EXPECT_EQ(l.wheelChassisBody, b.wheelChassisBody) << i;
  }
  for (size_t i = 0; i < s.joints.size(); i++) {
    const qftools::SimJoint& j = s.joints[i];
    const _TBJointData& l = d->joint.get()[i];
    EXPECT_EQ(l.type, j.type) << i;
    EXPECT_EQ(l.body1, j.body1) << i;
    EXPECT_EQ(l.body2, j.body2) << i;
    EXPECT_EQ(l.jointDepth, j.jointDepth) << i;
    EXPECT_EQ(memcmp(l.offset1, j.offset1, 16), 0) << i;
    EXPECT_EQ(memcmp(l.offset2, j.offset2, 16), 0) << i;
    EXPECT_EQ(memcmp(l.majorAxis, j.majorAxis, 16), 0) << i;
    EXPECT_EQ(l.crc, j.crc) << i;
    EXPECT_EQ(l.flags, j.flags) << i;
    EXPECT_EQ(l.maxForce, j.maxForce) << i;
    EXPECT_EQ(memcmp(l.parms, j.parms, sizeof j.parms), 0) << i;
  }
  for (size_t i = 0; i < s.controllers.size(); i++) {
    const qftools::SimController& c = s.controllers[i];
    const _TBControllerData& l = d->controller.get()[i];
    EXPECT_EQ(l.type, c.type) << i;
    EXPECT_EQ(l.body, c.body) << i;
    EXPECT_EQ(l.crc, c.crc) << i;
    // Raw words again, as the layout depends on the controller's type. The named views of these
    // words are sampled in the vehicle test below.
    EXPECT_EQ(memcmp(l.parms.words, c.parms, sizeof c.parms), 0) << i;
  }
}

TEST_F(SimDataLoad, AWrittenVehicleLoadsAsItWasWritten) {
  const SimData src = qftools::SampleVehicleData();
  const std::vector<uint8_t> image = qftools::BuildSimulationData(src);
  _TBSimulationData* d = Load(image);
  ASSERT_NE(d, nullptr);
  ExpectSame(src, d);
  // ExpectSame sees the parameters only as words. Reading one float and one integer by name also
  // shows that the gearbox and steering layouts put those words where the engine looks for them.
  EXPECT_EQ(d->controller.get()[1].parms.gearbox.torqueGraph, 1.0f);
  EXPECT_EQ(d->controller.get()[0].parms.steering.joint[0], 1);
  // The same block again is recognised as this run's, not swapped twice.
  EXPECT_EQ(bFixupSimulationData((unsigned char*)d, (int)image.size()), d);
  // Getting the same pointer back isn't enough, so the contents are compared again. A second swap
  // would reverse each count's bytes: the vehicle's 5 bodies would read as 83886080.
  ExpectSame(src, d);
  bDeleteSimulationData(d);
}

TEST_F(SimDataLoad, EmptyArraysAndListWordsStayZero) {
  SimData s;
  s.type = 2;
  _TBSimulationData* d = Load(qftools::BuildSimulationData(s));
  ASSERT_NE(d, nullptr) << "no geometry, bodies, joints or controllers";
  EXPECT_EQ(d->noofGeoms, 0);
  // Array offsets count from the start of the image, so an empty array's zero has to become NULL.
  // Treated like any other offset it would give the address of the header.
  EXPECT_EQ(d->geom.get(), nullptr);
  EXPECT_EQ(d->body.get(), nullptr);
  EXPECT_EQ(d->joint.get(), nullptr);
  EXPECT_EQ(d->controller.get(), nullptr);
  bDeleteSimulationData(d);

  s = qftools::SampleVehicleData();
  s.geometries[2].listAt = 0;  // the bounded plane names no triangles
  d = Load(qftools::BuildSimulationData(s));
  ASSERT_NE(d, nullptr);
  // raw() gives the stored word rather than an address. Zero must stay zero: the list is relative
  // to its record, so adding 0 would make the record itself pass for a triangle.
  EXPECT_EQ(d->geom.get()[2].data.triList.list.raw(), 0u);
  bDeleteSimulationData(d);
}

// Runs two rounds of load, find, delete and release on one open package. The data lives inside the
// package's own image, so both rounds must find the same block with its contents whole.
TEST_F(SimDataLoad, DataOfAnInMemoryPackageSurvivesItsDeleteAndIsMadeAgain) {
  const SimData src = qftools::SampleVehicleData();
  std::vector<uint8_t> pkg =
      qftools::BuildPackage("t", {{"car", qftools::BuildSimulationData(src), {qftools::Tag("SIMD")}}});
  _TBPackageIndex* p = bFixupPackage("t.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  const unsigned int crc = bkStringCRC("car", 0);
  _TBSimulationData* first = nullptr;
  for (int round = 0; round < 2; ++round) {
    // The mask has only the simulation data bit set, and the result is the number of resources
    // loaded: the one "car" entry.
    ASSERT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_SIMULATIONDATA, 0, 0), 1);
    _TBSimulationData* d = (_TBSimulationData*)bkFindResourceByCRC(EBRESTYPE_SIMULATIONDATA, crc, p->id, 0, 1);
    ASSERT_NE(d, nullptr);
    if (!first) first = d;
    EXPECT_EQ(d, first);
    EXPECT_TRUE(d->resInfo.packageId.loaded);
    bDeleteSimulationData(d);  // the block belongs to the package: nothing is freed or spoilt
    // Read after the delete on purpose. The count and the chassis crc would show a block that had
    // been freed or overwritten, and in the second round one that had been swapped again.
    EXPECT_EQ(d->noofBodies, 5);
    EXPECT_EQ(d->body.get()[2].crc, qftools::StringCRC("chassis"));
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
  }
  bkClosePackage(p);
  // Once its package is closed, no image may still be counted as fixed up.
  EXPECT_EQ(bkNoofFixedUpImages(), 0u);
}

// --- malformed files ---

size_t Record(const std::vector<uint8_t>& m, size_t array, size_t elem, size_t i) { return Get32(m, array) + elem * i; }
// These helpers give byte offsets into the written image, found through the array offset stored in
// its header: Geom(m, 4) is the word at kGeom plus 4 x kGeomSize. A mutation must therefore look
// up its record before it spoils that array's offset.
size_t Geom(const std::vector<uint8_t>& m, size_t i) { return Record(m, simd::kGeom, simd::kGeomSize, i); }
size_t Body(const std::vector<uint8_t>& m, size_t i) { return Record(m, simd::kBody, simd::kBodySize, i); }
size_t Joint(const std::vector<uint8_t>& m, size_t i) { return Record(m, simd::kJoint, simd::kJointSize, i); }
// Points at the controller's parameter block, not at its record. A case that needs a field of the
// record itself takes kControllerParms off again.
size_t Parms(const std::vector<uint8_t>& m, size_t i) {
  return Record(m, simd::kController, simd::kControllerSize, i) + simd::kControllerParms;
}

// One way to spoil a good image. The name also becomes the test's name, so it must stay unique
// once its punctuation and spaces are replaced.
struct Malformed {
  const char* name;
  // Takes the vector by reference, so a case can shorten the image as well as overwrite words in
  // it.
  std::function<void(std::vector<uint8_t>&)> mutate;
};

// Each case breaks one rule in an otherwise good sample vehicle, so a refusal can be put down to
// that rule. The numbers are tied to the sample: it has five geometries, 0 to 4, which makes 5 the
// first bad index. 0xFFFFFFFF stands for -1 in a signed count or index.
const Malformed kMalformed[] = {
    {"truncated header", [](std::vector<uint8_t>& m) { m.resize(60); }},
    {"truncated controllers", [](std::vector<uint8_t>& m) { m.resize(m.size() - 8); }},
    {"geometry count past the file", [](std::vector<uint8_t>& m) { Set32(m, simd::kNoofGeoms, 1000); }},
    {"negative joint count", [](std::vector<uint8_t>& m) { Set32(m, simd::kNoofJoints, 0xFFFFFFFF); }},
    {"body offset past the file", [](std::vector<uint8_t>& m) { Set32(m, simd::kBody, (uint32_t)m.size()); }},
    {"empty array offset past the file", [](std::vector<uint8_t>& m) {
       // With a count of zero nothing would be read from the array, yet an offset beyond the end
       // must still be refused. Zero is the offset an empty array may have.
       Set32(m, simd::kNoofControllers, 0);
       Set32(m, simd::kController, (uint32_t)m.size() + 4);
     }},
    {"misaligned joints", [](std::vector<uint8_t>& m) { Set32(m, simd::kJoint, Get32(m, simd::kJoint) + 2); }},
    {"controllers over the header", [](std::vector<uint8_t>& m) { Set32(m, simd::kController, 40); }},
    {"joints over the bodies", [](std::vector<uint8_t>& m) { Set32(m, simd::kJoint, Get32(m, simd::kBody)); }},
    {"bodies without an offset", [](std::vector<uint8_t>& m) { Set32(m, simd::kBody, 0); }},
    {"bad system type", [](std::vector<uint8_t>& m) { Set32(m, simd::kType, 3); }},
    {"bounding flag without its records", [](std::vector<uint8_t>& m) { Set32(m, simd::kNoofBodies, 1); }},
    {"bad geometry type", [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 4) + simd::kGeomType, EBBODY_TYPES); }},
    {"a mesh geometry, whose record would be taken for a mesh's addresses",
     [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 4) + simd::kGeomType, EBBODY_MESH); }},
    {"a sphere-list geometry", [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 4) + simd::kGeomType, EBBODY_SPHERELIST); }},
    {"a user geometry, whose record would be taken for its functions",
     [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 4) + simd::kGeomType, EBBODY_USER); }},
    {"a combined geometry", [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 4) + simd::kGeomType, EBBODY_COMBINED); }},
    {"body geometry at its count", [](std::vector<uint8_t>& m) { Set32(m, Body(m, 3) + simd::kBodyGeometry, 5); }},
    {"negative body geometry", [](std::vector<uint8_t>& m) { Set32(m, Body(m, 2) + simd::kBodyGeometry, 0xFFFFFFFF); }},
    {"composite chain past the geometries", [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 0) + simd::kGeomNext, 5); }},
    {"cyclic composite chain", [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 1) + simd::kGeomNext, 0); }},
    {"composite chain to itself", [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 4) + simd::kGeomNext, 4); }},
    {"triangle list past the geometry data",
     [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 3) + simd::kGeomList, 0x10000); }},
    {"triangle count past the geometry data",
     [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 3) + simd::kGeomNoof, 40); }},
    {"bounded plane list reaching into the bodies",
     [](std::vector<uint8_t>& m) { Set32(m, Geom(m, 2) + simd::kGeomNoof, 200); }},
    {"joint body beyond the bodies", [](std::vector<uint8_t>& m) { Set32(m, Joint(m, 1) + simd::kJointBody2, 5); }},
    {"joint body on the root record", [](std::vector<uint8_t>& m) { Set32(m, Joint(m, 1) + simd::kJointBody1, 1); }},
    {"world joint body2 beyond the bodies",
     [](std::vector<uint8_t>& m) { Set32(m, Joint(m, 2) + simd::kJointBody2, 0x7FFFFFFF); }},
    {"controller body beyond the bodies",
     [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 0) - simd::kControllerParms + simd::kControllerBody, 4); }},
    {"steering entry beyond the joints and bodies",
     [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 0) + simd::kSteeringJoint, 3); }},
    {"steering count past its list", [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 0) + simd::kSteeringNoofJoints, 5); }},
    {"gearbox body beyond the bodies", [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 1) + simd::kGearboxBody, 4); }},
    {"gearbox count past its list", [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 1) + simd::kGearboxNoofBodies, 9); }},
    {"brake body beyond the bodies", [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 2) + simd::kBrakeBody, 0x40000000); }},
    {"brake reference beyond the bodies", [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 2) + simd::kBrakeReference, 4); }},
    {"brake count past its list", [](std::vector<uint8_t>& m) { Set32(m, Parms(m, 2) + simd::kBrakeNoofBodies, 0xFFFFFFFF); }},
    {"wheel chassis beyond the bodies", [](std::vector<uint8_t>& m) { Set32(m, Body(m, 3) + simd::kBodyWheelChassis, 4); }},
};

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second base.
class MalformedSimData : public SimDataLoad, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedSimData, IsRefusedWithALogLine) {
  const Malformed& c = GetParam();
  std::vector<uint8_t> image = qftools::BuildSimulationData(qftools::SampleVehicleData());
  {
    // Shows that the refusals below come from the mutation and not from the sample. Load works on
    // a copy, so image is still in file form when it is spoilt.
    _TBSimulationData* good = Load(image);
    ASSERT_NE(good, nullptr) << "the image loads before it is spoilt";
    bDeleteSimulationData(good);
  }
  c.mutate(image);
  // Read from a package on the disc: the refused block is freed by the loader.
  Put("t.gcp", qftools::BuildPackage("t", {{"car", image, {qftools::Tag("SIMD")}}}));
  _TBPackageIndex* p = bkOpenPackage("t");
  ASSERT_NE(p, nullptr);
  // The mask asks for every type, and 0 means that not one resource was loaded. The log is
  // captured around this call alone, so the line found in it comes from this load.
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("Simulation data refused"), std::string::npos) << log;
  bkClosePackage(p);
  // And in place in an in-memory package.
  std::vector<uint8_t> pkg = qftools::BuildPackage("t", {{"car", image, {qftools::Tag("SIMD")}}});
  // The same spoilt image takes the other route, where the data is fixed up inside the package's
  // block instead of in one read from the disc. Both routes must refuse it with the same log line.
  p = bFixupPackage("t.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("Simulation data refused"), std::string::npos) << log;
  bkClosePackage(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedSimData, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& info) {
                           // Test names may hold only letters, digits and underscores, so "body
                           // offset past the file" becomes body_offset_past_the_file. Two cases
                           // that end up with the same name would stop the suite from registering.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum((unsigned char)ch)) ch = '_';
                           return n;
                         });

}  // namespace
