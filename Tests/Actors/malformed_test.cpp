// Malformed actors: each is refused with a logged error and left as it was, whatever field is broken;
// the good image they are made from loads.
#include <functional>

#include "actorfix.h"

namespace {

using namespace actorfix;

// Builds valid actor images in memory, damages copies of them and checks how the loader answers.
// BuildActor turns a description into bytes and reports in an ActorLayout where nodes, segments
// and other records landed; the cases patch fields at those offsets, using this helper for
// big-endian words. The first two tests expect the damaged copies to be refused and the untouched
// image to load. The last one sweeps changed bytes over four actors, accepts either outcome, and
// takes an actor that loads through instancing, drawing and deletion.
void Set32(std::vector<uint8_t>& im, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) im[at + i] = (uint8_t)(v >> (24 - 8 * i));
}
// Reads a word in the byte order Set32 writes, so an offset stored in the image can be followed.
// The casts come before the shifts because a byte promotes to a signed int, which 0x80 shifted by
// 24 would overflow.
uint32_t Get32(const std::vector<uint8_t>& im, size_t at) {
  return (uint32_t)im[at] << 24 | (uint32_t)im[at + 1] << 16 | (uint32_t)im[at + 2] << 8 | im[at + 3];
}

/// Three nodes (a mesh root in the display-list form with one child, and a sibling soft bone), two
/// segments of one type group with keys, and an event.
ActorDesc GoodActor() {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST;
  // Two palette entries make 0 and 1 the valid indices; the bone below takes 1, and the case that
  // breaks it writes 2, the first value out of range.
  d.paletteSize = 2;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  d.nodes.push_back(Node("child", 0));
  d.nodes.push_back(Node("bone", -1, BACTORNODETYPE_SOFTBONE));
  d.nodes[2].paletteIndex = 1;
  ActorMeshDesc& m = d.nodes[0].mesh;
  m.displayList = true;
  AddQuad(m, m.solid, 0, 0, 0, 1, 1, 0);
  AddQuad(m, m.colourKey, 0, 0, 0, 1, 1, 0);
  ActorEventDesc e;
  e.frame = 3;
  e.name = "hit";
  e.argument = "x";
  // The event hangs on the child, node 1, which is why the cases reach it through lay.events[1]
  // although the actor has no other event.
  d.nodes[1].events = {e};
  // Both segments have the type "move" and so form one group of two with type indices 0 and 1; the
  // cases break this with an index of 2 and a group size of 3.
  for (int s = 0; s < 2; ++s) {
    ActorSegmentDesc seg;
    seg.name = s ? "run" : "walk";
    seg.type = "move";
    seg.endFrame = 10;
    ActorAnim a;
    a.position = {Key(0, 0, 0, 0), Key(10, 1, 2, 3)};
    a.orientation = {Key(0, 0, 0, 0, 1)};
    seg.anims = {a, a};
    d.segments.push_back(seg);
  }
  return d;
}

// Each case damages its own copy of the good image and passes it to bFixupActorImage in a block
// the test allocates itself, so the bytes can still be compared afterwards. A null result, a
// logged refusal and an unchanged block must all hold.
TEST_F(ActorTest, MalformedActorsAreRefusedWithALoggedError) {
  ActorLayout lay;
  const std::vector<uint8_t> good = BuildActor(GoodActor(), &lay);
  const size_t mesh = lay.nodes[0] + actr::kNodeMesh;
  const uint32_t seg0 = lay.segments[0];
  // The segment stores the offset of its animation table, so table0 is the place of the first slot
  // and writing there redirects one record, while rec0 is the start of a record itself.
  const uint32_t table0 = Get32(good, seg0 + actr::kSegAnimNode);
  const uint32_t rec0 = lay.animRecords[0];
  const uint32_t list = Get32(good, mesh + actr::kMeshDisplayList);
  const uint32_t segs = Get32(good, mesh + actr::kMeshSegments);
  // The broken values lie just outside a rule or far beyond it. Node counts 4 and 2 sit on either
  // side of the real three, lay.nodes[0] + 2 is inside the image but misaligned, and 0xFFFFFFFF is
  // -1 when read as signed, which a check against an upper bound alone would let through. Clearing
  // the low three bits of a draw command changes its vertex format and keeps the primitive type.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breakIt;
  } cases[] = {
      {"cut inside the header", [](std::vector<uint8_t>& im) { im.resize(100); }},
      {"cut before its arrays end", [](std::vector<uint8_t>& im) { im.resize(im.size() - 96); }},
      {"root node outside", [](std::vector<uint8_t>& im) { Set32(im, actr::kRootNode, (uint32_t)im.size()); }},
      {"root node misaligned", [&](std::vector<uint8_t>& im) { Set32(im, actr::kRootNode, lay.nodes[0] + 2); }},
      {"more nodes than the tree", [](std::vector<uint8_t>& im) { im[actr::kNoofNodes] = 4; }},
      {"fewer nodes than the tree", [](std::vector<uint8_t>& im) { im[actr::kNoofNodes] = 2; }},
      {"node index out of range", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[1] + actr::kNodeIndex, 7); }},
      {"node index used twice", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[1] + actr::kNodeIndex, 0); }},
      {"a ring that does not point back", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[2] + actr::kPrev, lay.nodes[2]); }},
      {"a next sibling outside", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[2] + actr::kNext, 0xFFFFFF00u); }},
      {"a child ring back at the root", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[0] + actr::kChildren, lay.nodes[0]); }},
      {"a wrong parent", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[1] + actr::kParent, lay.nodes[2]); }},
      {"node table outside", [](std::vector<uint8_t>& im) { Set32(im, actr::kNodePtrs, (uint32_t)im.size() - 4); }},
      {"negative event count", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[1] + actr::kNodeEvents, 0xFFFFFFFFu); }},
      {"event count past the image", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[1] + actr::kNodeEvents, 1u << 16); }},
      {"event name outside", [&](std::vector<uint8_t>& im) { Set32(im, lay.events[1] + 4, 0x7FFFFFF0u); }},
      {"event of an unknown type", [&](std::vector<uint8_t>& im) { im[lay.events[1] + 12] = 5; }},
      {"unknown node kind", [&](std::vector<uint8_t>& im) { im[lay.nodes[1] + actr::kNodeType] = 9; }},
      {"soft bone past the palette", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[2] + actr::kPaletteIndex, 2); }},
      {"negative palette entry", [&](std::vector<uint8_t>& im) { Set32(im, lay.nodes[2] + actr::kPaletteIndex, 0xFFFFFFFFu); }},
      {"segment count past the table", [](std::vector<uint8_t>& im) { Set32(im, actr::kNumAnimSegments, 1u << 20); }},
      {"segment slot outside", [&](std::vector<uint8_t>& im) { Set32(im, lay.segmentTable + 4, 0xFFFFFFF0u); }},
      {"segment slot on a node", [&](std::vector<uint8_t>& im) { Set32(im, lay.segmentTable + 4, lay.nodes[1]); }},
      {"the same segment twice", [&](std::vector<uint8_t>& im) { Set32(im, lay.segmentTable + 4, seg0); }},
      {"zero ticks per frame", [&](std::vector<uint8_t>& im) { Set32(im, seg0 + actr::kSegTicks, 0); }},
      {"ends before it starts", [&](std::vector<uint8_t>& im) { Set32(im, seg0 + actr::kSegEnd, 0xFFFFF000u); }},
      {"type group past the table", [&](std::vector<uint8_t>& im) { im[seg0 + actr::kSegAnimsOfType] = 3; }},
      {"type index past its group", [&](std::vector<uint8_t>& im) { im[seg0 + actr::kSegTypeIndex] = 2; }},
      {"node table of a segment outside", [&](std::vector<uint8_t>& im) { Set32(im, seg0 + actr::kSegNoofNodes, 1u << 8); Set32(im, seg0 + actr::kSegAnimNode, (uint32_t)im.size() - 8); }},
      {"animation record inside a node", [&](std::vector<uint8_t>& im) { Set32(im, table0, lay.nodes[1] + 8); }},
      {"animation record outside", [&](std::vector<uint8_t>& im) { Set32(im, table0, (uint32_t)im.size() - 4); }},
      {"key count past the image", [&](std::vector<uint8_t>& im) { im[rec0] = 0xFF; im[rec0 + 1] = 0xFF; }},
      {"negative batch count", [&](std::vector<uint8_t>& im) { Set32(im, mesh + actr::kMeshBatches, 0xFFFFFFFFu); }},
      {"parts past the batches", [&](std::vector<uint8_t>& im) { Set32(im, mesh + actr::kMeshSolid, 5); }},
      {"colour-key part past the primitives", [&](std::vector<uint8_t>& im) { Set32(im, mesh + actr::kMeshFirstCKeyPrim, 2); }},
      {"list past the image", [&](std::vector<uint8_t>& im) { Set32(im, mesh + actr::kMeshDisplayListSize, 1u << 30); }},
      {"segment past its list", [&](std::vector<uint8_t>& im) { Set32(im, segs + 8 + 4, 1u << 12); }},
      {"a command meshes do not send", [&](std::vector<uint8_t>& im) { im[list] = 0x08; }},
      {"a draw in another vertex format", [&](std::vector<uint8_t>& im) { im[list] = (uint8_t)(im[list] & ~7u); }},
      {"an index past the image", [&](std::vector<uint8_t>& im) { im[list + 3] = 0xFF; im[list + 4] = 0xFF; }},
      {"positions missing", [&](std::vector<uint8_t>& im) { Set32(im, mesh + actr::kMeshPositions, 0); }},
      {"a vertex type not drawn from lists", [](std::vector<uint8_t>& im) { im[actr::kVertexType] = BVERTTYPE_TRI; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = good;
    c.breakIt(image);
    // The snapshot is taken after the break, because the loader must leave the broken bytes as
    // they are; it also has the shortened length of the two cut cases.
    const std::vector<uint8_t> before = image;
    void* block = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    testing::internal::CaptureStderr();
    _TBActor* actor = bFixupActorImage(block, (int)image.size(), bkPackageID(0), "broken");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(actor, nullptr) << c.name;
    EXPECT_NE(log.find("refused"), std::string::npos) << c.name << ": " << log;
    EXPECT_EQ(memcmp(block, before.data(), before.size()), 0) << c.name << ": left as it was";
    // A refused image stays with the caller, so the block must be freed here.
    if (actor)
      bDeleteActor(actor);
    else
      bkHeapFree(block);
  }
  // Shows that the refusals come from the changed fields: a base image that was bad to begin with
  // would be refused whatever a case did.
  _TBActor* actor = LoadAlone(good);
  ASSERT_NE(actor, nullptr) << "the good image loads";
  bDeleteActor(actor);
}

// Applies the same scheme to a soft skin, whose data belongs to the actor and not to a node's
// mesh. LoadAlone returns the log, and the bytes left behind are not compared.
TEST_F(ActorTest, MalformedSoftSkinsAreRefused) {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST_1BONE;
  d.paletteSize = 2;
  d.softSkin = true;
  d.skin.bonesPerVertex = 2;
  d.nodes.push_back(Node("bone", -1, BACTORNODETYPE_SOFTBONE));
  // AddQuad puts the vertices into the mesh and the primitive into the list it is given, so a
  // scratch mesh collects the vertices and they are then copied to the skin.
  ActorMeshDesc tmp;
  AddQuad(tmp, d.skin.solid, 0, 0, 0, 1, 1, 0);
  d.skin.vertices = tmp.vertices;
  for (ActorVertex& v : d.skin.vertices) v.bones[1] = 1;
  d.skin.solid[0].prims[0].matrices = {0, 1};
  ActorLayout lay;
  const std::vector<uint8_t> good = BuildActor(d, &lay);
  const uint32_t extra = Get32(good, 32 + 4);
  // The first draw of the list: its command, count, then per vertex a matrix slot and four indices.
  const uint32_t list = Get32(good, 32 + 56);
  // The command takes one byte and the count two, so the first matrix slot is at list + 3 and
  // two-byte indices follow: position at 4, normal at 6, texture coordinates at 10. Writing 0x7F
  // to a high byte gives an index of at least 0x7F00, while list + 7 is the low byte of the normal
  // index. A count of 200 needs 200 * 9 = 1800 bytes of vertices.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breakIt;
  } cases[] = {
      {"more matrices than slots", [&](std::vector<uint8_t>& im) { im[lay.skinPrims + 4] = 11; }},
      {"a matrix past the palette", [&](std::vector<uint8_t>& im) { im[lay.skinPrims + 9] = 2; }},
      {"a bind-pose bone past the palette", [&](std::vector<uint8_t>& im) { im[extra + 13] = 200; }},
      {"four bones per vertex", [](std::vector<uint8_t>& im) { im[32 + 48] = 4; }},
      {"bind-pose records outside", [](std::vector<uint8_t>& im) { Set32(im, 32 + 80, 1u << 20); }},
      {"a draw indexing a position past the array", [&](std::vector<uint8_t>& im) { im[list + 4] = 0x7F; }},
      {"a draw indexing a normal past the array", [&](std::vector<uint8_t>& im) { im[list + 7] = 9; }},
      {"a draw indexing texture coordinates outside", [&](std::vector<uint8_t>& im) { im[list + 10] = 0x7F; }},
      {"a vertex selecting matrix slot 30", [&](std::vector<uint8_t>& im) { im[list + 3] = 30; }},
      {"a draw longer than its segment", [&](std::vector<uint8_t>& im) { im[list + 2] = 200; }},
      {"a command skins do not send", [&](std::vector<uint8_t>& im) { im[list] = 0x40; }},
      {"a mesh vertex type", [](std::vector<uint8_t>& im) { im[actr::kVertexType] = BVERTTYPE_SINGLE; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = good;
    c.breakIt(image);
    std::string log;
    _TBActor* actor = LoadAlone(image, &log);
    EXPECT_EQ(actor, nullptr) << c.name;
    EXPECT_NE(log.find("refused"), std::string::npos) << c.name;
    if (actor) bDeleteActor(actor);
  }
  _TBActor* actor = LoadAlone(good);
  ASSERT_NE(actor, nullptr) << "the good skin loads";
  EXPECT_EQ(actor->softSkin.primitives[0].noofMatrices, 2);
  bDeleteActor(actor);
}

TEST_F(ActorTest, APaletteBeyondTheLockedCacheStillLoads) {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST_1BONE;
  d.paletteSize = 200;
  d.softSkin = true;
  d.nodes.push_back(Node("bone", -1, BACTORNODETYPE_SOFTBONE));
  // 199 is the highest index a palette of 200 allows; the bone and the primitive's matrix list
  // both use it, so a smaller limit in the loader would show.
  d.nodes[0].paletteIndex = 199;
  ActorMeshDesc tmp;
  AddQuad(tmp, d.skin.solid, 0, 0, 0, 1, 1, 0);
  d.skin.vertices = tmp.vertices;
  d.skin.solid[0].prims[0].matrices = {199};
  _TBActor* actor = LoadAlone(BuildActor(d));
  ASSERT_NE(actor, nullptr);
  bDeleteActor(actor);
}

}  // namespace

namespace {

using namespace actorfix;

/// Patches, an asynchronous mesh, a morph header with weight keys and a soft skin of two bones.
std::vector<ActorDesc> MoreActors() {
  ActorDesc a;
  a.vertexType = BVERTTYPE_DISPLAYLIST;
  a.nodes.push_back(Node("patch", -1, BACTORNODETYPE_MESHPATCH));
  a.nodes.push_back(Node("async", 0, BACTORNODETYPE_ASYNCMESH));
  ActorPatchDesc patch;
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) patch.controls.push_back(Vert((float)u, (float)v, 0));
  a.nodes[0].patches = {patch};
  a.nodes[0].mesh.displayList = true;
  AddQuad(a.nodes[0].mesh, a.nodes[0].mesh.solid, 0, 0, 0, 1, 1, 0);
  a.nodes[1].mesh.displayList = true;
  AddQuad(a.nodes[1].mesh, a.nodes[1].mesh.alpha, 7, 0, 0, 1, 1, 0);
  a.nodes[1].morph = true;
  // Gives the morph header weight keys while no targets or blocks are set here.
  a.nodes[1].morphDesc.weightKeyTimes = {0, 5};
  ActorDesc s;
  s.vertexType = BVERTTYPE_DISPLAYLIST_1BONE;
  s.paletteSize = 2;
  s.softSkin = true;
  s.skin.bonesPerVertex = 2;
  s.nodes.push_back(Node("bone", -1, BACTORNODETYPE_SOFTBONE));
  s.nodes.push_back(Node("bone2", 0, BACTORNODETYPE_SOFTBONE));
  s.nodes[1].paletteIndex = 1;
  ActorMeshDesc tmp;
  AddQuad(tmp, s.skin.solid, 0, 0, 0, 1, 1, 0);
  s.skin.vertices = tmp.vertices;
  for (ActorVertex& v : s.skin.vertices) v.bones[1] = 1;
  s.skin.solid[0].prims[0].matrices = {0, 1};
  // Leaves the vertex type at its default and displayList unset, so the sweep also covers the
  // other mesh form, with quads in the solid, alpha and colour-key lists.
  ActorDesc v;
  v.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  v.nodes.push_back(Node("child", 0, BACTORNODETYPE_MESH));
  AddQuad(v.nodes[0].mesh, v.nodes[0].mesh.solid, 0, 0, 0, 1, 1, 0, 0xFFFFFFFFu, 1);
  AddQuad(v.nodes[0].mesh, v.nodes[0].mesh.alpha, 0, 0, 0, 1, 1, 0);
  AddQuad(v.nodes[1].mesh, v.nodes[1].mesh.colourKey, 0, 0, 0, 1, 1, 0);
  return {GoodActor(), a, s, v};
}

TEST_F(ActorTest, ImagesBrokenByteByByteAreRefusedOrLoadAndDraw) {
  // Whatever one byte says, the loader refuses the image or hands out an actor that instances,
  // prepares, draws and deletes without reading outside it.
  for (const ActorDesc& desc : MoreActors()) {
  const std::vector<uint8_t> good = BuildActor(desc);
  // Checked before stderr is captured, so a failing ASSERT cannot leave the capture running.
  ASSERT_NE(LoadAlone(good), nullptr);
  bdSetProjectionMode(0, 0);
  void* block = bkHeapAllocEx((unsigned)good.size(), "Test", 0, 0x2001, nullptr, 32);
  int refused = 0;
  // Refusals are logged to stderr, and setting QF_SWEEP_LOG leaves them visible. The call after
  // the loop must test the same variable, since a capture can be read back only after it was
  // started.
  if (!getenv("QF_SWEEP_LOG")) testing::internal::CaptureStderr();
  // Every third byte: each word and half-word of the image is hit at least once.
  for (size_t at = 0; at < good.size(); at += 3) {
    for (uint8_t flip : {(uint8_t)0xFF}) {
      // Restores what the last round changed, both the patch and the loader's work in place, so
      // that damage does not add up.
      memcpy(block, good.data(), good.size());
      ((uint8_t*)block)[at] ^= flip;
      // Every other word also takes an offset that lies inside the image.
      if (at % 8 == 6) {
        // Since at is a multiple of 3, the condition holds at 6, 30, 54 and so on, where at - 2
        // starts a word. For at = 30 in an image of more than 210 bytes, 30 * 7 = 210 is rounded
        // down to 208 and written to bytes 28 to 31, over the flipped byte too. Such an aligned
        // offset passes a plain range check and may point at the wrong kind of record.
        const uint32_t inside = (uint32_t)(at * 7 % good.size()) & ~3u;
        for (int i = 0; i < 4; ++i) ((uint8_t*)block)[at - 2 + i] = (uint8_t)(inside >> (24 - 8 * i));
      }
      _TBActor* actor = bFixupActorImage(block, (int)good.size(), bkPackageID(1), "swept");
      if (!actor) {
        ++refused;
        continue;
      }
      _TBActorInstance* in = baInitActorInstance(nullptr, actor, 2, 0);
      if (in) {
        // The changed byte may have left the actor without segments, and then it is updated and
        // drawn without an animation.
        if (actor->numAnimSegments)
          baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, BANIMQUEUEFLAG_LOOP, nullptr, nullptr, 1);
        baUpdateNodes(in, 3.0f, nullptr, nullptr);
        baPrepActorInstance(in, 1);
        baDrawActorInstance(in, 7);
        // The instance goes before its actor, whose nodes it points to.
        baFreeActorInstance(in);
      }
      bDeleteActor(actor);
    }
  }
  if (!getenv("QF_SWEEP_LOG")) testing::internal::GetCapturedStderr();
  bkHeapFree(block);
  // Fails if the sweep touches nothing the loader checks; the exact number depends on the image.
  EXPECT_GT(refused, 0);
  if (getenv("QF_SWEEP_LOG")) printf("%zu bytes %d refused\n", good.size(), refused);
  }
}

}  // namespace
