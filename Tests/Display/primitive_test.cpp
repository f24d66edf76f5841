// Primitives and vertex buffers: what each draw path sends (read back from the command stream), the
// vertex types each accepts, long draws, the descriptor cache, vertex buffers with their busy stamps
// and lock waits, and the shared vertex buffers.
#include "display_support.h"
#include "feCore/CFSharedVertexBuffer.h"

namespace {

using dtest::BigFloat;
using dtest::Capture;
using dtest::Display;
using dtest::ClosedDisplay;
using dtest::Vertex;

/// One primitive read back from the command stream.
struct Prim {
  // The command byte with its low three bits cleared. Those bits pick the vertex format, so what
  // is left compares directly with the GX primitive constants.
  u8 op;
  // The count the command announces. When a capture ends inside the list, vertices holds fewer
  // entries than this.
  u16 count;
  std::vector<std::vector<u8>> vertices;
  // The pointer aims into this Prim's own storage and dies with it. Keep i below vertices.size(),
  // which can be less than count.
  const u8* v(size_t i) const { return vertices[i].data(); }
};

/// The primitives of a capture whose vertices are vertexBytes long; other commands make it fail.
std::vector<Prim> Parse(const Capture& c, int vertexBytes) {
  // The stream does not say how long a vertex is, so vertexBytes must match the active vertex
  // description. With a wrong size the cursor lands inside vertex data and reads it as commands.
  std::vector<Prim> prims;
  u32 at = 0;
  while (at < c.size) {
    const u8 op = c.data[at];
    // Zero is the no-operation command, one byte long and used as padding.
    if (op == 0) {
      ++at;
      continue;
    }
    if (op == 0x08) {  // a vertex-array register load (the indexed draw's arrays)
      // One byte of command, one of register number and four of value.
      at += 6;
      continue;
    }
    // Draw commands have the top bit set. The length of anything else is not known here, so the
    // next command cannot be found and the walk has to stop.
    if (!(op & 0x80)) {
      ADD_FAILURE() << "unexpected command 0x" << std::hex << (int)op << " at " << std::dec << at;
      break;
    }
    // A big-endian 16-bit count follows the command byte, so the vertices begin three bytes in.
    Prim p{(u8)(op & 0xF8), dtest::Big16(c.data + at + 1), {}};
    at += 3;
    // The second condition keeps a list cut off by the end of the capture from being read past
    // c.size.
    for (int i = 0; i < p.count && at + (u32)vertexBytes <= c.size; ++i, at += (u32)vertexBytes)
      p.vertices.emplace_back(c.data + at, c.data + at + vertexBytes);
    prims.push_back(p);
  }
  return prims;
}

/// Sends a draw once to settle the state it changes, then captures it again.
template <typename F>
std::vector<Prim> Drawn(F draw, int vertexBytes, size_t bytes = 1 << 16) {
  // Without this first run the capture would also hold the register writes of a changed vertex
  // description or render state, which Parse rejects. The draw therefore runs twice, and so do its
  // side effects, such as log messages and buffer use.
  draw();
  Capture c(bytes);
  draw();
  c.End();
  return Parse(c, vertexBytes);
}

// Bytes of one vertex sent directly: position at 0, normal at 12, colour at 24 and texture
// coordinates at 28, 36 in total. The offsets used in the tests below follow from this.
constexpr int kSingleBytes = 12 + 12 + 4 + 8;

// The x values 1 to 4 name the vertices, so the order in which they were sent can be read back
// from x alone.
_TBPrimVertex gQuad[4] = {Vertex(1, 0, 0, 0xFF0000FF), Vertex(2, 0, 0, 0x00FF00FF), Vertex(3, 0, 0, 0x0000FFFF),
                          Vertex(4, 0, 0, 0xFFFFFFFF)};

// Reads the first four bytes of each vertex as x. That holds for layouts that begin with the
// position, not for blended vertices, which begin with a matrix index, nor for indexed draws.
std::vector<float> Xs(const std::vector<Prim>& prims) {
  std::vector<float> xs;
  for (const Prim& p : prims)
    for (const auto& v : p.vertices) xs.push_back(BigFloat(v.data()));
  return xs;
}

// A quad list arrives in strip order, where 1, 2, 3, 4 zigzags across the quad, while the hardware
// wants the corners around the edge. Taking them as second, fourth, third, first gives 2, 4, 3, 1.
// A ring is already in edge order and passes unchanged.
TEST_F(Display, QuadListsAreReorderedAndRingsSentAsGiven) {
  auto quads = Drawn([] { bdDrawPrimitive(BDPRIMTYPE_QUADLIST, gQuad, 4); }, kSingleBytes);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].op, GX_QUADS);
  EXPECT_EQ(Xs(quads), (std::vector<float>{2, 4, 3, 1}));
  auto ring = Drawn([] { bdDrawPrimitive(BDPRIMTYPE_QUADLIST_RING, gQuad, 4, BVERTTYPE_SINGLE); }, kSingleBytes);
  EXPECT_EQ(Xs(ring), (std::vector<float>{1, 2, 3, 4}));
  // Quad strips and triangle strips share one vertex order, so no reordering is needed.
  auto strip = Drawn([] { bdDrawPrimitive(BDPRIMTYPE_QUADSTRIP, gQuad, 4, BVERTTYPE_SINGLE); }, kSingleBytes);
  ASSERT_EQ(strip.size(), 1u);
  EXPECT_EQ(strip[0].op, GX_TRIANGLESTRIP);
}

TEST_F(Display, EveryPrimitiveTypeMapsToItsHardwarePrimitive) {
  // Indexed by the primitive type's number, so the entries must stay in the order of those values.
  // Four vertices are enough to form at least one whole group of each type.
  const u8 want[BDPRIMTYPE_NOOF] = {GX_POINTS,        GX_LINES,        GX_LINESTRIP, GX_TRIANGLES, GX_TRIANGLESTRIP,
                                    GX_TRIANGLEFAN,   GX_QUADS,        GX_TRIANGLESTRIP, GX_QUADS};
  for (unsigned int type = 0; type < BDPRIMTYPE_NOOF; ++type) {
    auto prims = Drawn([&] { bdDrawPrimitive(type, gQuad, 4, BVERTTYPE_SINGLE); }, kSingleBytes);
    ASSERT_FALSE(prims.empty()) << type;
    EXPECT_EQ(prims[0].op, want[type]) << type;
  }
  // Empties the log, so that the search below sees only what the refused draw wrote. Type 9 is the
  // first number past the table.
  NewLog();
  EXPECT_TRUE(Drawn([] { bdDrawPrimitive(9, gQuad, 4, BVERTTYPE_SINGLE); }, kSingleBytes).empty());
  EXPECT_NE(NewLog().find("bdDrawPrimitive: Primitive type 9 is out of range, not drawn\n"), std::string::npos);
}

TEST_F(Display, TwoDimensionalVerticesCarryTheFixedNormal) {
  _TBPrimVertex2D v[3] = {};
  for (int i = 0; i < 3; ++i) v[i].x = (float)i, v[i].colour = 0xFFFFFFFF;
  auto prims = Drawn([&] { bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, v, 3, BVERTTYPE_SINGLE2D); }, kSingleBytes);
  ASSERT_EQ(prims.size(), 1u);
  // Skips the 12 position bytes of the second vertex. The 2D source vertex has no normal of its
  // own, yet the stream still carries one, here (0, 0, -1).
  const u8* n = prims[0].v(1) + 12;
  EXPECT_EQ(BigFloat(n), 0.0f);
  EXPECT_EQ(BigFloat(n + 4), 0.0f);
  EXPECT_EQ(BigFloat(n + 8), -1.0f);
}

TEST_F(Display, TwoColourChannelsSendEachColourTwice) {
  // A second colour adds four bytes to the vertex, so Parse is given 40 instead of 36.
  bColourChannels = 2;
  auto prims = Drawn([] { bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, gQuad, 3); }, kSingleBytes + 4);
  ASSERT_EQ(prims.size(), 1u);
  // The first colour follows position and normal, at 12 + 12. Vertex 0 is 0xFF0000FF, sent as FF
  // 00 00 FF, so bytes 0 and 3 are its red and alpha.
  const u8* c = prims[0].v(0) + 24;
  EXPECT_EQ(memcmp(c, c + 4, 4), 0);
  EXPECT_EQ(c[0], 0xFF);
  EXPECT_EQ(c[3], 0xFF);
  GXAttrType clr1;
  GXGetVtxDesc(GX_VA_CLR1, &clr1);
  EXPECT_EQ(clr1, GX_DIRECT);
  bColourChannels = 1;
  // Changing the channel count alone leaves the hardware description as it was; it is the next
  // draw that drops the second colour from it.
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, gQuad, 3);
  GXGetVtxDesc(GX_VA_CLR1, &clr1);
  EXPECT_EQ(clr1, GX_NONE);
}

TEST_F(Display, EachPathDrawsOnlyTheVertexTypesItTakes) {
  _TBDualPrimVertex dual[3] = {};
  NewLog();
  EXPECT_TRUE(Drawn([&] { bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, dual, 3, BVERTTYPE_DUAL); }, 44).empty());
  EXPECT_NE(NewLog().find("bdDrawPrimitive: Vertex type 2 [BVERTTYPE_DUAL] not yet supported\n"), std::string::npos);
  // The type just refused by the direct path is accepted here. The stream holds indices instead of
  // data: ten bytes a vertex, five indices of 16 bits.
  auto indexed = Drawn([&] { bdDrawPrimitiveIndex(BDPRIMTYPE_TRIANGLELIST, dual, 3, BVERTTYPE_DUAL); }, 10);
  ASSERT_EQ(indexed.size(), 1u);
  EXPECT_EQ(indexed[0].count, 3);
  // The lambdas capture nothing, so they convert to plain function pointers. They are handed the
  // same dual vertices whatever type they name, which works because a refused type is turned away
  // before its vertices matter.
  struct {
    const char* message;
    void (*draw)(void*);
  } refusals[] = {
      {"bDrawPrimitiveScaled: Vertex type 1 [BVERTTYPE_SINGLE2D] not yet supported\n",
       [](void* v) { bDrawPrimitiveScaled(BDPRIMTYPE_TRIANGLELIST, v, 3, BVERTTYPE_SINGLE2D, nullptr); }},
      {"bDrawPrimitiveNormalVector: Vertex type 12 [BVERTTYPE_POINTSPRITE] not yet supported\n",
       [](void* v) { bDrawPrimitiveNormalVector(BDPRIMTYPE_TRIANGLELIST, v, 3, BVERTTYPE_POINTSPRITE); }},
      {"bDrawPrimitiveLineMode: Vertex type 3 [BVERTTYPE_DUAL2D] not yet supported\n",
       [](void* v) { bDrawPrimitiveLineMode(BDPRIMTYPE_TRIANGLELIST, v, 3, BVERTTYPE_DUAL2D); }},
      {"bdDrawPrimitiveIndex: Vertex type 40 [UNKNOWN] not yet supported\n",
       [](void* v) { bdDrawPrimitiveIndex(BDPRIMTYPE_TRIANGLELIST, v, 3, 40); }},
  };
  // Reading the log in each round also empties it, so a message cannot satisfy a later row.
  for (auto r : refusals) {
    EXPECT_TRUE(Drawn([&] { r.draw(dual); }, 36).empty()) << r.message;
    EXPECT_NE(NewLog().find(r.message), std::string::npos) << r.message;
  }
}

// The first triangle of a strip gives three edges and each further vertex two more, joining it to
// the two before it. Five vertices make 3 + 2 + 2 = 7 edges, or 14 line ends.
TEST_F(Display, LineModeDrawsTheEdges) {
  _TBPrimVertex strip[5];
  for (int i = 0; i < 5; ++i) strip[i] = Vertex((float)i, 0, 0, 0);
  // The strip's own colours are 0, so the bytes 1 and 4 found at offsets 24 and 27 can only come
  // from this global.
  bLineColour = {1, 2, 3, 4};
  auto lines = Drawn([&] { bDrawPrimitiveLineMode(BDPRIMTYPE_TRIANGLESTRIP, strip, 5, BVERTTYPE_SINGLE); },
                     kSingleBytes);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].op, GX_LINES);
  EXPECT_EQ(lines[0].count, 14);
  EXPECT_EQ(Xs(lines), (std::vector<float>{0, 1, 1, 2, 2, 0, 2, 3, 3, 1, 3, 4, 4, 2}));
  EXPECT_EQ(lines[0].v(0)[24], 1);
  EXPECT_EQ(lines[0].v(0)[27], 4);
  // The outline visits the corners in the order given and closes from 4 back to 1, unlike the
  // filled quad list, which is sent as 2, 4, 3, 1.
  auto quads = Drawn([] { bDrawPrimitiveLineMode(BDPRIMTYPE_QUADLIST, gQuad, 4, BVERTTYPE_SINGLE); }, kSingleBytes);
  EXPECT_EQ(Xs(quads), (std::vector<float>{1, 2, 2, 3, 3, 4, 4, 1}));
  auto tris = Drawn([] { bDrawPrimitiveLineMode(BDPRIMTYPE_TRIANGLELIST, gQuad, 3, BVERTTYPE_SINGLE); }, kSingleBytes);
  EXPECT_EQ(Xs(tris), (std::vector<float>{1, 2, 2, 3, 3, 1}));
  // Fans have no line form: nothing is sent.
  EXPECT_TRUE(Drawn([] { bDrawPrimitiveLineMode(BDPRIMTYPE_TRIANGLEFAN, gQuad, 4, BVERTTYPE_SINGLE); }, 36).empty());
}

TEST_F(Display, NormalVectorsAreOneLinePerVertex) {
  // Each line runs from the vertex to the vertex plus its normal times this length, so three
  // vertices give six line ends. The length is a global, and 20 is set again at the end for later
  // draws.
  bNormalLength = 10.0f;
  auto lines = Drawn([] { bDrawPrimitiveNormalVector(BDPRIMTYPE_POINTLIST, gQuad, 3, BVERTTYPE_SINGLE); },
                     kSingleBytes);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].op, GX_LINES);
  EXPECT_EQ(lines[0].count, 6);
  EXPECT_EQ(BigFloat(lines[0].v(1) + 8), -10.0f);  // z moved along the normal (0, 0, -1)
  bNormalLength = 20.0f;
}

TEST_F(Display, ScaledDrawsMovePositionsAlongTheirNormals) {
  // The three factors differ so that the axis used can be told apart. With a normal of (0, 0, -1)
  // only the z factor matters: 0 + 3 x -1 = -3.
  float scale[3] = {1, 1, 3};
  auto prims = Drawn([&] { bDrawPrimitiveScaled(BDPRIMTYPE_TRIANGLELIST, gQuad, 3, BVERTTYPE_SINGLE, scale); },
                     kSingleBytes);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(BigFloat(prims[0].v(0) + 8), -3.0f);
  EXPECT_EQ(BigFloat(prims[0].v(0) + 20), -1.0f) << "the normal is unchanged";
}

TEST_F(Display, BlendedVerticesSendTheirMatrixIndexFirst) {
  _TBBlendedPrimVertex v[3] = {};
  // Position matrices take three rows each in matrix memory, so their indices go up in threes: 0,
  // 3, 6. The third vertex therefore starts with byte 6, and its x begins one byte later.
  for (int i = 0; i < 3; ++i) v[i].x = (float)i, v[i].mtx.matrixIndex[0] = (u8)(3 * i);
  auto prims = Drawn([&] { bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, v, 3, BVERTTYPE_BLENDEDSINGLE); },
                     1 + kSingleBytes);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].v(2)[0], 6);
  EXPECT_EQ(BigFloat(prims[0].v(2) + 1), 2.0f);
}

TEST_F(Display, LongListsAreSplitAndLongStripsRefused) {
  // More than the 65535 that the 16-bit count of one draw command can express.
  const int n = 70000;
  std::vector<_TBPrimVertex> points((size_t)n, Vertex(0, 0, 0, 0xFFFFFFFF));
  // The default capture of 64 KB is far too small: 70000 vertices of 36 bytes need 2520000. The
  // extra byte a vertex and the 4096 leave room for commands and padding.
  auto prims = Drawn([&] { bdDrawPrimitive(BDPRIMTYPE_POINTLIST, points.data(), n, BVERTTYPE_SINGLE); },
                     kSingleBytes, (size_t)n * (kSingleBytes + 1) + 4096);
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0].count, 65535);
  EXPECT_EQ(prims[1].count, n - 65535);
  // A list may only be cut between triangles. 65535 is 3 x 21845, so a full first command still
  // ends on a whole one.
  auto tris = Drawn([&] { bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, points.data(), 66000, BVERTTYPE_SINGLE); },
                    kSingleBytes, (size_t)n * (kSingleBytes + 1) + 4096);
  ASSERT_EQ(tris.size(), 2u);
  EXPECT_EQ(tris[0].count % 3, 0);
  // Cutting a strip would lose the triangles that span the cut, so the draw is refused as a whole
  // instead of being split.
  NewLog();
  EXPECT_TRUE(Drawn([&] { bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, points.data(), n, BVERTTYPE_SINGLE); },
                    kSingleBytes)
                  .empty());
  EXPECT_NE(NewLog().find("70000 vertices are more than one strip or fan can take"), std::string::npos);
}

TEST_F(Display, PartialGroupsOfAListAreNotRead) {
  // 3 / 4 leaves no complete quad, so no command is sent, not even an empty one.
  auto prims = Drawn([] { bdDrawPrimitive(BDPRIMTYPE_QUADLIST, gQuad, 3, BVERTTYPE_SINGLE); }, kSingleBytes);
  EXPECT_TRUE(prims.empty());
}

TEST_F(Display, TheVertexDescriptorIsWrittenOnlyOnChange) {
  // Puts a known description in place; the same request inside the capture then finds nothing to
  // change. The result 1 means the type was accepted, not that anything was written.
  bSetupVtxDesc(BVERTTYPE_SINGLE, 0);
  Capture same;
  EXPECT_EQ(bSetupVtxDesc(BVERTTYPE_SINGLE, 0), 1);
  EXPECT_EQ(same.End(), 0u);
  // With this flag the type decides which attributes are present, which is why the second colour
  // shows up in bLastVtxFlags though the caller did not ask for it.
  EXPECT_EQ(bSetupVtxDesc(BVERTTYPE_DISPLAYLIST_2COLOUR, BVTXDESC_BYTYPE), 1);
  EXPECT_EQ(bLastVtxFlags, BVTXDESC_CLR1);
  GXAttrType clr1;
  GXGetVtxDesc(GX_VA_CLR1, &clr1);
  EXPECT_EQ(clr1, GX_INDEX16) << "display-list types index every attribute";
  EXPECT_EQ(bSetupVtxDesc(BVERTTYPE_TRI, 0), 0);
  EXPECT_EQ(bSetupVtxDesc(BVERTTYPE_DISPLAYLIST_INDEXED, 0), 1);
  GXAttrType pos;
  GXGetVtxDesc(GX_VA_POS, &pos);
  EXPECT_EQ(pos, GX_INDEX16);
}

TEST_F(Display, VertexLayoutsAreTabled) {
  EXPECT_EQ(bGetVertexSize(BVERTTYPE_PATCHCONTROL), 36);
  EXPECT_EQ(bGetVertexSize(99), 0);
  int pos, norm, u, col;
  // The blended layout has 16 bytes of matrix data between position and normal: 12 + 16 = 28, then
  // 12 of normal to the colour at 40 and 4 of colour to u at 44.
  bGetVertexOffsets(BVERTTYPE_BLENDEDSINGLE, &pos, &norm, &u, &col);
  EXPECT_EQ(norm, 28);
  EXPECT_EQ(col, 40);
  EXPECT_EQ(u, 44);
  // Offsets the caller does not want may be passed as null.
  bGetVertexOffsets(BVERTTYPE_PATCHCONTROL, &pos, nullptr, nullptr, nullptr);
  EXPECT_EQ(pos, 24);
}

// --- Vertex buffers -----------------------------------------------------------------------------------------

int gDrawDones = 0;
// The callback takes no argument, so the count has to live outside the test. It rises when a wait
// for the graphics processor completes, which is how the tests below notice one.
void CountDrawDone() { ++gDrawDones; }

TEST_F(Display, VertexBuffersDrawRangesAndWaitOnlyWhenTheProcessorMayReadThem) {
  _TBVertexBuffer* vb = nullptr;
  // A request for no vertices is raised to one.
  ASSERT_EQ(bdVertexBufferCreate(&vb, 0, BVERTTYPE_SINGLE, 0, 2), 1);
  EXPECT_EQ(vb->noofVertices, 1);
  bdVertexBufferDestroy(vb);
  ASSERT_EQ(bdVertexBufferCreate(&vb, 8, BVERTTYPE_SINGLE, 0, 1), 1);
  // A new buffer is stamped with the flip before this one, so its first lock does not take it for
  // a buffer in use. Its vertices follow the header in the same allocation.
  EXPECT_EQ(vb->lastFlipUsed, bFlipCount - 1);
  EXPECT_EQ(vb->verts, (void*)(vb + 1));
  auto* v = (_TBPrimVertex*)bdVertexBufferLock(vb, 0);
  for (int i = 0; i < 8; ++i) v[i] = Vertex((float)i, 0, 0, 0xFFFFFFFF);
  bdVertexBufferUnlock(vb);

  // The range starts at vertex 4, and the quad reorder applies within it: 4, 5, 6, 7 go out as 5,
  // 7, 6, 4.
  EXPECT_EQ(Xs(Drawn([&] { bdDrawPrimitiveVB(BDPRIMTYPE_QUADLIST, vb, 4, 4); }, kSingleBytes)),
            (std::vector<float>{5, 7, 6, 4}));
  // 5 + 4 runs past the eight vertices. Such a range is refused whole, not shortened, and so is a
  // negative start.
  EXPECT_TRUE(Drawn([&] { bdDrawPrimitiveVB(BDPRIMTYPE_QUADLIST, vb, 5, 4); }, kSingleBytes).empty());
  EXPECT_TRUE(Drawn([&] { bdDrawPrimitiveVB(BDPRIMTYPE_QUADLIST, vb, -1, 4); }, kSingleBytes).empty());

  GXDrawDoneCallback old = GXSetDrawDoneCallback(CountDrawDone);
  gDrawDones = 0;
  bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLELIST, vb, 0, 3);
  EXPECT_EQ(bdVertexBufferLock(vb, 0), (void*)v);
  EXPECT_EQ(gDrawDones, 0) << "a direct draw copied the vertices: no wait";
  // The stream now refers to the buffer's own memory, so overwriting it before the processor has
  // read it would change the picture. The stamp of the current flip tells the next lock to wait.
  bDrawPrimitiveVBIndexed(BDPRIMTYPE_TRIANGLELIST, vb, 0, 3);
  EXPECT_EQ(vb->lastFlipUsed, bFlipCount);
  bdVertexBufferLock(vb, 0);
  EXPECT_EQ(gDrawDones, 1) << "the indexed draw reads the buffer: the lock waits";
  // The flip moves the count past the stamp, so the same buffer can be locked again without
  // waiting.
  bdFlip(0, 0, 0, 127, 0);
  gDrawDones = 0;
  EXPECT_EQ(bdVertexBufferLock(vb, 0), (void*)v) << "the same memory in every frame";
  EXPECT_EQ(gDrawDones, 0);
  // A lowered flip count makes a direct draw of this frame count as in use.
  bDrawPrimitiveVBLineDraw(BDPRIMTYPE_TRIANGLELIST, vb, 0, 3);
  --bFlipCount;
  bdVertexBufferLock(vb, 0);
  EXPECT_EQ(gDrawDones, 1);
  // The count is shared by the whole display, so it is put back before anything else compares
  // stamps with it.
  ++bFlipCount;
  GXSetDrawDoneCallback(old);
  bdVertexBufferDestroy(vb);
  bdVertexBufferDestroy(nullptr);
  // The list is a ring closed by bVertexBufferList itself. The destroyed pointer is only compared
  // here, not followed.
  for (_TBVertexBuffer* b = bVertexBufferList.next; b != &bVertexBufferList; b = b->next) EXPECT_NE(b, vb);
}

// No vertices are copied in spite of the call's name: the buffer points at the caller's array.
// That array must outlive the buffer, and destroying the buffer must leave it alone, as the last
// check shows.
TEST_F(Display, CopiedBuffersUseTheCallersMemory) {
  std::vector<_TBPrimVertex> mine(4, Vertex(9, 0, 0, 0));
  _TBVertexBuffer* vb = nullptr;
  ASSERT_EQ(bVertexBufferCreateCopy(&vb, 4, BVERTTYPE_SINGLE, 0, mine.data(), 1), 1);
  EXPECT_EQ(vb->verts, (void*)mine.data());
  bdVertexBufferDestroy(vb);
  EXPECT_EQ(mine[3].x, 9.0f);
}

TEST_F(ClosedDisplay, VertexBuffersNeedAStartedDisplay) {
  // A marker that is not followed. It shows that a failed create leaves the caller's pointer as it
  // was instead of clearing it.
  _TBVertexBuffer* vb = (_TBVertexBuffer*)0x1;
  EXPECT_EQ(bdVertexBufferCreate(&vb, 4, BVERTTYPE_SINGLE, 0, 1), 0);
  EXPECT_EQ(vb, (_TBVertexBuffer*)0x1);
}

TEST_F(Display, BuffersLeftAtShutdownAreDestroyed) {
  _TBVertexBuffer* vb = nullptr;
  ASSERT_EQ(bdVertexBufferCreate(&vb, 16, BVERTTYPE_SINGLE2D, 0, 1), 1);
  ASSERT_EQ(bdVertexBufferCreate(&vb, 16, BVERTTYPE_SINGLE, 0, 1), 1);
  // TearDown's shutdown frees them; the heap reports no leak.
}

// --- Shared vertex buffers ------------------------------------------------------------------------------------

TEST_F(Display, SharedBuffersHandOutBatchesOnSixtyFourByteBoundaries) {
  CFSharedVertexBuffer shared;
  shared.Create(BVERTTYPE_SINGLE2D, 40);
  ASSERT_NE(shared.vertBuffer, nullptr);
  EXPECT_EQ(shared.size, 24);
  // Starting at -1 shows that Lock wrote the value. What it reports is all the room left, 40, not
  // the 3 asked for.
  int available = -1;
  auto* v = (_TBPrimVertex2D*)shared.Lock(&available, 3);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(available, 40);
  for (int i = 0; i < 3; ++i) v[i] = {}, v[i].colour = 0xFFFFFFFF;
  shared.UnlockAndDraw(3, BDPRIMTYPE_TRIANGLELIST, nullptr);
  EXPECT_EQ(shared.used, 8);  // 3 x 24 bytes rounded up to 192, a multiple of 64
  auto* next = (u8*)shared.Lock(&available, 0);
  EXPECT_EQ(next, (u8*)v + 8 * 24);
  EXPECT_EQ(available, 32);
  // One vertex more than the 32 left. The refusal reports no room at all and does not move the
  // start of the next batch.
  EXPECT_EQ(shared.Lock(&available, 33), nullptr);
  EXPECT_EQ(available, 0);
  // 8 + 32 = 40 vertices are 960 bytes, or 15 x 64, so no rounding is needed.
  shared.UnlockAndDraw(32, BDPRIMTYPE_POINTLIST, nullptr);
  EXPECT_EQ(shared.used, 40);
  EXPECT_EQ((u8*)shared.Lock(&available, 0), (u8*)v + 40 * 24) << "a full buffer gives its end";
  EXPECT_EQ(available, 0);
  // Starts again at the first vertex of the same memory.
  shared.Flip();
  EXPECT_EQ(shared.Lock(&available, 40), (void*)v);
  EXPECT_EQ(available, 40);
  shared.Destroy();
  EXPECT_EQ(shared.noof, 0);
  EXPECT_EQ(shared.Lock(&available, 0), nullptr);

  // Created with no vertices, it hands out nothing, even for a request of 0, where a full buffer
  // would still give its end.
  CFSharedVertexBuffer none;
  none.Create(BVERTTYPE_SINGLE, 0);
  EXPECT_EQ(none.Lock(&available, 0), nullptr);
  EXPECT_EQ(available, 0);
  CFSharedVertexBuffer three;
  three.Create(BVERTTYPE_SINGLE, 100);
  three.Lock(nullptr, 16);
  three.UnlockAndDraw(16, BDPRIMTYPE_TRIANGLESTRIP, nullptr);
  EXPECT_EQ(three.used, 16);  // 16 x 36 = 576, already a multiple of 64
}

TEST_F(Display, SharedBufferOf3DVerticesDrawsEachBatchFromItsOwnPlace) {
  CFSharedVertexBuffer verts3d;
  verts3d.Create(BVERTTYPE_SINGLE, 32);
  ASSERT_NE(verts3d.vertBuffer, nullptr);
  EXPECT_EQ(verts3d.size, kSingleBytes);
  // Two batches a frame: the second starts on the next 64-byte boundary after the first's three
  // 36-byte vertices, at vertex 16, and must draw its own vertices, not the first batch's again.
  auto frame = [&] {
    // Drawn calls this twice, and one pass fills the buffer. Without the flip the second pass
    // would get null from Lock.
    verts3d.Flip();
    for (float first : {10.0f, 20.0f}) {
      auto* v = (_TBPrimVertex*)verts3d.Lock(nullptr, 3);
      // A failed ASSERT leaves only this lambda, so the checks on the result below still run.
      ASSERT_NE(v, nullptr);
      for (int i = 0; i < 3; ++i) v[i] = Vertex(first + (float)i, 2.0f, 3.0f, 0xFF0000FF);
      verts3d.UnlockAndDraw(3, BDPRIMTYPE_TRIANGLELIST, nullptr);
    }
  };
  auto prims = Drawn(frame, kSingleBytes);
  ASSERT_EQ(prims.size(), 2u);
  for (const Prim& p : prims) {
    EXPECT_EQ(p.op, GX_TRIANGLES);
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(BigFloat(p.v(0) + 4), 2.0f);
    EXPECT_EQ(BigFloat(p.v(0) + 8), 3.0f);
  }
  // The second batch starts at vertex 16 because 16 x 36 = 576 is the first multiple of both 36
  // and 64 past the 108 bytes used. Starting at 0 again would give 10, 11, 12 twice.
  EXPECT_EQ(Xs(prims), (std::vector<float>{10, 11, 12, 20, 21, 22}));
  EXPECT_EQ(verts3d.used, 32);  // 16 + 3, rounded up to 32 (32 x 36 = 1152 = 18 x 64)
  int available = -1;
  EXPECT_EQ(verts3d.Lock(&available, 1), nullptr) << "the second batch's rounding used up the rest";
  EXPECT_EQ(available, 0);
}

}  // namespace
