// Morph targets: target lists blended into a mesh node's vertex buffer and display-list arrays, the
// restore of the base shape, normals as signed bytes, and the loader's checks of targets and indices.
#include <functional>

#include "actorfix.h"
#include "bActor/actorMorph.h"

namespace {

using namespace actorfix;

// Loads small actors with morph data, blends target lists through baSetMorphTargetList and reads
// the vertices back from the loaded mesh. The blend is written into the actor's own arrays and not
// into the instance, so base positions have to be copied out before the first blend. Instances
// made through the fixture are freed in TearDown, ahead of the base class's own clean-up. The last
// test leaves blending aside and damages images to see the loader refuse them.
void Set32(std::vector<uint8_t>& im, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) im[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

ActorMorphVertex MV(float x, float y, float z, uint32_t index, float nx = 0, float ny = 0, float nz = 0) {
  ActorMorphVertex v;
  v.pos[0] = x, v.pos[1] = y, v.pos[2] = z;
  v.index = index;
  v.normal[0] = nx, v.normal[1] = ny, v.normal[2] = nz;
  return v;
}

/// One mesh node (a quad of vertices 0 to 3 at (0, 0), (0, 1)...) morphing vertices 1 and 3 with
/// two targets: target 1 moves them along x and y, target 2 along z; the normals of target 1 tilt
/// toward +x.
ActorDesc MorphActor(bool displayList) {
  ActorDesc d;
  d.vertexType = displayList ? BVERTTYPE_DISPLAYLIST : BVERTTYPE_SINGLE;
  d.flags = BACTORFLAG_MORPHTARGETS;
  d.nodes.push_back(Node("face", -1, BACTORNODETYPE_MESH));
  ActorMeshDesc& m = d.nodes[0].mesh;
  m.displayList = displayList;
  AddQuad(m, m.solid, 0, 0, 0, 1, 1, 0);
  ActorMorphDesc& md = d.nodes[0].morphDesc;
  d.nodes[0].morph = true;
  md.targets = 2;
  md.verts = 2;
  // The touched range is half open: 1 up to but not including 4 spans vertices 1 to 3, and the
  // quad's four vertices make 4 the largest valid end.
  md.first = 1;
  md.last = 4;
  const ActorVertex& a = m.vertices[1];
  const ActorVertex& b = m.vertices[3];
  // Three blocks of two entries, in the order base, target 1, target 2. Base entries hold the full
  // position, the normal and the destination vertex; target entries hold offsets from them and
  // leave the index at 0.
  md.blocks = {MV(a.pos[0], a.pos[1], a.pos[2], 1, 0, 0, 1), MV(b.pos[0], b.pos[1], b.pos[2], 3, 0, 0, 1),
               MV(2, 0, 0, 0, 1, 0, -1), MV(0, 2, 0, 0, 1, 0, -1),
               MV(0, 0, 4, 0), MV(0, 0, 8, 0)};
  return d;
}

class Morphs : public ActorTest {
 protected:
  void TearDown() override {
    for (_TBActorInstance* in : instances_) baFreeActorInstance(in);
    ActorTest::TearDown();
  }
  _TBActorInstance* Instance(_TBActor* actor) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
    if (in) instances_.push_back(in);
    return in;
  }
  /// Position of vertex i of the mesh node (either form).
  static const float* Pos(_TBActorNodeInstance* ni, int i) {
    // The returned pointer leads into the live vertex data, so a value needed after a later blend
    // must be copied. Display-list positions are packed as three floats per vertex, so vertex 3
    // starts at float 9.
    _TBMesh& mesh = ni->actorNode->mesh.mesh;
    if (mesh.flags & BMESHFLAG_DISPLAYLIST) return (const float*)mesh.positionData.get() + 3 * i;
    return &((const _TBPrimVertex*)mesh.vertexBuffer->verts)[i].x;
  }
  std::vector<_TBActorInstance*> instances_;
};

TEST_F(Morphs, TargetListsBlendIntoTheVertexBuffer) {
  _TBActor* actor = Load(MorphActor(false));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_NE(in, nullptr);
  _TBActorNodeInstance* ni = in->rootNodeInstance;
  const float v0[3] = {Pos(ni, 0)[0], Pos(ni, 0)[1], Pos(ni, 0)[2]};
  const float base1[3] = {Pos(ni, 1)[0], Pos(ni, 1)[1], Pos(ni, 1)[2]};
  const float base3[3] = {Pos(ni, 3)[0], Pos(ni, 3)[1], Pos(ni, 3)[2]};
  // Offsets are relative to the base shape, as a blend does not build on the one before. With
  // weights 1 and 0.5, vertex 1 gets (2, 0, 0) + 0.5 * (0, 0, 4) = (2, 0, 2) and vertex 3 gets (0,
  // 2, 0) + 0.5 * (0, 0, 8) = (0, 2, 4).
  struct Case {
    const char* name;
    unsigned char targets[6];
    float weights[6];
    float want1[3], want3[3];  // offsets from the base
  } cases[] = {
      {"half of target 1", {1, 2, 0, 0, 0, 0}, {0.5f, 0, 0, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"both targets summed", {1, 2, 0, 0, 0, 0}, {1, 0.5f, 0, 0, 0, 0}, {2, 0, 2}, {0, 2, 4}},
      {"target 0 has no effect", {0, 2, 0, 0, 0, 0}, {1, 0.25f, 0, 0, 0, 0}, {0, 0, 1}, {0, 0, 2}},
      {"a target beyond the blocks counts as none", {9, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call writes to the weights it is given, so it gets copies and the case table stays
    // intact.
    unsigned char targets[6];
    float weights[6];
    memcpy(targets, c.targets, 6);
    memcpy(weights, c.weights, sizeof weights);
    baSetMorphTargetList(in, ni, 6, targets, weights, 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(Pos(ni, 1)[k], base1[k] + c.want1[k]);
      EXPECT_FLOAT_EQ(Pos(ni, 3)[k], base3[k] + c.want3[k]);
      EXPECT_EQ(Pos(ni, 0)[k], v0[k]) << "vertices not listed are not written";
    }
    EXPECT_TRUE(ni->flags & BNODEINSTFLAG_MORPHBLENDED);
    for (int k = 0; k < 6; ++k) {
      if (!targets[k]) {
        EXPECT_EQ(weights[k], 0.0f) << "the caller's weight of target 0 is cleared";
      }
    }
  }
  // All zeros: the base shape once, then nothing is written.
  unsigned char targets[6] = {1, 2, 0, 0, 0, 0};
  float zeros[6] = {};
  baSetMorphTargetList(in, ni, 6, targets, zeros, 0);
  EXPECT_FLOAT_EQ(Pos(ni, 1)[0], base1[0]);
  EXPECT_FALSE(ni->flags & BNODEINSTFLAG_MORPHBLENDED);
  // A marker value: if the next all-zero call wrote the base shape again, 99 would be gone.
  const_cast<float*>(Pos(ni, 1))[0] = 99.0f;
  baSetMorphTargetList(in, ni, 6, targets, zeros, 0);
  EXPECT_EQ(Pos(ni, 1)[0], 99.0f);
  // A null node instance reaches the root ring.
  float w[6] = {1, 0, 0, 0, 0, 0};
  // The blend starts from the base block, so the marker 99 does not carry into the result.
  baSetMorphTargetList(in, nullptr, 6, targets, w, 0);
  EXPECT_FLOAT_EQ(Pos(ni, 1)[0], base1[0] + 2);
}

TEST_F(Morphs, AnActorMadeAgainFromItsImageStartsFromTheBaseShape) {
  // The blends are written into the actor's own vertex data: an in-memory package's actor made again
  // from the image it left must not keep its first life's last blend.
  for (bool displayList : {false, true}) {
    SCOPED_TRACE(displayList ? "display list" : "vertex buffer");
    _TBActor* actor = Load(MorphActor(displayList));
    ASSERT_NE(actor, nullptr);
    _TBPackageIndex* p = packages_.back();
    // Made without the Instance helper because it is freed below, before the package's resources
    // are deleted; the helper would make TearDown free it a second time.
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
    ASSERT_NE(in, nullptr);
    const float base1[3] = {Pos(in->rootNodeInstance, 1)[0], Pos(in->rootNodeInstance, 1)[1],
                            Pos(in->rootNodeInstance, 1)[2]};
    unsigned char targets[6] = {1, 2, 0, 0, 0, 0};
    float weights[6] = {1, 1, 0, 0, 0, 0};
    baSetMorphTargetList(in, nullptr, 6, targets, weights, BMORPHFLAG_NORMALS);
    ASSERT_FLOAT_EQ(Pos(in->rootNodeInstance, 1)[0], base1[0] + 2);
    baFreeActorInstance(in);
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
    bLoadPackageResources(p, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0);
    _TBActor* again =
        (_TBActor*)bkFindResourceByCRC(EBRESTYPE_ACTOR, bkStringCRC("act", 0), p->id, BRESOURCE_ANYGROUP, 1);
    // The same address shows that the actor was made again over the memory the blend had changed;
    // in a new block the comparison below would prove nothing.
    ASSERT_EQ(again, actor);
    in = Instance(again);
    ASSERT_NE(in, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Pos(in->rootNodeInstance, 1)[k], base1[k]);
  }
}

TEST_F(Morphs, DisplayListNormalsAreWholeNumbersWithinSixtyFour) {
  _TBActor* actor = Load(MorphActor(true));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_NE(in, nullptr);
  _TBActorNodeInstance* ni = in->rootNodeInstance;
  const signed char* normals = (const signed char*)ni->actorNode->mesh.mesh.normalData.get();
  ASSERT_NE(normals, nullptr);
  unsigned char targets[6] = {1, 0, 0, 0, 0, 0};
  // At weights between 0 and 1 the sum is not a unit vector: 0.3 gives (0.3, 0, 0.7).
  for (float weight : {1.0f, 0.3f, 0.77f}) {
    float w[6] = {weight, 0, 0, 0, 0, 0};
    baSetMorphTargetList(in, ni, 6, targets, w, BMORPHFLAG_NORMALS);
    for (int v : {1, 3})
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(normals[3 * v + c], -64);
        EXPECT_LE(normals[3 * v + c], 64);
      }
  }
  // Weight 1: (0, 0, 1) + (1, 0, -1) is +x.
  float w[6] = {1, 0, 0, 0, 0, 0};
  // Blended again because the loop ended at 0.77; a component of 1 is stored as 64.
  baSetMorphTargetList(in, ni, 6, targets, w, BMORPHFLAG_NORMALS);
  EXPECT_EQ(normals[3 * 1 + 0], 64);
  EXPECT_EQ(normals[3 * 1 + 2], 0);
  EXPECT_FLOAT_EQ(Pos(ni, 1)[0], 2.0f);
}

TEST_F(Morphs, TheLoaderRefusesTargetsAndIndicesOutsideTheirArrays) {
  ActorLayout lay;
  ActorDesc desc = MorphActor(false);
  // Adds weight keys so that there is one to break; they name target 2, the last one the header
  // has, and the case writes 3.
  desc.nodes[0].morphDesc.weightKeyTimes = {0, 10};
  desc.nodes[0].morphDesc.weightKeyTarget = 2;
  const std::vector<uint8_t> good = BuildActor(desc, &lay);
  const uint32_t h = lay.morphs[0];
  ASSERT_NE(h, 0u);
  const uint32_t keys = (uint32_t)good[h + 60] << 24 | (uint32_t)good[h + 61] << 16 | (uint32_t)good[h + 62] << 8 | good[h + 63];
  // Morph vertices start at h + 64 and take 32 bytes, with the index at byte 12, so h + 64 + 32 +
  // 12 is the second one's index; 4 is the first value past the quad's vertices 0 to 3.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breakIt;
  } cases[] = {
      {"a destination vertex past the vertex buffer", [&](std::vector<uint8_t>& im) { Set32(im, h + 64 + 32 + 12, 4); }},
      {"a huge destination vertex", [&](std::vector<uint8_t>& im) { Set32(im, h + 64 + 12, 0x40000000u); }},
      {"a weight key naming a block the header lacks", [&](std::vector<uint8_t>& im) { im[keys + 12 + 9] = 3; }},
      {"a touched range past the vertices", [&](std::vector<uint8_t>& im) { Set32(im, h + 20, 5); }},
      {"a touched range that ends before it starts", [&](std::vector<uint8_t>& im) { Set32(im, h + 16, 3), Set32(im, h + 20, 2); }},
      {"morph data on a node without a mesh", [&](std::vector<uint8_t>& im) { im[lay.nodes[0] + actr::kNodeType] = 0; }},
  };
  std::string log;
  _TBActor* ok = LoadAlone(good, &log);
  ASSERT_NE(ok, nullptr) << log;
  bDeleteActor(ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> im = good;
    c.breakIt(im);
    EXPECT_EQ(LoadAlone(im, &log), nullptr);
    // Looking for "morph" ties the refusal to the morph checks and not to some other rule.
    EXPECT_NE(log.find("morph"), std::string::npos) << log;
  }
}

}  // namespace
