// Trigger volumes: points inside and outside each shape under the node's transform, the plane's side
// test cached or not, and replication.
#include <gtest/gtest.h>

#include <vector>

#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "node_support.h"
#include "worldScriptWriterNodes.h"

namespace {

using namespace qftools;
using namespace worldtest;

// Parses trigger nodes from text and binary records and tests points against them under the node's
// position and scale, then copies the nodes and checks the copies. ParseTrigger reads the record
// and confirms that the parser stopped exactly at its end, while Placed builds the common node
// part. Boxes, spheres and beams answer inside or outside; a plane answers with a signed distance,
// using a cached matrix row when it has one.
class TriggerTest : public NodeTest {
 protected:
  template <class T>
  T* ParseTrigger(const char* name, const NodeRecordDesc& record, const WorldScript& kind, bool binary) {
    WorldScript s;
    WriteNodeRecord(s, record);
    s.Append(kind);
    // A marker behind the record: a kind that reads too little or too much leaves some other token
    // to be read next.
    s.Word("next");
    T* node = Add(new ("File", 0, 0x1001) T(), name);
    // Kept in a member, not a local, so the bytes are still there when the caller goes on using
    // the world. The next call replaces them.
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    node->ParseNode(world);
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
    return node;
  }
  static NodeRecordDesc Placed(float px, float py, float pz, float sx, float sy, float sz, int isStatic = 1) {
    NodeRecordDesc r;
    r.placement.position[0] = px, r.placement.position[1] = py, r.placement.position[2] = pz;
    r.placement.scale[0] = sx, r.placement.scale[1] = sy, r.placement.scale[2] = sz;
    r.isStatic = isStatic;
    return r;
  }
};

TEST_F(TriggerTest, PointsInsideAndOutsideEachShape) {
  for (bool binary : {false, true}) {
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    WorldScript boxRecord;
    WriteTriggerBoxRecord(boxRecord, lo, hi);
    // At scale 2 around x 10 the local range of -1 to 1 becomes 8 to 12. The names differ per pass
    // because both nodes live in the same world.
    CFWorldNodeTriggerBox* box =
        ParseTrigger<CFWorldNodeTriggerBox>(binary ? "box1" : "box0", Placed(10, 0, 0, 2, 2, 2), boxRecord, binary);
    float in[4] = {11.5f, 0, 0, 1}, out[4] = {12.5f, 0, 0, 1}, face[4] = {12.0f, 0, 0, 1};
    EXPECT_TRUE(box->ContainsPoint(in));
    EXPECT_FALSE(box->ContainsPoint(out));
    EXPECT_FALSE(box->ContainsPoint(face)) << "a face point is outside";
    // The stored box stays in local space: 1, not the scaled 2.
    EXPECT_EQ(box->aabox.max[2], 1.0f);

    WorldScript sphereRecord;
    WriteTriggerSphereRecord(sphereRecord, 1.0f);
    // A z scale of 3 stretches the unit sphere to reach 3 along z and still 1 along x. So 2.5 is
    // inside along z, while 1.5 is outside along x.
    CFWorldNodeTriggerSphere* sphere = ParseTrigger<CFWorldNodeTriggerSphere>(
        binary ? "sphere1" : "sphere0", Placed(0, 0, 0, 1, 1, 3), sphereRecord, binary);
    float along[4] = {0, 0, 2.5f, 1}, beyond[4] = {0, 0, 3.5f, 1}, side[4] = {1.5f, 0, 0, 1};
    EXPECT_TRUE(sphere->ContainsPoint(along));
    EXPECT_FALSE(sphere->ContainsPoint(beyond));
    EXPECT_FALSE(sphere->ContainsPoint(side));

    const float v[3] = {0, 0, 10};
    WorldScript beamRecord;
    WriteTriggerBeamRecord(beamRecord, v, 1.0f);
    CFWorldNodeTriggerBeam* beam =
        ParseTrigger<CFWorldNodeTriggerBeam>(binary ? "beam1" : "beam0", Placed(0, 0, 0, 1, 1, 1), beamRecord, binary);
    // The beam runs from the origin to z 10 with radius 1. Its ends are rounded: z 10.5 is 0.5
    // past the end and inside, z 11.5 is 1.5 past it and outside.
    float mid[4] = {0.5f, 0, 5, 1}, end[4] = {0, 0, 10.5f, 1}, past[4] = {0, 0, 11.5f, 1};
    EXPECT_EQ(beam->vector[3], 1.0f);
    EXPECT_TRUE(beam->ContainsPoint(mid));
    EXPECT_TRUE(beam->ContainsPoint(end)) << "the distance to the segment's end counts";
    EXPECT_FALSE(beam->ContainsPoint(past));
  }
}

TEST_F(TriggerTest, PlaneSidesCachedOrNotAndReplicated) {
  // Counts up through all the loops so that every plane in the world gets its own name.
  int n = 0;
  for (int isStatic : {1, 0}) {
    for (bool binary : {false, true}) {
      WorldScript record;
      WriteTriggerPlaneRecord(record, 4, 5, EFPLANEID_XZ);
      char name[16];
      snprintf(name, sizeof name, "plane%d", n++);
      CFWorldNodeTriggerPlane* plane =
          ParseTrigger<CFWorldNodeTriggerPlane>(name, Placed(7, 3, -2, 1, 1, 1, isStatic), record, binary);
      // A plane read from a script is always static (a basic node), so it always has a cache; the
      // uncached test is that of a plane made at run time.
      ASSERT_NE(plane->cachedMatrixRow, nullptr);
      // Takes the cache away to reach the uncached path. The pointer is cleared as well, because
      // TestPoint and replication choose their path by it.
      if (!isStatic) {
        bkHeapFree(plane->cachedMatrixRow);
        plane->cachedMatrixRow = nullptr;
      }
      // An XZ plane measures along y from its height of 3: 5 - 3 = 2 and 2 - 3 = -1. Both points
      // lie outside the 4 by 5 rectangle, so TestPoint ignores the extents.
      float above[4] = {1, 5, 9, 1}, below[4] = {-4, 2, 0, 1};
      EXPECT_FLOAT_EQ(plane->TestPoint(above, nullptr), 2.0f);
      EXPECT_FLOAT_EQ(plane->TestPoint(below, nullptr), -1.0f);
      EXPECT_EQ(plane->uDim, 4.0f);

      CFWorldNodeTriggerPlane copy;
      plane->fReplicateNodeData(&copy);
      EXPECT_EQ(copy.cachedMatrixRow != nullptr, isStatic == 1) << "a cache of its own, or none";
      // Without a source cache both pointers are null and would compare equal, so a dummy address
      // stands in and only a shared cache can fail.
      EXPECT_NE(copy.cachedMatrixRow, plane->cachedMatrixRow ? plane->cachedMatrixRow : (float*)1);
      EXPECT_FLOAT_EQ(copy.TestPoint(above, nullptr), 2.0f);
      EXPECT_EQ(copy.plane, EFPLANEID_XZ);
      EXPECT_EQ(copy.vDim, 5.0f);
    }
  }
  // The other axes, and plane ids of no axis.
  const struct {
    int id;
    float want;
  } planes[] = {{EFPLANEID_XY, 9.0f - 1.0f}, {EFPLANEID_ZY, 1.0f - 2.0f}, {EFPLANEID_NONE, 0.0f}, {-1, 0.0f}, {7, 0.0f}};
  for (int isStatic : {1, 0}) {
    for (const auto& p : planes) {
      WorldScript record;
      WriteTriggerPlaneRecord(record, 1, 1, p.id);
      char name[16];
      snprintf(name, sizeof name, "axis%d", n++);
      CFWorldNodeTriggerPlane* plane =
          ParseTrigger<CFWorldNodeTriggerPlane>(name, Placed(2, 0, 1, 1, 1, 1, isStatic), record, false);
      if (!isStatic) {
        bkHeapFree(plane->cachedMatrixRow);
        plane->cachedMatrixRow = nullptr;
      }
      float point[4] = {1, 5, 9, 1};
      EXPECT_FLOAT_EQ(plane->TestPoint(point, nullptr), p.want) << "plane " << p.id;
    }
  }
}

TEST_F(TriggerTest, ReplicasKeepTheirShapes) {
  const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3}, v[3] = {1, 2, 3};
  WorldScript boxRecord, sphereRecord, beamRecord;
  WriteTriggerBoxRecord(boxRecord, lo, hi);
  WriteTriggerSphereRecord(sphereRecord, 2.5f);
  WriteTriggerBeamRecord(beamRecord, v, 0.5f);
  CFWorldNodeTriggerBox* box = ParseTrigger<CFWorldNodeTriggerBox>("b", Placed(0, 0, 0, 1, 1, 1), boxRecord, false);
  CFWorldNodeTriggerSphere* sphere =
      ParseTrigger<CFWorldNodeTriggerSphere>("s", Placed(0, 0, 0, 1, 1, 1), sphereRecord, false);
  CFWorldNodeTriggerBeam* beam = ParseTrigger<CFWorldNodeTriggerBeam>("m", Placed(0, 0, 0, 1, 1, 1), beamRecord, true);
  // The copies are made empty and never parsed, so the values checked below can only have come
  // through fReplicateNodeData.
  CFWorldNodeTriggerBox boxCopy;
  CFWorldNodeTriggerSphere sphereCopy;
  CFWorldNodeTriggerBeam beamCopy;
  box->fReplicateNodeData(&boxCopy);
  sphere->fReplicateNodeData(&sphereCopy);
  beam->fReplicateNodeData(&beamCopy);
  EXPECT_EQ(boxCopy.yMin, -2.0f);
  EXPECT_EQ(boxCopy.zMax, 3.0f);
  EXPECT_EQ(sphereCopy.radius, 2.5f);
  EXPECT_EQ(beamCopy.vector[2], 3.0f);
  EXPECT_EQ(beamCopy.radius, 0.5f);
}

}  // namespace
