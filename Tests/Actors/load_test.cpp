// Loading actors: node rings and counts, events and the segments they mark, the string pool, the
// release of in-memory and read-alone images, mesh, patch and soft-skin fix-ups.
#include "actorfix.h"

namespace {

using namespace actorfix;

TEST_F(ActorTest, NodeCountsCoverTheRingAndEachSubtree) {
  ActorDesc d;
  for (int s = 0; s < 3; ++s) {
    d.nodes.push_back(Node("root" + std::to_string(s), -1));
    // The root's index is taken before its children are added, because both of them name it as
    // their parent. Adding each root with its children also makes the file order depth first,
    // which the nodeIndex check below relies on.
    const int at = (int)d.nodes.size() - 1;
    d.nodes.push_back(Node("a" + std::to_string(s), at));
    d.nodes.push_back(Node("b" + std::to_string(s), at));
  }
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  // Started at the first root, this count goes round the whole ring: 3 roots with 2 children each
  // make 9.
  EXPECT_EQ(CountActorNodes(actor->rootNode), 9u);
  EXPECT_EQ(actor->noofNodes, 9);
  _TBActorNode* second = actor->rootNode->next;
  EXPECT_EQ(CountActorNodesFromNode(second), 3u) << "a sibling and its subtree only";
  for (int i = 0; i < 9; ++i) EXPECT_EQ(actor->nodePtrs[i]->nodeIndex, i);
  EXPECT_EQ(second->children->parent.get(), second);
  EXPECT_EQ(second->actor.get(), actor);
}

// The hooks are plain functions without a context argument, so what they see has to go into a
// global. The freed entries point into memory that may be gone after the deletion; they are good
// for counting, not for reading.
struct HookLog {
  std::vector<_TBActorAnimEvent*> fixed, freed;
};
HookLog gHooks;
void FixHook(_TBActor*, _TBActorNode*, _TBActorAnimEvent* e) { gHooks.fixed.push_back(e); }
void FreeHook(_TBActor*, _TBActorNode*, _TBActorAnimEvent* e) { gHooks.freed.push_back(e); }

TEST_F(ActorTest, EventsMarkTheSegmentsWhoseFramesHoldThem) {
  // Both ends of a segment belong to it: frame 10 marks the first segment (0 to 10) and 11 the
  // second (11 to 20). Frame 0 is an ordinary frame, and 25 lies beyond both, which leaves both
  // unmarked.
  struct Case {
    int frame;
    bool first, second;
  } cases[] = {{10, true, false}, {11, false, true}, {0, true, false}, {25, false, false}};
  for (const Case& c : cases) {
    ActorDesc d;
    d.nodes.push_back(Node("root", -1));
    ActorEventDesc e;
    e.frame = c.frame;
    e.name = "step";
    e.argument = "left";
    d.nodes[0].events.push_back(e);
    ActorSegmentDesc a, b;
    a.name = "a", a.startFrame = 0, a.endFrame = 10;
    b.name = "b", b.startFrame = 11, b.endFrame = 20;
    d.segments = {a, b};
    _TBActor* actor = Load(d);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ((actor->animSegments[0]->flags & BANIMSEGFLAG_HASEVENTS) != 0, c.first) << c.frame;
    EXPECT_EQ((actor->animSegments[1]->flags & BANIMSEGFLAG_HASEVENTS) != 0, c.second) << c.frame;
  }
}

TEST_F(ActorTest, EventTextLivesInThePoolAndActionListsGoThroughTheHooks) {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  // A value whose bytes all differ, so that a swap in the wrong place or an added address would
  // show.
  d.nodeNames = 0x12345678u;
  ActorEventDesc named, list;
  named.name = "footstep";
  named.argument = "grass";
  // Of the two events, this type is what sends the second one to the hooks; the first keeps the
  // default type and passes them by.
  list.type = EBANIMEVENTTYPE_ACTIONLIST;
  list.name = "act";
  list.argument = "1 0";
  d.nodes[0].events = {named, list};
  gHooks = {};
  // The hooks have to be in place before Load, as the fix hook is called while the actor is being
  // made, and they have to stay until after the deletion, which calls the free hook.
  bSetAnimEventCallbacks(FixHook, FreeHook, nullptr);
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  _TBActorAnimEvent* events = actor->rootNode->actAnimEvents;
  // The first event's name is the first string in the pool, so its stored offset is 0. A loader
  // that took 0 for "no string" would lose it.
  EXPECT_EQ(events[0].event.get(), actor->animEventData.get()) << "offset 0 names the pool's first string";
  EXPECT_STREQ(events[0].event, "footstep");
  EXPECT_STREQ(events[0].argument, "grass");
  EXPECT_STREQ(events[1].argument, "1 0");
  EXPECT_EQ(actor->nodeNames, 0x12345678u) << "kept as stored";
  ASSERT_EQ(gHooks.fixed.size(), 1u) << "only the action-list event";
  EXPECT_EQ(gHooks.fixed[0], &events[1]);
  bDeleteResource(actor);
  EXPECT_EQ(gHooks.freed.size(), 1u);
  // The hooks are global to the engine; left in place they would go on writing to gHooks from
  // later tests.
  bSetAnimEventCallbacks(nullptr, nullptr, nullptr);
}

TEST_F(ActorTest, AnActorOfAnInMemoryPackageFreesNoBlockOneReadAloneDoes) {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  _TBActor* inPackage = Load(d);
  ASSERT_NE(inPackage, nullptr);
  EXPECT_TRUE(inPackage->resInfo.packageId.loaded);
  EXPECT_FALSE(bkIsHeapBlock(inPackage)) << "a slice of the package's block";
  // Measured after loading, since the actor's memory belongs to the package's block. Deleting the
  // resource has to leave that block alone, so the free space does not move.
  const int before = bkHeapFreeSpace();
  bDeleteResource(inPackage);
  EXPECT_EQ(bkHeapFreeSpace(), before);

  // Measured before loading this time: the read-alone actor owns its block, so the deletion has to
  // give back everything the load took.
  const int start = bkHeapFreeSpace();
  _TBActor* alone = LoadAlone(BuildActor(d));
  ASSERT_NE(alone, nullptr);
  EXPECT_TRUE(bkIsHeapBlock(alone));
  bDeleteActor(alone);
  EXPECT_EQ(bkHeapFreeSpace(), start);
}

TEST_F(ActorTest, MeshFlagsFollowTheTexturesFoundAndTheClampedPrimitives) {
  // The texture named "nothing" is left out of the packages loaded below, so its reference cannot
  // be resolved.
  const uint32_t red = StringCRC("red"), blue = StringCRC("blue"), missing = StringCRC("nothing");
  struct Case {
    const char* name;
    uint32_t tex1, tex2;
    uint32_t flags;
  } cases[] = {
      {"untextured", 0, 0, BMESHFLAG_UNTEXTURED},
      {"a first texture", red, 0, BMESHFLAG_ONELAYER},
      {"two layers", red, blue, 0},
      {"only a second texture", 0, blue, 0},
      {"a texture not loaded", missing, 0, BMESHFLAG_UNTEXTURED},
  };
  for (const Case& c : cases) {
    ActorDesc d;
    d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
    ActorMeshDesc& m = d.nodes[0].mesh;
    AddQuad(m, m.solid, c.tex1, 0, 0, 1, 1, 0);
    // AddQuad sets the first texture only, so the second layer is written into the batch
    // afterwards.
    m.solid[0].texture2 = c.tex2;
    _TBActor* actor = Load(d, {Texture("red", 0xFF0000FFu), Texture("blue", 0x0000FFFFu)});
    ASSERT_NE(actor, nullptr) << c.name;
    _TBMesh& mesh = actor->rootNode->mesh.mesh;
    // The low three bits are compared as a whole, which also catches a flag set in addition to the
    // expected one. A mesh with only a second texture gets neither the untextured nor the
    // one-layer flag.
    EXPECT_EQ(mesh.flags & 7u, c.flags) << c.name;
    EXPECT_EQ(actor->flags & 0xE0u, (u32)BACTORFLAG_SOLID) << c.name;
  }
  // The first batch clamps, the second repeats: only the first is complex.
  ActorDesc d;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  ActorMeshDesc& m = d.nodes[0].mesh;
  AddQuad(m, m.solid, red, 0, 0, 1, 1, 0, 0xFFFFFFFFu, 1);
  // One quad goes into each of the three kinds of geometry. In the loaded mesh the solid batch
  // comes first, so batches[0] is the clamped one.
  AddQuad(m, m.colourKey, red, 0, 0, 1, 1, 0);
  AddQuad(m, m.alpha, red, 0, 0, 1, 1, 0);
  _TBActor* actor = Load(d, {Texture("red", 0xFF0000FFu)});
  ASSERT_NE(actor, nullptr);
  _TBMesh& mesh = actor->rootNode->mesh.mesh;
  EXPECT_TRUE(mesh.flags & BMESHFLAG_COMPLEX);
  // A batch flag of 1 marks a batch that is not complex. The mesh counts as complex although just
  // one of its three batches is.
  EXPECT_EQ(mesh.batches[0].flags, 0u);
  EXPECT_EQ(mesh.batches[1].flags, 1u);
  EXPECT_EQ(actor->flags & 0xE0u, (u32)(BACTORFLAG_SOLID | BACTORFLAG_CKEY | BACTORFLAG_ALPHA));
  EXPECT_EQ(mesh.batches[0].texture1->resInfo.crc, red);
  ASSERT_NE(mesh.vertexBuffer, nullptr);
  // Three quads of four vertices each.
  EXPECT_EQ(mesh.vertexBuffer->noofVertices, 12);
  EXPECT_EQ(((float*)mesh.vertexBuffer->verts)[1], 1.0f) << "vertices in host order";
}

TEST_F(ActorTest, DisplayListFormKeepsItsListsTheVertexBufferFormClearsThem) {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  ActorMeshDesc& m = d.nodes[0].mesh;
  m.displayList = true;
  AddQuad(m, m.solid, 0, 2, 3, 4, 5, 0.5f);
  _TBActor* dl = Load(d);
  ASSERT_NE(dl, nullptr);
  _TBMesh& mesh = dl->rootNode->mesh.mesh;
  EXPECT_EQ(mesh.vertexBuffer, nullptr) << "no vertex buffer in this form";
  ASSERT_TRUE(mesh.displayList);
  EXPECT_EQ(mesh.displayList.get()[0], ActorDrawOpcode(4)) << "the list stays in the processor's order";
  // The quad starts at x 2, not 0, because a zero would read the same in either byte order and
  // prove nothing about the swap.
  EXPECT_EQ(((float*)mesh.positionData.get())[0], 2.0f) << "arrays in host order";
  EXPECT_EQ(mesh.displaySegments[0].offset, 0u);

  // A vertex-buffer mesh whose file holds values in the list fields.
  ActorDesc v;
  v.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  AddQuad(v.nodes[0].mesh, v.nodes[0].mesh.solid, 0, 0, 0, 1, 1, 0);
  ActorLayout lay;
  // BuildActor also reports where each node lies in the image, which lets the loop below find the
  // mesh fields by adding the offsets of the node, the mesh and the field.
  std::vector<uint8_t> image = BuildActor(v, &lay);
  // A nonzero word goes into each of the three list fields. A loader that treated them as offsets
  // would turn them into pointers, so finding them null shows that this vertex type has them
  // cleared.
  for (size_t f : {actr::kMeshPositions, actr::kMeshDisplayList, actr::kMeshSegments})
    for (int i = 0; i < 4; ++i) image[lay.nodes[0] + actr::kNodeMesh + f + i] = (uint8_t)(i == 3 ? 0x40 : 0);
  _TBActor* vb = LoadAlone(image);
  ASSERT_NE(vb, nullptr);
  EXPECT_FALSE(vb->rootNode->mesh.mesh.displayList);
  EXPECT_FALSE(vb->rootNode->mesh.mesh.positionData);
  EXPECT_FALSE(vb->rootNode->mesh.mesh.displaySegments);
  // An actor read alone is in no package that would release it, so the test deletes it itself.
  bDeleteActor(vb);
}

TEST_F(ActorTest, AsynchronousMeshesPatchTheirTextureAddressesIntoTheList) {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_ASYNCMESH));
  ActorMeshDesc& m = d.nodes[0].mesh;
  m.displayList = true;
  AddQuad(m, m.solid, StringCRC("red"), 0, 0, 1, 1, 0);
  std::string log;
  _TBActor* actor = Load(d, {Texture("red", 0xFF0000FFu)}, &log);
  ASSERT_NE(actor, nullptr);
  // The count in the message is the number of texture references patched: one quad with one
  // texture gives 1.
  EXPECT_NE(log.find("Fixup 1 textures"), std::string::npos) << log;
  _TBMesh& mesh = actor->rootNode->asyncMesh.mesh;
  // The offset is a byte position within the display list at which the address of the first
  // layer's texture is stored.
  const u32 at = mesh.displayTextureOffsets[0].offset1;
  const u8* v = mesh.displayList.get() + at;
  // The address takes three bytes with the highest first, so it is put together by shifts and does
  // not depend on the host's byte order. The encoded value is cut to the same 24 bits before
  // comparing.
  EXPECT_EQ((u32)(v[0] << 16 | v[1] << 8 | v[2]), PLGXEncodeAddress24(mesh.batches[0].texture1->frames.get()) & 0xFFFFFF);
}

TEST_F(ActorTest, PatchBlocksAreFixedUpAndAnEmptyOneStillMarksSolidGeometry) {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  // The block is present but holds no patches. Its presence alone sets the solid flag, so a node
  // without a mesh or patches can still mark the actor.
  d.nodes[0].emptyPatchBlock = true;
  _TBActor* empty = Load(d);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->flags & BACTORFLAG_SOLID);
  EXPECT_EQ(empty->rootNode->patchData->patches, 0u);

  ActorDesc p;
  p.nodes.push_back(Node("root", -1, BACTORNODETYPE_PATCH));
  ActorPatchDesc patch;
  // Control points are laid out with u running fastest, four to a row, so index 5 is row 1, column
  // 1, whose x is 1.
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) patch.controls.push_back(Vert((float)u, (float)v, 0, u / 3.0f, v / 3.0f));
  p.nodes[0].patches = {patch};
  _TBActor* actor = Load(p);
  ASSERT_NE(actor, nullptr);
  // The patch records follow the block's header directly, so stepping one header past its start
  // gives the first record.
  _TBPatch* rec = (_TBPatch*)(actor->rootNode->patchData.get() + 1);
  EXPECT_NE(rec->strips, nullptr) << "tessellation buffers allocated";
  EXPECT_EQ(((_TBPatchControlVertex*)rec->vertices.get())[5].x, 1.0f);
  // Deleting the package releases the buffers: the leak check of the kernel's shutdown sees none.
}

TEST_F(ActorTest, ASoftSkinSharingOneFirstTextureKeepsTheSharedFlag) {
  const uint32_t red = StringCRC("red");
  struct Case {
    const char* name;
    uint32_t second;
    bool shared;
  } cases[] = {{"both batches red", red, true}, {"one batch untextured", 0, false}};
  for (const Case& c : cases) {
    ActorDesc d;
    // This vertex type goes with a skin whose primitives name their matrices by palette index. The
    // bone takes palette entry 1 and both batches refer to 1; using 0 would hide an index that was
    // lost or left at zero.
    d.vertexType = BVERTTYPE_DISPLAYLIST_1BONE;
    d.paletteSize = 2;
    d.softSkin = true;
    d.nodes.push_back(Node("bone", -1, BACTORNODETYPE_SOFTBONE));
    d.nodes[0].paletteIndex = 1;
    ActorMeshDesc tmp;
    // Both quads go through the same temporary mesh, so the second one's vertices are appended
    // after the first one's and its indices continue from there. The batches land in the skin
    // directly; the vertices have to be copied over afterwards.
    AddQuad(tmp, d.skin.solid, red, 0, 0, 1, 1, 0);
    AddQuad(tmp, d.skin.solid, c.second, 0, 0, 1, 1, 0);
    d.skin.vertices = tmp.vertices;
    for (ActorBatch& b : d.skin.solid) b.prims[0].matrices = {1};
    _TBActor* actor = Load(d, {Texture("red", 0xFF0000FFu)});
    ASSERT_NE(actor, nullptr) << c.name;
    // The flag needs the same first texture in both batches: red with red sets it, red with none
    // does not. The one-layer flag is separate and holds in both cases, as no batch has a second
    // texture.
    EXPECT_EQ((actor->flags & BACTORFLAG_SKINSHAREDTEX1) != 0, c.shared) << c.name;
    EXPECT_TRUE(actor->flags & BACTORFLAG_SKINONELAYER) << c.name;
    EXPECT_TRUE(actor->softSkin.flags & BSOFTSKINFLAG_NOTCOMPLEX) << c.name;
    EXPECT_TRUE(actor->flags & BACTORFLAG_SOLID) << c.name;
    EXPECT_EQ(actor->softSkin.primitives[1].matrixIndices[0], 1) << c.name;
  }
}

TEST_F(ActorTest, TracksAreEvaluatedBetweenTheirKeys) {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  ActorSegmentDesc s;
  s.name = "walk";
  s.endFrame = 20;
  ActorAnim a;
  // The x values rise by 10 over the first span and by 20 over the second, so evaluating between
  // the wrong pair of keys gives a different number.
  a.position = {Key(0, 0, 0, 0), Key(10, 10, 20, 0), Key(20, 30, 20, 0)};
  s.anims = {a};
  d.segments = {s};
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  _TBActorAnimNode* rec = actor->animSegments[0]->animNode[0];
  float v[3];
  // Time is given in 1024ths of a frame: 5 * 1024 + 512 is frame 5.5, which lies 0.55 of the way
  // from key 0 to key 10, so x goes from 0 to 5.5.
  bEvalAnimTrack3(v, &actor->rootNode->positionQuantisationNode, 3, rec->positionKeys, 5 * 1024 + 512);
  EXPECT_NEAR(v[0], 5.5f, 1e-3f) << "u 0.55";
  // Exactly on a key the track gives that key's value; the spans on either side of it meet there
  // without a jump.
  bEvalAnimTrack3(v, &actor->rootNode->positionQuantisationNode, 3, rec->positionKeys, 10 * 1024);
  EXPECT_NEAR(v[0], 10.0f, 1e-3f);
  bEvalAnimTrack3(v, &actor->rootNode->positionQuantisationNode, 3, rec->positionKeys, 25 * 1024);
  EXPECT_NEAR(v[0], 30.0f, 1e-3f) << "past the last key: the last key";
}

}  // namespace

namespace {

using namespace actorfix;

TEST_F(ActorTest, AnImageFixedUpBeforeIsNotTakenForAFile) {
  // The resources of an in-memory package made again from the same image: the actor's image is in
  // host order with addresses in it now, which only the engine's record of fixed images knows. It is
  // made again as it stands (its run-time parts anew), never swapped or moved a second time; the
  // soft skin, the patch block, the event and the keys come back as they were.
  ActorDesc d;
  // The actor is given one of many kinds of data that the loader converts or links: a mesh, a
  // patch block, a child node, an event with its strings, and keys. A second conversion of any of
  // them would break one of the checks in the loop.
  d.paletteSize = 2;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  AddQuad(d.nodes[0].mesh, d.nodes[0].mesh.solid, 0, 0, 0, 1, 1, 0);
  ActorPatchDesc patch;
  // The points lie in the plane y = 0 with x from i % 4 and z from i / 4, which puts control 5 at
  // x 1, z 1.
  for (int i = 0; i < 16; ++i) patch.controls.push_back(Vert((float)(i % 4), 0, (float)(i / 4)));
  d.nodes[0].patches = {patch};
  d.nodes.push_back(Node("child", 0));
  ActorEventDesc e;
  e.frame = 3;
  e.name = "hit";
  e.argument = "x";
  d.nodes[1].events = {e};
  ActorSegmentDesc seg;
  seg.name = "walk";
  seg.endFrame = 10;
  ActorAnim a;
  a.position = {Key(0, 0, 0, 0), Key(10, 1, 2, 3)};
  seg.anims = {a};
  d.segments = {seg};
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  _TBPackageIndex* p = packages_.back();
  const unsigned int crc = bkStringCRC("act", 0);
  // Taken with the actor loaded, so later readings have to be made in the same state. Each round
  // deletes first and loads after, and therefore ends loaded as well.
  const int freeBefore = bkHeapFreeSpace();
  // Two rounds, because the second starts from an image that has itself been made again, not just
  // loaded once.
  for (int round = 0; round < 2; ++round) {
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
    // The loader reports a refusal on the error stream, so it is captured around the load alone.
    testing::internal::CaptureStderr();
    bLoadPackageResources(p, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    // The resource has to come back at the same address, as the image is used in place. The checks
    // below go on through the old pointer, so a failure here has to stop the test.
    ASSERT_EQ(bkFindResourceByCRC(EBRESTYPE_ACTOR, crc, p->id, BRESOURCE_ANYGROUP, 1), (void*)actor) << round;
    EXPECT_EQ(CountActorNodes(actor->rootNode), 2u);
    EXPECT_EQ(actor->nodePtrs[1]->actor.get(), actor);
    EXPECT_EQ(actor->nodePtrs[1]->parent.get(), actor->rootNode.get());
    // This stops the test on a wrong count, since the next two lines read event 0.
    ASSERT_EQ(actor->nodePtrs[1]->noofActAnimEvents, 1);
    EXPECT_STREQ(actor->nodePtrs[1]->actAnimEvents[0].event.get(), "hit");
    EXPECT_STREQ(actor->nodePtrs[1]->actAnimEvents[0].argument.get(), "x");
    EXPECT_STREQ(actor->animSegments[0]->name.get(), "walk");
    ASSERT_NE(actor->rootNode->patchData.get(), nullptr);
    const _TBPatch* first = (const _TBPatch*)(actor->rootNode->patchData.get() + 1);
    EXPECT_EQ(((const _TBPatchControlVertex*)first->vertices.get())[5].x, 1.0f) << "control 5 at (1, 0, 1)";
    EXPECT_NE(first->strips.get(), nullptr) << "tessellation buffers made anew";
    EXPECT_NE(actor->rootNode->mesh.mesh.vertexBuffer.get(), nullptr);
    EXPECT_NE(actor->flags & BACTORFLAG_SOLID, 0u);
    float v[4];
    _TBActorAnimNode* rec = actor->animSegments[0]->animNode[0];
    // At frame 10 the track stands on its last key, (1, 2, 3), so y is 2. Keys converted a second
    // time would not give this value.
    bEvalAnimTrack3(v, &actor->rootNode->positionQuantisationNode, rec->noofPositionKeys, rec->positionKeys, 10 * 1024);
    EXPECT_NEAR(v[1], 2.0f, 1e-3f);
  }
  bDeletePackageResources(p->id, 0xFFFFFFFFu);
  bLoadPackageResources(p, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0);
  // One more deletion and load after the two rounds. A vertex buffer or tessellation buffer kept
  // from any of the three earlier makings would show up as lost free space.
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore) << "each making's run-time parts go with its deletion";
}

TEST_F(ActorTest, AnActorsImageIsNeverMadeAsAnotherKindOfResource) {
  // The image of a live actor handed to other loaders: each refuses it, and the actor (its header
  // and links in the registry) is left as it was.
  ActorDesc d;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  d.nodes.push_back(Node("child", 0));
  AddQuad(d.nodes[0].mesh, d.nodes[0].mesh.solid, 0, 0, 0, 1, 1, 0);
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  _TBPackageIndex* p = packages_.back();
  const unsigned int crc = bkStringCRC("act", 0);
  // A copy of the whole header, links included, so that the memcmp at the end notices a change to
  // any field and not just to the type.
  const _TBResourceInfo before = actor->resInfo;
  for (EBResourceType other : {EBRESTYPE_COLLISIONMESH, EBRESTYPE_TEXTURE, EBRESTYPE_LIPSYNC, EBRESTYPE_FONT,
                               EBRESTYPE_SAMPLE, EBRESTYPE_SOUNDBANK}) {
    testing::internal::CaptureStderr();
    // The actor's own CRC is asked for under a different type each time. The entry is therefore
    // found, and it is the kind that has to make the loader return null.
    EXPECT_EQ(bLoadResourceByCRC(p, crc, other, 0), nullptr) << other;
    const std::string log = testing::internal::GetCapturedStderr();
    // The message is checked as well as the null result, because a load can fail for other
    // reasons, such as a resource that is not there.
    EXPECT_NE(log.find("another kind"), std::string::npos) << other << ": " << log;
  }
  EXPECT_EQ(memcmp(&before, &actor->resInfo, sizeof before), 0);
  EXPECT_EQ(CountActorNodes(actor->rootNode), 2u);
  // The registry still finds the actor under its own type and at its old address, so the refused
  // loads neither removed nor replaced its entry.
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_ACTOR, crc, p->id, BRESOURCE_ANYGROUP, 1), (void*)actor);
}

}  // namespace
